// Rounding a float to the nearest whole number, halves away from zero: the
// value of std::lround, got without changing the processor's rounding mode
// and without a library call. On 32-bit x86 the library's lround sets and
// restores the x87 control word twice a call, and so does every plain
// float-to-integer conversion; that is slow enough under Wine to have been
// most of the bob field's frame (about 100 ns a call, five calls a bob).
// 1.5 x 2^23 plus a float below 2^22 - 1, rounded to a float, is that
// float rounded to nearest with ties to even (worked out in more precision
// first, the sum is exact, or the float so small that it rounds to 0
// either way), and the whole number is in the sum's low bits: no frndint,
// which costs as much as the rest. Only exact halves then need a
// correction (x minus a whole number within a half of it is exact).
// Larger values, infinities and NaN go through std::rint and lrint.
// Platform-free.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// `x` rounded to nearest, ties to even, for |x| below 4194303 (the sum
// stays below 2^24).
inline long NearestEven(float x) {
  return static_cast<long>(std::bit_cast<uint32_t>(x + 12582912.0f) & 0x7FFFFFu) - 0x400000L;
}

inline long RoundHalfAway(float value) {
  // A float, whatever precision the caller's expression was worked out in,
  // as it was when passed to the library.
  const float x = std::bit_cast<float>(std::bit_cast<uint32_t>(value));
  if (std::fabs(x) < 4194303.0f) {
    long near = NearestEven(x);
    const float rest = x - static_cast<float>(near);
    // A half rounded to the even neighbour that lies towards zero.
    if (rest == 0.5f && x > 0.0f) ++near;
    if (rest == -0.5f && x < 0.0f) --near;
    return near;
  }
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
