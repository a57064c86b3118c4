/*
 * Serializes a ModSong into the bytes of a ProTracker module. WriteMod checks the orders and
 * counts first, then appends the title, 31 sample headers, the order table, the tag, the patterns
 * and finally the raw sample data. Nothing in the result points to a later part, so a reader finds
 * each one by adding up sizes, and the fixed widths and padding must be exact.
 */
#include "tools/content/mod_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// ProTracker's period table at finetune 0, C-1 to B-3.
constexpr uint16_t kPeriods[kModNoteCount] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
};

// The header stores lengths as 16-bit counts of words, so 65535 words is the limit.
constexpr uint32_t kMaxSampleBytes = 131070;

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t room) {
  for (size_t i = 0; i < room; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void PutWordBE(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutSampleHeader(std::vector<uint8_t>& out, const ModSample* sample) {
  if (!sample) {
    PutText(out, "", 22);
    PutWordBE(out, 0);
    out.push_back(0);
    out.push_back(0);
    PutWordBE(out, 0);
    PutWordBE(out, 1);
    return;
  }
  // WriteMod repeats this rounding and limit when it copies the data; if the two differed, the
  // samples after this one would be read from the wrong place.
  const uint32_t bytes = std::min<uint32_t>(static_cast<uint32_t>(sample->data.size()) & ~1u, kMaxSampleBytes);
  PutText(out, sample->name, 22);
  PutWordBE(out, bytes / 2);
  // Keeps the low four bits as a signed nibble, so -1 is stored as 15.
  out.push_back(static_cast<uint8_t>(sample->finetune & 0x0F));
  out.push_back(static_cast<uint8_t>(std::clamp(sample->volume, 0, 64)));
  // Limiting the start first keeps the unsigned subtraction below from wrapping. The 2624-byte
  // bass with a 64-byte loop is stored as length 1312, start 1280 and loop length 32 words.
  uint32_t loop_start = std::min(sample->loop_start & ~1u, bytes);
  uint32_t loop_length = std::min(sample->loop_length & ~1u, bytes - loop_start);
  if (loop_length < 2) loop_start = 0, loop_length = 2;  // one word: no loop
  PutWordBE(out, loop_start / 2);
  PutWordBE(out, loop_length / 2);
}

void PutCell(std::vector<uint8_t>& out, const ModCell& cell) {
  const int period = cell.note >= 0 ? ModNotePeriod(cell.note) : 0;
  const int sample = std::clamp(cell.sample, 0, kModMaxSamples);
  // The sample number is split around the 12-bit period: sample 0x12, period 0x1AC, effect 0xC and
  // parameter 0x10 give 11 AC 2C 10.
  out.push_back(static_cast<uint8_t>((sample & 0xF0) | (period >> 8)));
  out.push_back(static_cast<uint8_t>(period & 0xFF));
  out.push_back(static_cast<uint8_t>((sample & 0x0F) << 4 | (cell.effect & 0x0F)));
  out.push_back(static_cast<uint8_t>(cell.param & 0xFF));
}

}  // namespace

int ModNotePeriod(int note) { return note >= 0 && note < kModNoteCount ? kPeriods[note] : 0; }

// Returns -1, the value for no note, when the name is unknown. "A-2" gives 1 * 12 + 9 = 21, whose
// period is 254.
int ModNote(const char* name) {
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  if (!name || std::strlen(name) != 3 || name[2] < '1' || name[2] > '3') return -1;
  for (int i = 0; i < 12; ++i)
    if (name[0] == kNames[i][0] && name[1] == kNames[i][1]) return (name[2] - '1') * 12 + i;
  return -1;
}

std::vector<uint8_t> WriteMod(const ModSong& song) {
  if (song.orders.empty() || static_cast<int>(song.orders.size()) > kModMaxOrders ||
      static_cast<int>(song.samples.size()) > kModMaxSamples)
    return {};
  // This also keeps the pattern lookups below within the vector, since the highest order decides
  // how many are written.
  for (int order : song.orders)
    if (order < 0 || order >= static_cast<int>(song.patterns.size())) return {};

  std::vector<uint8_t> out;
  PutText(out, song.title, 20);
  for (int i = 0; i < kModMaxSamples; ++i)
    PutSampleHeader(out, i < static_cast<int>(song.samples.size()) ? &song.samples[i] : nullptr);
  out.push_back(static_cast<uint8_t>(song.orders.size()));
  out.push_back(127);  // the restart byte trackers write; players ignore it
  for (int i = 0; i < kModMaxOrders; ++i)
    out.push_back(static_cast<uint8_t>(i < static_cast<int>(song.orders.size()) ? song.orders[i] : 0));
  PutText(out, "M.K.", 4);
  // Every pattern up to the highest the order list names is stored.
  const int stored = *std::max_element(song.orders.begin(), song.orders.end()) + 1;
  for (int p = 0; p < stored; ++p)
    for (int row = 0; row < kModRows; ++row)
      for (int channel = 0; channel < kModChannels; ++channel) PutCell(out, song.patterns[p].cells[row][channel]);
  for (const ModSample& sample : song.samples) {
    const uint32_t bytes = std::min<uint32_t>(static_cast<uint32_t>(sample.data.size()) & ~1u, kMaxSampleBytes);
    for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(sample.data[i]));
  }
  return out;
}
