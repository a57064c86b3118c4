// A small ProTracker module writer: four-channel "M.K." modules with up to
// 31 samples of 8-bit signed PCM, 64-row patterns and an order list. The
// shipped intro's music generator and the music tests make their modules
// with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kModChannels = 4;
constexpr int kModRows = 64;
constexpr int kModMaxSamples = 31;
constexpr int kModMaxOrders = 128;

// Notes are numbered from C-1 (0) to B-3 (35), ProTracker's three octaves.
constexpr int kModNoteCount = 36;
// The Amiga period of a note at finetune 0; 0 for a note outside the range.
int ModNotePeriod(int note);
// Note numbers from names: "C-1", "C#2", "A-3".
int ModNote(const char* name);

struct ModSample {
  std::string name;
  std::vector<int8_t> data;  // an even number of bytes, at most 131,070
  int volume = 64;           // 0..64
  int finetune = 0;          // -8..7
  // The loop in bytes (even); a length of 0 plays the sample once.
  uint32_t loop_start = 0;
  uint32_t loop_length = 0;
};

struct ModCell {
  int note = -1;    // -1: no note
  int sample = 0;   // 1..31, 0: none
  int effect = 0;   // 0x0..0xF
  int param = 0;    // 0x00..0xFF
};

struct ModPattern {
  ModCell cells[kModRows][kModChannels];
};

struct ModSong {
  std::string title;
  std::vector<ModSample> samples;    // sample numbers count from 1
  std::vector<ModPattern> patterns;
  std::vector<int> orders;           // pattern numbers, 1 to 128 of them
};

// The module file; empty when the song does not fit the format (no orders,
// too many samples or orders, an order naming a missing pattern).
std::vector<uint8_t> WriteMod(const ModSong& song);
