// Rounding a float to the nearest whole number, halves away from zero: the
// value of std::lround, got without changing the processor's rounding mode
// and without a library call. On 32-bit x86 the library's lround sets and
// restores the x87 control word twice a call, and so does every plain
// float-to-integer conversion; that is slow enough under Wine to have been
// most of the bob field's frame (about 100 ns a call, five calls a bob).
// std::rint rounds in the current mode, to nearest with ties to even, and
// only exact halves need a correction (x minus a whole number within a
// half of it is exact); a whole number below 2^22 is read from the low
// bits of 1.5 x 2^23 plus it. Platform-free.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

inline long RoundHalfAway(float value) {
  // A float, whatever precision the caller's expression was worked out in,
  // as it was when passed to the library.
  const float x = std::bit_cast<float>(std::bit_cast<uint32_t>(value));
  float whole = std::rint(x);
  const float rest = x - whole;
  // A half rounded to the even neighbour that lies towards zero.
  if (rest == 0.5f && x > 0.0f) whole += 1.0f;
  if (rest == -0.5f && x < 0.0f) whole -= 1.0f;
  if (std::fabs(whole) < 4194304.0f) {
    const float shifted = whole + 12582912.0f;
    return static_cast<long>(std::bit_cast<uint32_t>(shifted) & 0x7FFFFFu) - 0x400000L;
  }
  return std::lrint(whole);
}
