// A whole number from 0 to n drawn from a Mersenne Twister's 32-bit words
// the way the C++ library of the Windows build and of the native build
// (GCC's) draws std::uniform_int_distribution<int>(0, n): Lemire's nearly
// divisionless method. The word times n + 1 is a 64-bit product whose high
// word is the draw; a product whose low word falls below 2^32 mod (n + 1)
// is drawn again, so that every draw is equally likely. Another C++ library
// (the web build's) draws otherwise from the same words, and the shows'
// random stars and bobs would land elsewhere. Platform-free.
#pragma once

#include <cstdint>
#include <random>

inline int DrawUniform(std::mt19937& words, int n) {
  if (n <= 0) return 0;
  const uint32_t range = static_cast<uint32_t>(n) + 1u;
  uint64_t product = static_cast<uint64_t>(words()) * range;
  auto low = static_cast<uint32_t>(product);
  if (low < range) {
    const uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = static_cast<uint64_t>(words()) * range;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(product >> 32);
}
