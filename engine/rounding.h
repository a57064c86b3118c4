// Rounding a float to the nearest whole number, halves away from zero: the
// value of std::lround, got without changing the processor's rounding mode.
// On 32-bit x86 the library's lround sets and restores the x87 control word
// twice a call, which is slow enough under Wine to have been most of the
// bob field's frame (about 100 ns a call, five calls a bob); std::lrint
// rounds in the current mode, to nearest with ties to even, and only exact
// halves need a correction (x minus a whole number within a half of it is
// exact). Out of line, so that its argument is a float whatever precision
// the caller computed it in, as it was for the library call. Platform-free.
#pragma once

long RoundHalfAway(float x);
