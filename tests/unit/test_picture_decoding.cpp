// The picture decoder the player and the authoring tool share: stb's
// formats as stb gives them, and our own DDS and run-length BMP.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/picture_decoding.h"
#include "tests/support/picture_variants.h"
#include "tests/support/pictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

DecodedPicture Decode(const Bytes& bytes) {
  DecodedPicture picture;
  EXPECT_TRUE(DecodePicture(bytes.data(), bytes.size(), &picture));
  return picture;
}

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

TEST(RunLengthBmp, RunsStretchesJumpsAndLineEndsBottomRowFirst) {
  // 5 x 3, bottom row first: a run of 3 reds, an absolute stretch of
  // green blue red (padded), line end; a jump of (2, 1) over row 1; a run
  // of 2 blues at x 2 of the top row; end.
  const Bytes codes = {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1};
  const DecodedPicture p = Decode(RunLengthBmp(8, 5, 3, codes));
  ASSERT_EQ(p.width, 5);
  ASSERT_EQ(p.height, 3);
  EXPECT_FALSE(p.has_alpha);
  const std::vector<uint32_t> expected = {kBlack, kBlack, kBlue,  kBlue,  kBlack,   // top row
                                          kBlack, kBlack, kBlack, kBlack, kBlack,   // the jumped row
                                          kRed,   kRed,   kRed,   kGreen, kBlue};   // bottom row (a 6th pixel falls off)
  EXPECT_EQ(p.argb, expected);
}

TEST(RunLengthBmp, FourBitRunsAlternateTheirTwoIndices) {
  // 5 x 1: a run of 5 of (red, green); then a stretch the row has no room for.
  const DecodedPicture p = Decode(RunLengthBmp(4, 5, 1, {5, 0x12, 0, 3, 0x31, 0x20, 0, 1}));
  EXPECT_EQ(p.argb, (std::vector<uint32_t>{kRed, kGreen, kRed, kGreen, kRed}));
  // Codes that run off the end of the data or of the picture are cut short.
  for (const Bytes& damaged : {Bytes{200, 1}, Bytes{0, 9, 1}, Bytes{0, 2, 255}, Bytes{0, 2, 255, 255, 5, 1}}) {
    DecodedPicture cut;
    const Bytes file = RunLengthBmp(8, 5, 3, damaged);
    ASSERT_TRUE(DecodePicture(file.data(), file.size(), &cut));
    EXPECT_EQ(cut.argb.size(), 15u);
  }
}

TEST(Dds, DxtBlocksWithTheirInBetweenColoursAndAlphas) {
  // DXT1, red over blue: indices 0 1 2 3 along the top row.
  const Bytes four = DdsPicture(4, 1, 0x4, "DXT1", 0, {}, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0});
  EXPECT_EQ(Decode(four).argb, (std::vector<uint32_t>{kRed, kBlue, 0xFFAA0055, 0xFF5500AA}));
  // c0 <= c1: three colours and transparent black.
  const Bytes three = DdsPicture(4, 1, 0x4, "DXT1", 0, {}, {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0});
  EXPECT_EQ(Decode(three).argb, (std::vector<uint32_t>{kBlue, kRed, 0xFF800080, 0x00000000}));
  // DXT5: alphas 255 and 0, six between; the first four texels take
  // alpha indices 0, 1, 2 and 7.
  Bytes dxt5 = {255, 0, 0x88, 0x0E, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
  const DecodedPicture p = Decode(DdsPicture(4, 1, 0x4, "DXT5", 0, {}, dxt5));
  EXPECT_EQ(p.argb, (std::vector<uint32_t>{0xFF00FF00, 0x0000FF00, 0xDB00FF00, 0x2400FF00}));
  EXPECT_TRUE(p.has_alpha);
  // DXT3: four-bit alphas times 17.
  const Bytes dxt3 = {0x1F, 0xFA, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
  EXPECT_EQ(Decode(DdsPicture(4, 1, 0x4, "DXT3", 0, {}, dxt3)).argb,
            (std::vector<uint32_t>{0xFF00FF00, 0x1100FF00, 0xAA00FF00, 0xFF00FF00}));
}

TEST(Dds, TexelsOfAnyMasksWidenedToEightBits) {
  // R5G6B5: full red, half green (31 of 63), a blue of 1.
  const DecodedPicture rgb = Decode(DdsPicture(1, 1, 0x40, nullptr, 16, {0xF800, 0x07E0, 0x001F}, {0xE1, 0xFB}));
  EXPECT_EQ(rgb.argb, (std::vector<uint32_t>{0xFFFF7D08}));
  EXPECT_FALSE(rgb.has_alpha);
  // A8L8 and A8.
  EXPECT_EQ(Decode(DdsPicture(1, 1, 0x20001, nullptr, 16, {0xFF, 0, 0, 0xFF00}, {0x40, 0x80})).argb,
            (std::vector<uint32_t>{0x80404040}));
  EXPECT_EQ(Decode(DdsPicture(1, 1, 0x2, nullptr, 8, {0, 0, 0, 0xFF}, {0x33})).argb, (std::vector<uint32_t>{0x33000000}));
  // A8R8G8B8 of two rows.
  EXPECT_EQ(Decode(DdsPicture(1, 2, 0x41, nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                       {0x03, 0x02, 0x01, 0x80, 0x06, 0x05, 0x04, 0xFF}))
                .argb,
            (std::vector<uint32_t>{0x80010203, 0xFF040506}));
}

// Every variant authors' programs write, measured and decoded to the
// pixels of a correct decoding (a top-down BMP too, whose height the file
// gives as a negative number).
TEST(Pictures, EveryVariantDecodesToItsPixels) {
  std::string scratch = testing::TempDir() + "variants-XXXXXX";
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  const std::vector<PictureVariant> variants = PictureVariants(scratch);
  std::filesystem::remove_all(scratch);
  for (const PictureVariant& v : variants) {
    SCOPED_TRACE(v.file);
    int w = 0, h = 0;
    EXPECT_TRUE(PictureSize(v.bytes.data(), v.bytes.size(), &w, &h));
    EXPECT_EQ(w, kVariantWidth);
    EXPECT_EQ(h, kVariantHeight);
    DecodedPicture picture;
    ASSERT_TRUE(DecodePicture(v.bytes.data(), v.bytes.size(), &picture));
    ASSERT_EQ(picture.argb.size(), v.rgba.size() / 4);
    std::vector<uint8_t> rgba;
    for (uint32_t p : picture.argb)
      rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                               static_cast<uint8_t>(p >> 24)});
    EXPECT_LE(LargestDifference(rgba, v.rgba), v.tolerance);
  }
}

