/*
 * Writes small modules with known endings and renders modules through the ModPlug interface for
 * comparison. TestModule joins two synthesized samples and two patterns into a song; RenderModule
 * and SongSeconds each apply the settings, load, query and unload. The settings are global to the
 * library, so they are set before every load.
 */
#include "tests/support/test_music.h"

#include <libmodplug/modplug.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/music.h"
#include "tools/content/mod_writer.h"

namespace {

// 25,600 stereo frames of 16 bits, about 0.58 s at 44,100 Hz.
constexpr int kHalfBytes = 102400;

ModSample Tone() {
  ModSample tone;
  tone.name = "tone";
  // One full sine period in 64 samples, so the loop joins without a click.
  for (int i = 0; i < 64; ++i) tone.data.push_back(static_cast<int8_t>(std::lround(100 * std::sin(i * 3.14159265 / 32))));
  tone.loop_length = 64;
  return tone;
}

ModSample Hit() {
  ModSample hit;
  hit.name = "hit";
  // A fixed seed makes the noise the same in every run.
  uint32_t state = 7;
  for (int i = 0; i < 1200; ++i) {
    state = state * 1103515245u + 12345u;
    // Noise from -100 to 99 under a linear fade: -70 at i = 600 becomes -35.
    hit.data.push_back(static_cast<int8_t>(static_cast<int>((state >> 16) % 200 - 100) * (1200 - i) / 1200));
  }
  return hit;
}

ModPattern Part(const char* note, int last_row_effect, int last_row_param) {
  ModPattern p{};
  // Sample numbers count from 1: the tone is 1 and the hit 2.
  for (int row = 0; row < 16; row += 4) p.cells[row][0] = ModCell{ModNote(note), 1, 0, 0};
  p.cells[0][1] = ModCell{ModNote("C-3"), 2, 0, 0};
  p.cells[15][2].effect = last_row_effect;
  p.cells[15][2].param = last_row_param;
  return p;
}

// The player's settings, as a table.
void SetPlayerSettings() {
  ModPlug_Settings s;
  // Read first, so that fields not set below keep the library's values.
  ModPlug_GetSettings(&s);
  s.mFlags = 3;  // oversampling, noise reduction
  s.mChannels = 2;
  s.mBits = 16;
  s.mFrequency = 44100;
  s.mResamplingMode = 1;  // linear
  s.mReverbDepth = s.mReverbDelay = 0;
  s.mBassAmount = s.mBassRange = 0;
  s.mSurroundDepth = s.mSurroundDelay = 0;
  s.mLoopCount = -1;
  ModPlug_SetSettings(&s);
}

}  // namespace

std::string SongEndName(SongEnd end) {
  switch (end) {
    case SongEnd::Loops: return "Loops";
    case SongEnd::OrderListEnds: return "OrderListEnds";
    case SongEnd::SpeedZero: return "SpeedZero";
  }
  return "";
}

std::vector<uint8_t> TestModule(SongEnd end) {
  ModSong song;
  song.title = "test " + SongEndName(end);
  song.samples = {Tone(), Hit()};
  // Effect D on row 15 breaks to the next pattern, cutting the format's 64 rows to 16.
  ModPattern low = Part("C-2", 0xD, 0x00);
  low.cells[0][3] = ModCell{-1, 0, 0xF, 3};  // speed 3: 60 ms a row
  ModPattern high = Part("G-2", 0xD, 0x00);
  // Replaces the break with a jump to order 0.
  if (end == SongEnd::Loops) high.cells[15][2] = ModCell{-1, 0, 0xB, 0x00};
  if (end == SongEnd::SpeedZero) {
    // Speed 0 stops the song only where nothing follows it.
    high.cells[15][2] = ModCell{};
    high.cells[14][2] = ModCell{-1, 0, 0xF, 0x00};
  }
  song.patterns = {low, high};
  song.orders = {0, 1};
  return WriteMod(song);
}

std::vector<uint8_t> ShippedModule() {
  std::ifstream file(MARQUEE_SOURCE_DIR "/content/music/marquee-theme.mod", std::ios::binary);
  // A file that can't be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<uint8_t> GarbageModule() {
  std::vector<uint8_t> bytes(2000);
  uint32_t state = 99;
  for (uint8_t& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

std::vector<int16_t> RenderModule(const std::vector<uint8_t>& module, int halves) {
  SetPlayerSettings();
  std::vector<int16_t> samples;
  ModPlugFile* file = ModPlug_Load(module.data(), static_cast<int>(module.size()));
  if (!file) return samples;
  ModPlug_SetMasterVolume(file, kMusicMasterVolume);
  std::vector<int16_t> half(kHalfBytes / 2);
  for (int i = 0; i < halves; ++i) {
    // Clears the last read's samples, so a short final read ends in silence.
    std::fill(half.begin(), half.end(), 0);
    if (ModPlug_Read(file, half.data(), kHalfBytes) <= 0) break;
    samples.insert(samples.end(), half.begin(), half.end());
  }
  ModPlug_Unload(file);
  return samples;
}

double SongSeconds(const std::vector<uint8_t>& module) {
  SetPlayerSettings();
  ModPlugFile* file = ModPlug_Load(module.data(), static_cast<int>(module.size()));
  if (!file) return 0;
  const int ms = ModPlug_GetLength(file);
  ModPlug_Unload(file);
  return ms / 1000.0;
}

int LargestDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  // One more than two 16-bit samples can differ by, so it exceeds every real difference.
  if (a.size() != b.size()) return 65536;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

double Loudness(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}
