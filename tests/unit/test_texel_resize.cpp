// Texel rectangles resized as the platform's surface loader resizes them:
// each target texel takes the source texel its top-left corner falls in.
#include <gtest/gtest.h>

#include <vector>

#include "engine/texel_resize.h"

namespace {

std::vector<uint32_t> Resize(const std::vector<uint32_t>& source, size_t pitch, int width, int height, int to_width,
                             int to_height, bool opaque = false, size_t offset = 0) {
  std::vector<uint32_t> out(static_cast<size_t>(to_width) * to_height, 0xDEADBEEF);
  ResizeTexels(TexelRect{source.data() + offset, pitch, width, height}, opaque, out.data(),
               static_cast<size_t>(to_width), to_width, to_height);
  return out;
}

TEST(TexelResize, EachTexelTakesTheSourceTexelItsCornerFallsIn) {
  const std::vector<uint32_t> two = {1, 2, 3, 4};  // 2 x 2
  EXPECT_EQ(Resize(two, 2, 2, 2, 2, 2), two) << "the same size is an exact copy";
  EXPECT_EQ(Resize(two, 2, 2, 2, 3, 2), (std::vector<uint32_t>{1, 1, 2, 3, 3, 4}));
  EXPECT_EQ(Resize(two, 2, 2, 2, 4, 1), (std::vector<uint32_t>{1, 1, 2, 2}));
  const std::vector<uint32_t> row = {10, 11, 12, 13, 14};
  EXPECT_EQ(Resize(row, 5, 5, 1, 2, 1), (std::vector<uint32_t>{10, 12}));
  EXPECT_EQ(Resize(row, 5, 5, 1, 3, 1), (std::vector<uint32_t>{10, 11, 13}));
}

TEST(TexelResize, ARectangleOfALargerSourceAndOpaqueSources) {
  // The 2 x 2 at (1, 1) of a 4 x 3 source, a row of 4 texels apart.
  const std::vector<uint32_t> source = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(Resize(source, 4, 2, 2, 2, 2, false, 5), (std::vector<uint32_t>{5, 6, 9, 10}));
  EXPECT_EQ(Resize({0x00123456}, 1, 1, 1, 1, 1, true), (std::vector<uint32_t>{0xFF123456}));
  EXPECT_EQ(Resize({0x00123456}, 1, 1, 1, 1, 1, false), (std::vector<uint32_t>{0x00123456}));
}

}  // namespace