TEST(Pictures, DamagedTruncatedAndOversizedFilesAreRefused) {
  const std::string png = TestPicture(3, 2, 0x80112233);
  DecodedPicture p;
  ASSERT_TRUE(DecodePicture(png.data(), png.size(), &p));
  EXPECT_EQ(p.argb, std::vector<uint32_t>(6, 0x80112233)) << "stb's PNG, exact";
  EXPECT_TRUE(p.has_alpha);
  int w = 0, h = 0;
  EXPECT_TRUE(PictureSize(png.data(), png.size(), &w, &h));
  EXPECT_EQ(w * 10 + h, 32);

  const Bytes short_dxt = DdsPicture(8, 8, 0x4, "DXT1", 0, {}, Bytes(24, 0));  // 4 blocks needed, 3 there
  const Bytes huge = DdsPicture(100000, 4, 0x4, "DXT1", 0, {}, Bytes(8, 0));
  const Bytes too_many = DdsPicture(8192, 8192, 0x4, "DXT1", 0, {}, Bytes(8, 0));
  const Bytes odd_bits = DdsPicture(1, 1, 0x40, nullptr, 12, {0xF00, 0xF0, 0xF}, Bytes(2, 0));
  for (const Bytes& bad : {short_dxt, huge, too_many, odd_bits, Bytes{'D', 'D', 'S', ' ', 124},
                           Bytes(png.begin(), png.begin() + 40), Bytes{'B', 'M'}, Bytes{}}) {
    EXPECT_FALSE(DecodePicture(bad.data(), bad.size(), &p)) << bad.size();
    EXPECT_TRUE(p.argb.empty());
  }
  EXPECT_FALSE(PictureSize(huge.data(), huge.size(), &w, &h));
  EXPECT_FALSE(DecodePicture(nullptr, 10, &p));
}

TEST(Pictures, AJpegHuffmanTableOfMoreThan256CodesIsRefused) {
  // stb_image would write past its table of 256 codes. A table of 257
  // codes goes in before the file's first one, which then defines the
  // same table again (so the file would decode as before).
  std::string jpeg = TestPictureAs("jpg", 8, 8, 0xFF2080C0);
  DecodedPicture p;
  ASSERT_TRUE(DecodePicture(jpeg.data(), jpeg.size(), &p));
  const size_t at = jpeg.find("\xFF\xC4");
  ASSERT_NE(at, std::string::npos);
  std::string table(1, jpeg[at + 4]);                 // the first table's class and number
  table += std::string(14, '\0') + "\x02\xFF";        // 2 codes of 15 bits, 255 of 16
  table += std::string(257, '\0');
  jpeg.insert(at + 4, table);
  const size_t segment = (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3])) + table.size();
  jpeg[at + 2] = static_cast<char>(segment >> 8);
  jpeg[at + 3] = static_cast<char>(segment & 0xFF);
  int w = 0, h = 0;
  EXPECT_FALSE(PictureSize(jpeg.data(), jpeg.size(), &w, &h));
  EXPECT_FALSE(DecodePicture(jpeg.data(), jpeg.size(), &p));
  EXPECT_TRUE(p.argb.empty());
}

}  // namespace
