// The second engine's draws are the Windows capture tool's: from one seeded
// generator, DrawUniform gives what GCC's std::uniform_int_distribution
// gives (the Windows build's library), for ranges small and large, those
// whose rejection threshold is near the whole 32-bit range among them.
#include <gtest/gtest.h>

#include <random>

#include "engine/random_draw.h"

TEST(RandomDraw, DrawsWhatTheWindowsBuildsLibraryDraws) {
  for (int n : {1, 2, 3, 6, 9, 99, 639, 1079, 1919, 65535, 1000000, 0x40000000, 0x7FFFFFFE, 0x7FFFFFFF}) {
    std::mt19937 ours(1), library(1);
    for (int k = 0; k < 2000; ++k) {
      const int expected = std::uniform_int_distribution<int>(0, n)(library);
      ASSERT_EQ(DrawUniform(ours, n), expected) << "n " << n << ", draw " << k;
    }
  }
}

TEST(RandomDraw, NothingToDrawIsZeroAndTakesNoWord) {
  std::mt19937 words(7), untouched(7);
  EXPECT_EQ(DrawUniform(words, 0), 0);
  EXPECT_EQ(DrawUniform(words, -5), 0);
  EXPECT_EQ(words(), untouched());
}
