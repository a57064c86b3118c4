// Pictures as authors' programs write them: each variant is named as the
// player's loader reads it, kept when the loader reads it as it is, and
// otherwise stored as an 8-bit RGB or RGBA PNG of the same pixels; the
// room applies to what is stored, --keep-bytes stores the file as given,
// and the build says what it converted.
#include <gtest/gtest.h>

#include "tests/pack/test_files.h"
#include "tests/support/picture_variants.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/commands.h"
#include "tools/pack/picture_convert.h"
#include "tools/pack/picture_forms.h"

namespace {

// Pictures go through two steps here: ClassifyPicture names the form and says how the player's
// loader takes it, and PreparePicture returns the bytes to store with a note on any conversion or
// a warning. The first test runs a table of variants, each with its expected name, verdict, pixels
// and tolerance, through both steps. The second covers input that cannot be decoded or is too
// large, and a form whose reading was not measured. The third follows the same decisions through a
// whole build, down to the bytes in the slot.
TEST(Pictures, EachVariantIsNamedAndKeptOrConvertedToTheSamePixels) {
  ScratchDir dir;
  for (const PictureVariant& v : PictureVariants(dir.path().string())) {
    SCOPED_TRACE(v.file);
    ASSERT_FALSE(v.bytes.empty());
    const PictureForm form = ClassifyPicture(v.bytes.data(), v.bytes.size());
    EXPECT_EQ(form.Name(), v.name);
    EXPECT_EQ(form.loader, v.loader);
    const Result<PreparedPicture> prepared = PreparePicture(v.bytes);
    ASSERT_TRUE(prepared.ok()) << prepared.error;
    // A picture the loader reads has to come back byte for byte with no conversion note, so there
    // are no pixels to compare.
    if (v.loader == LoaderVerdict::kReads) {
      EXPECT_TRUE(prepared.value->bytes == v.bytes);
      EXPECT_EQ(prepared.value->converted, "");
      continue;
    }
    // What it became is a form the loader reads, of the same pixels.
    const PictureForm stored = ClassifyPicture(prepared.value->bytes.data(), prepared.value->bytes.size());
    EXPECT_EQ(stored.loader, LoaderVerdict::kReads) << stored.Name();
    EXPECT_TRUE(stored.Name() == "an 8-bit RGB PNG" || stored.Name() == "an 8-bit RGBA PNG") << stored.Name();
    // A converted file has other bytes than the one given, so both are compared as decoded pixels,
    // within the tolerance of the variant.
    EXPECT_LE(LargestDifference(DecodeRgba(prepared.value->bytes), v.rgba), v.tolerance);
    // The text stops after "loader " because the rest depends on the verdict, such as "refuses" or
    // "draws with wrong pixels".
    EXPECT_NE(prepared.value->converted.find(v.name + " (37 x 23), which the player's loader "), std::string::npos)
        << prepared.value->converted;
  }
}

TEST(Pictures, WhatTheToolCannotDecodeIsRefusedWithTheReasonOrKeptWhenNotMeasured) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* message;  // empty: kept with a warning
  };
  // A DDS file starts with a 4-byte mark and a 124-byte header, so these 128 bytes are a header
  // without any pixel data.
  std::vector<uint8_t> dxt2(128, 0);
  // The comma joins two assignments, so each pass writes one letter of the mark at 0 to 3 and one
  // of the format code at 84 to 87.
  for (int i = 0; i < 4; ++i) dxt2[i] = "DDS "[i], dxt2[84 + i] = "DXT2"[i];
  // This flag in the pixel format says that the four-letter code is in use.
  dxt2[80] = 0x4;
  std::vector<uint8_t> huge = DamagedPalettePng();  // its header made to say 10000 x 10000
  // PNG stores the width at byte 16 and the height at byte 20, high byte first. Setting the last
  // two bytes of each to 0x27 and 0x10 gives 0x2710, which is 10000.
  for (int at : {16, 20}) huge[at + 2] = 0x27, huge[at + 3] = 0x10;
  // The two size limits are tested apart. 16385 x 2 is one over the side limit but has only 32,770
  // pixels; 10000 x 10000 keeps both sides under 16384 but has 100,000,000 pixels, over the limit
  // of 62,914,560. The huge picture also has damaged data, so its message shows that the size is
  // judged first.
  const Case cases[] = {
      {CountingBytes(300), "not a picture: the player reads PNG, JPEG, BMP, TGA and DDS files"},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3},
       "a damaged PNG, which the player's loader refuses, and which this tool cannot decode"},
      {dxt2, ""},
      {NoisePng(16385, 2), "a 1-bit palette PNG of 16385 x 2, a side longer than the player's loader takes (16384)"},
      // The header tells a form the loader reads; the data does not decode.
      {DamagedPalettePng(),
       "an 8-bit palette PNG whose data does not decode (damaged or cut short): the player would leave it off"},
      {huge, "an 8-bit palette PNG of 10000 x 10000, more pixels than the player's loader takes (62914560)"},
  };
  for (const Case& c : cases) {
    const Result<PreparedPicture> prepared = PreparePicture(c.bytes);
    // An empty message would be found in any text, so it marks the kept case and takes its own
    // branch.
    if (*c.message) {
      ASSERT_FALSE(prepared.ok());
      EXPECT_NE(prepared.error.find(c.message), std::string::npos) << prepared.error;
    } else {
      ASSERT_TRUE(prepared.ok()) << prepared.error;
      EXPECT_TRUE(prepared.value->bytes == c.bytes);
      EXPECT_EQ(prepared.value->warning, "a DXT2 DDS, which the player's loader was not measured to read: stored as it is");
    }
  }
}

