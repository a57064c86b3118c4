// Texel rectangles resized as the platform's surface loader resizes them:
// each target texel takes the source texel its top-left corner falls in;
// and halved for mip chains, each texel the mean of the block it covers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/texel_resize.h"

namespace {

std::vector<uint32_t> Resize(const std::vector<uint32_t>& source, size_t pitch, int width, int height, int to_width,
                             int to_height, size_t offset = 0) {
  std::vector<uint32_t> out(static_cast<size_t>(to_width) * to_height, 0xDEADBEEF);
  ResizeTexels(TexelRect{source.data() + offset, pitch, width, height}, out.data(),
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

TEST(TexelResize, ARectangleOfALargerSource) {
  // The 2 x 2 at (1, 1) of a 4 x 3 source, a row of 4 texels apart.
  const std::vector<uint32_t> source = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(Resize(source, 4, 2, 2, 2, 2, 5), (std::vector<uint32_t>{5, 6, 9, 10}));
  EXPECT_EQ(Resize({0x00123456}, 1, 1, 1, 1, 1), (std::vector<uint32_t>{0x00123456})) << "alpha as it is";
}

std::vector<uint32_t> Halve(const std::vector<uint32_t>& source, size_t pitch, int width, int height) {
  const int to_width = width > 1 ? width / 2 : 1, to_height = height > 1 ? height / 2 : 1;
  std::vector<uint32_t> out(static_cast<size_t>(to_width) * to_height, 0xDEADBEEF);
  HalveTexels(TexelRect{source.data(), pitch, width, height}, out.data(), static_cast<size_t>(to_width));
  return out;
}

TEST(TexelResize, HalvingTakesTheRoundedMeanOfEachBlockChannelByChannel) {
  // Each channel on its own: 1 + 2 + 2 + 2 = 7 rounds to 2, 0 + 0 + 1 + 1
  // (a half) up to 1, and 255s stay 255.
  EXPECT_EQ(Halve({0xFF000001, 0xFF000002, 0xFF010002, 0xFF010002}, 2, 2, 2), (std::vector<uint32_t>{0xFF010002}));
  // 4 x 2 to 2 x 1, a pitch of 5; an odd side's last column (9s) left out.
  EXPECT_EQ(Halve({0x10, 0x30, 0x00, 0x08, 0x99, 0x10, 0x30, 0x00, 0x08, 0x99}, 5, 4, 2),
            (std::vector<uint32_t>{0x20, 0x04}));
  EXPECT_EQ(Halve({0x10, 0x30, 0x00, 0x08, 0x99, 0x10, 0x30, 0x00, 0x08, 0x99}, 5, 5, 2),
            (std::vector<uint32_t>{0x20, 0x04}));
  // A side of 1 stays 1: the mean of two.
  EXPECT_EQ(Halve({0x00FF0000, 0x00010000}, 2, 2, 1), (std::vector<uint32_t>{0x00800000}));
  EXPECT_EQ(Halve({0x00FF0000, 0x00010000}, 1, 1, 2), (std::vector<uint32_t>{0x00800000}));
  EXPECT_EQ(Halve({0x12345678}, 1, 1, 1), (std::vector<uint32_t>{0x12345678}));
}

}  // namespace
