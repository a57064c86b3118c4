/*
 * Computes six instrument samples from formulas as doubles and turns them into 8-bit data for the
 * module writer. The tonal ones sum sine harmonics into whole cycles and pass through ToBytes into
 * Looped, which repeats the tail of the data; the drums shape sines or noise with exponential
 * decays and end in OneShot. Because ToBytes scales by the loudest value, only relative levels
 * inside a wave matter, and loudness comes from the peak and volume.
 */
#include "tools/content/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The rate a sample plays at for the note C-3 (period 214, PAL clock).
constexpr double kRateAtC3 = 7093789.2 / (2 * 214);

// Scales to the 8-bit range, peak at `peak`.
std::vector<int8_t> ToBytes(const std::vector<double>& wave, double peak = 120) {
  // The tiny start value keeps an all-zero wave from dividing by zero. With a largest value of 2.0
  // and a peak of 120, -1.0 becomes -60; the peak must stay within 127 to fit int8_t.
  double largest = 1e-9;
  for (double v : wave) largest = std::max(largest, std::fabs(v));
  std::vector<int8_t> bytes;
  for (double v : wave) bytes.push_back(static_cast<int8_t>(std::lround(v / largest * peak)));
  if (bytes.size() % 2) bytes.push_back(0);
  return bytes;
}

// A repeatable noise source, -1..1.
struct Noise {
  uint32_t state = 0x12345678;
  double Next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits give 0 up to just under 2 before the subtraction; the low bits of such a
    // generator repeat too soon to be useful.
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

ModSample Looped(const char* name, std::vector<int8_t> data, uint32_t loop_bytes, int volume) {
  ModSample sample;
  sample.name = name;
  sample.volume = volume;
  sample.loop_length = loop_bytes;
  // The loop is the last loop_bytes of the data, so the data must be at least that long. The size
  // has to be read before the move below empties the vector.
  sample.loop_start = static_cast<uint32_t>(data.size()) - loop_bytes;
  sample.data = std::move(data);
  return sample;
}

ModSample OneShot(const char* name, const std::vector<double>& wave, int volume) {
  ModSample sample;
  sample.name = name;
  sample.volume = volume;
  sample.data = ToBytes(wave);
  return sample;
}

}  // namespace

ModSample BassSample() {
  constexpr int kCycle = 64, kAttackCycles = 40;
  std::vector<double> wave;
  // Runs 41 cycles, 2624 bytes: 40 of attack, then the loop from byte 2560 at age 1.
  for (int c = 0; c <= kAttackCycles; ++c) {
    // Harmonics fade faster the higher they are; the last cycle is the loop.
    const double age = static_cast<double>(c) / kAttackCycles;
    for (int i = 0; i < kCycle; ++i) {
      const double phase = 2 * kPi * i / kCycle;
      double v = 0;
      for (int h = 1; h <= 12; ++h) v += std::sin(h * phase) / h * std::exp(-age * 0.5 * (h - 1));
      wave.push_back(v * (1.0 - 0.35 * age));
    }
  }
  return Looped("synth bass", ToBytes(wave, 124), kCycle, 64);
}

ModSample LeadSample() {
  constexpr int kCycle = 32, kCycles = 64;
  std::vector<double> wave;
  for (int c = 0; c < kCycles; ++c) {
    const double duty = 0.5 + 0.38 * std::sin(2 * kPi * c / kCycles);
    for (int i = 0; i < kCycle; ++i) {
      // The pulse from its first harmonics, so that its edges are soft.
      const double phase = 2 * kPi * i / kCycle;
      double v = 0;
      // Centring the cosines on half the pulse width puts the rising edge at phase 0 for any duty,
      // so the edge stays put between cycles while the width changes.
      for (int h = 1; h <= 9; ++h) v += 2 / (h * kPi) * std::sin(h * kPi * duty) * std::cos(h * (phase - kPi * duty));
      wave.push_back(v);
    }
  }
  return Looped("pwm lead", ToBytes(wave, 110), kCycle * kCycles, 44);
}

ModSample ChordSample() {
  constexpr int kCycle = 64;
  std::vector<double> wave;
  for (int i = 0; i < kCycle; ++i) {
    const double phase = 2 * kPi * i / kCycle;
    wave.push_back(std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 8 + std::sin(7 * phase) / 20);
  }
  return Looped("soft square", ToBytes(wave, 100), kCycle, 26);
}

ModSample KickSample() {
  std::vector<double> wave;
  double phase = 0;
  for (int i = 0; i < static_cast<int>(0.32 * kRateAtC3); ++i) {
    const double t = i / kRateAtC3;
    const double frequency = 48 + 120 * std::exp(-t / 0.028);
    // Adding up the phase keeps the sine continuous while the pitch falls from 168 towards 48 Hz.
    phase += 2 * kPi * frequency / kRateAtC3;
    wave.push_back(std::sin(phase) * std::exp(-t / 0.11) * std::min(1.0, t / 0.001));
  }
  return OneShot("kick", wave, 64);
}

ModSample SnareSample() {
  Noise noise;
  std::vector<double> wave;
  double low = 0;
  for (int i = 0; i < static_cast<int>(0.2 * kRateAtC3); ++i) {
    const double t = i / kRateAtC3;
    low += (noise.Next() - low) * 0.45;  // a little darker than white
    wave.push_back(low * 1.3 * std::exp(-t / 0.055) + std::sin(2 * kPi * 185 * t) * 0.8 * std::exp(-t / 0.025));
  }
  return OneShot("snare", wave, 52);
}

ModSample HatSample() {
  Noise noise;
  std::vector<double> wave;
  double previous = 0;
  for (int i = 0; i < static_cast<int>(0.05 * kRateAtC3); ++i) {
    const double t = i / kRateAtC3;
    const double n = noise.Next();
    wave.push_back((n - previous) * std::exp(-t / 0.012));  // only the highs
    previous = n;
  }
  return OneShot("hihat", wave, 30);
}
