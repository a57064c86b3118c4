// The preview's contact sheets: pictures scaled to the thumb width in rows,
// each with its label in white under it.
#include <gtest/gtest.h>

#include "engine/picture_decoding.h"
#include "tests/pack/test_files.h"
#include "tests/support/pictures.h"
#include "tools/pack/contact_sheet.h"

namespace {

struct Loaded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2];
  }
};

Loaded Load(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  Loaded out;
  DecodedPicture picture;
  if (!DecodePicture(bytes.data(), bytes.size(), &picture)) return out;
  out.width = picture.width;
  out.height = picture.height;
  for (uint32_t argb : picture.argb)
    for (int shift : {16, 8, 0}) out.rgb.push_back(static_cast<uint8_t>(argb >> shift));
  return out;
}

TEST(ContactSheet, LaysThePicturesOutScaledWithTheirLabelsUnderThem) {
  ScratchDir dir;
  const uint32_t colours[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
  std::vector<SheetPicture> pictures;
  for (int i = 0; i < 5; ++i) {
    const std::filesystem::path png = dir / ("p" + std::to_string(i) + ".png");
    WriteSolidPng(png.string(), 80, 60, colours[i]);
    pictures.push_back({png, FrameTime(1 + 30 * i, 60)});
  }
  EXPECT_EQ(pictures[4].label, "2.00 s");
  ASSERT_EQ(WriteContactSheet(pictures, SheetLayout{3, 40}, dir / "sheet.png"), "");
  const Loaded sheet = Load(dir / "sheet.png");
  // Three columns of 40 x 30 thumbnails, 8 pixels apart, two rows with a
  // label of 20 pixels under each.
  ASSERT_EQ(sheet.width, 8 + 3 * 48);
  ASSERT_EQ(sheet.height, 8 + 2 * (30 + 20 + 8));
  for (int i = 0; i < 5; ++i) {
    const int left = 8 + (i % 3) * 48, top = 8 + (i / 3) * 58;
    EXPECT_EQ(sheet.At(left, top), colours[i] & 0xFFFFFF) << i;
    EXPECT_EQ(sheet.At(left + 39, top + 29), colours[i] & 0xFFFFFF) << i;
    EXPECT_EQ(sheet.At(left + 40, top + 29), 0x202020u) << i;
    int white = 0;
    for (int y = top + 30; y < top + 50; ++y)
      for (int x = left - 8; x < left + 48; ++x) white += sheet.At(x, y) == 0xFFFFFF;
    EXPECT_GT(white, 40) << "no label under picture " << i;
  }
  // The sixth place stays empty.
  EXPECT_EQ(sheet.At(8 + 2 * 48 + 20, 8 + 58 + 15), 0x202020u);
  EXPECT_NE(WriteContactSheet({{dir / "missing.png", "x"}}, {}, dir / "bad.png"), "");
}

}  // namespace