TEST(Pictures, TheBuildSaysWhatItConvertedAppliesTheRoomAndKeepsBytesWhenAsked) {
  ScratchDir dir;
  std::vector<uint8_t> palette4, grey16;
  for (const PictureVariant& v : PictureVariants(dir.path().string())) {
    if (v.file == "png-4-palette.png") palette4 = v.bytes;
    if (v.file == "png-16-grey.png") grey16 = v.bytes;
  }
  WriteBytes(dir / "small.png", palette4);
  WriteBytes(dir / "ramp.png", grey16);
  // The sign's room of 10,240 bytes holds the 1-bit picture but not its
  // conversion.
  const std::vector<uint8_t> noise = NoisePng(240, 240);
  WriteBytes(dir / "noise.png", noise);
  WriteText(dir / "m.toml", "[ZOMK_L0]\npicture_file = \"small.png\"\n[ZOMK_BG]\npicture_file = \"ramp.png\"\n");
  WriteText(dir / "r.toml", "[ZO_SIGN]\npicture_file = \"noise.png\"\n");
  // The original has to fit, or the refusal below would not show that the converted size is what
  // counts.
  ASSERT_LE(noise.size(), 10240u);

  const RunOutput built = RunPack("build '" + (dir / "m.toml").string() + "' -o '" + (dir / "out.bin").string() + "'");
  EXPECT_EQ(built.status, 0) << built.output;
  EXPECT_NE(built.output.find("ZOMK_L0.picture_file (small.png): a 4-bit palette PNG (37 x 23), which the player's "
                              "loader draws with wrong pixels: stored as an 8-bit RGB PNG of "),
            std::string::npos)
      << built.output;
  EXPECT_NE(built.output.find("ZOMK_BG.picture_file (ramp.png): a 16-bit grey PNG (37 x 23), which the player's "
                              "loader refuses: stored as an 8-bit RGB PNG of "),
            std::string::npos)
      << built.output;
  // The manifest is built a second time in memory to look at what the slot holds, not just at what
  // the program says.
  const Result<std::vector<uint8_t>> block = BuildBlockFromManifest(dir / "m.toml");
  ASSERT_TRUE(block.ok()) << block.error;
  // In ZOMK_L0 the length is at 8 and the picture at 48, after the 8-byte tag and ten 4-byte
  // words. ZO_SIGN has nine words, so its picture starts at 44.
  const uint8_t* logo = block.value->data() + LayoutOf(SlotId::ZOMK_L0).block_offset;
  const uint32_t length = static_cast<uint32_t>(ReadInt32LE(logo + 8));
  const PictureForm stored = ClassifyPicture(logo + 48, length);
  EXPECT_EQ(stored.Name(), "an 8-bit RGB PNG");

  // One message has to tell both the conversion and the lack of room, as the author's own file
  // would have fitted.
  const std::string error = BuildCommand(dir / "r.toml", dir / "r.bin");
  EXPECT_NE(error.find("ZO_SIGN.picture_file: a 1-bit palette PNG (240 x 240), which the player's loader draws with "
                       "wrong pixels: stored as an 8-bit RGB PNG of "),
            std::string::npos)
      << error;
  EXPECT_NE(error.find(", larger than its room of 10240 bytes (give --keep-bytes to store the file as it is)"),
            std::string::npos)
      << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "r.bin"));

  // The same manifest and output path as in the refused build; only keep_bytes differs.
  EXPECT_EQ(BuildCommand(dir / "r.toml", dir / "r.bin", BuildOptions{.keep_bytes = true}), "");
  const std::vector<uint8_t> kept = ReadBytes(dir / "r.bin");
  const uint8_t* sign = kept.data() + LayoutOf(SlotId::ZO_SIGN).block_offset;
  // The length is checked first, so the comparison below covers the whole stored picture.
  ASSERT_EQ(static_cast<uint32_t>(ReadInt32LE(sign + 8)), noise.size());
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), sign + 44));
}

}  // namespace
