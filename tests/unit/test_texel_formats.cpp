// Texels of every format a texture may have read as A8R8G8B8, as the
// surface copies read them: narrow components widened by repeating their
// bits (as the platform's loader did under Wine, texel for texel), a
// missing alpha opaque, floats clamped; and the colour key.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/texel_formats.h"

namespace {

std::vector<uint8_t> Bytes(uint64_t word, int count) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  return bytes;
}

std::vector<uint8_t> Floats(std::vector<float> values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

TEST(TexelFormats, EachFormatReadsAsA8R8G8B8) {
  const struct {
    int format;
    std::vector<uint8_t> texel;
    uint32_t argb;
  } cases[] = {
      {20, Bytes(0x123456, 3), 0xFF123456},                      // R8G8B8
      {21, Bytes(0x80123456, 4), 0x80123456},                    // A8R8G8B8
      {22, Bytes(0x00123456, 4), 0xFF123456},                    // X8R8G8B8: opaque
      {32, Bytes(0x80563412, 4), 0x80123456},                    // A8B8G8R8
      {33, Bytes(0x00563412, 4), 0xFF123456},                    // X8B8G8R8
      {23, Bytes(0xF81F, 2), 0xFFFF00FF},                        // R5G6B5: all red, all blue
      {23, Bytes(0x0420, 2), 0xFF008600},                        // green 100001 -> 10000110
      {23, Bytes(3 << 11, 2), 0xFF180000},                       // red 00011 -> 00011000 (24, not 24.7 rounded)
      {24, Bytes(0x001F, 2), 0xFF0000FF},                        // X1R5G5B5
      {25, Bytes(0x7C00, 2), 0x00FF0000},                        // A1R5G5B5, alpha 0
      {25, Bytes(0x8000 | 0x0210, 2), 0xFF008484},               // 10000 -> 10000100
      {26, Bytes(0x8F0F, 2), 0x88FF00FF},                        // A4R4G4B4: 1000 -> 10001000
      {30, Bytes(0x0F00, 2), 0xFFFF0000},                        // X4R4G4B4
      {28, Bytes(0x40, 1), 0x40000000},                          // A8: black
      {114, Floats({0.5f}), 0xFF80FFFF},                         // R32F: 127.5 rounds up
      {115, Floats({2.0f, -1.0f}), 0xFFFF00FF},                  // G32R32F: clamped
      {116, Floats({0.0f, 1.0f, 0.2f, 0.6f}), 0x9900FF33},       // A32B32G32R32F
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " expecting " << std::hex << c.argb);
    ASSERT_EQ(static_cast<int>(c.texel.size()), TexelBytes(c.format));
    EXPECT_EQ(UnpackTexel(c.format, c.texel.data()), c.argb);
  }
}

TEST(TexelFormats, RowsAreCopiedWithTheColourKeyAndUnknownFormatsRefused) {
  // Two rows of two X8R8G8B8 texels, 12 bytes apart; black is keyed out
  // once it reads as opaque.
  const std::vector<uint8_t> from = {0, 0, 0, 0, 1, 2, 3, 0, 9, 9, 9, 9, 0, 0, 0, 0x80, 4, 5, 6, 0, 9, 9, 9, 9};
  std::vector<uint32_t> to(4, 0xDEADBEEF);
  ASSERT_TRUE(CopyTexelRows(22, true, from.data(), 12, reinterpret_cast<uint8_t*>(to.data()), 8, 2, 2));
  EXPECT_EQ(to, (std::vector<uint32_t>{0, 0xFF030201, 0, 0xFF060504}));
  ASSERT_TRUE(CopyTexelRows(21, true, from.data(), 12, reinterpret_cast<uint8_t*>(to.data()), 8, 2, 2));
  EXPECT_EQ(to, (std::vector<uint32_t>{0, 0x00030201, 0x80000000, 0x00060504})) << "only opaque black is keyed";
  ASSERT_TRUE(CopyTexelRows(22, false, from.data(), 12, reinterpret_cast<uint8_t*>(to.data()), 8, 2, 2));
  EXPECT_EQ(to[0], 0xFF000000u);
  std::vector<uint32_t> untouched(4, 7);
  EXPECT_FALSE(CopyTexelRows(36, false, from.data(), 12, reinterpret_cast<uint8_t*>(untouched.data()), 8, 2, 2));
  EXPECT_EQ(untouched, std::vector<uint32_t>(4, 7));
}

}  // namespace
