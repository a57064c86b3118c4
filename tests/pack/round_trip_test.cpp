// build -> extract -> build gives the same block, byte for byte, including
// bytes that no field's value shows.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/pack/test_files.h"
#include "tests/support/pictures.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/commands.h"

namespace {

uint8_t* At(std::vector<uint8_t>& block, SlotId slot, uint32_t offset) {
  return block.data() + LayoutOf(slot).block_offset + offset;
}

void PutBytes(std::vector<uint8_t>& block, SlotId slot, uint32_t offset, const std::vector<uint8_t>& bytes) {
  std::memcpy(At(block, slot, offset), bytes.data(), bytes.size());
}

void PutText(std::vector<uint8_t>& block, SlotId slot, uint32_t offset, const std::string& text) {
  std::memcpy(At(block, slot, offset), text.data(), text.size());
}

// A block that holds the awkward cases as well as ordinary ones.
std::vector<uint8_t> AwkwardBlock() {
  std::vector<uint8_t> block = EmptyBlock();
  // Ordinary values and texts.
  WriteInt32LE(At(block, SlotId::ZOMK_ST, 12), 800);
  WriteInt32LE(At(block, SlotId::ZOMK_ST, 16), static_cast<uint32_t>(-600));
  PutText(block, SlotId::ZOMK_ST, 40, "It's \"quoted\" \\");
  WriteInt32LE(At(block, SlotId::ZO_STTM, 8 + 4 * 15), 0x7fffffff);
  WriteInt32LE(At(block, SlotId::ZOMK_S1, 36), 0x40b00000);  // 5.5f
  WriteInt32LE(At(block, SlotId::ZOMK_3D, 24), 0x3dcccccd);  // 0.1f
  WriteInt32LE(At(block, SlotId::ZOMK_3D, 28), 0x80000000);  // -0.0f
  WriteInt32LE(At(block, SlotId::ZOMK_3D, 32), 0x7f800000);  // inf
  WriteInt32LE(At(block, SlotId::ZOMK_3D, 36), 0x7fc00123);  // a NaN with payload bits
  WriteInt32LE(At(block, SlotId::ZOMK_3D, 40), 0x00000001);  // the smallest subnormal
  // A picture with its length field.
  WriteInt32LE(At(block, SlotId::ZOMK_L0, 8), 300);
  PutBytes(block, SlotId::ZOMK_L0, 48, CountingBytes(300));
  // Bytes past the length field in the payload area.
  WriteInt32LE(At(block, SlotId::ZOMK_G2, 8), 100);
  PutBytes(block, SlotId::ZOMK_G2, 52, CountingBytes(400));
  // Payload bytes with a length of zero, and a negative length.
  PutBytes(block, SlotId::ZOMK_G4, 52, CountingBytes(64));
  WriteInt32LE(At(block, SlotId::ZOMK_MU, 12), static_cast<uint32_t>(-5));
  PutBytes(block, SlotId::ZOMK_MU, 16, CountingBytes(32));
  // A length field larger than its room, and a length without any bytes.
  WriteInt32LE(At(block, SlotId::ZOMK_R1, 8), 5000);
  PutBytes(block, SlotId::ZOMK_R1, 12, CountingBytes(1024));
  WriteInt32LE(At(block, SlotId::ZOMK_R2, 8), 77);
  // A payload ending in zero bytes that its length still counts.
  WriteInt32LE(At(block, SlotId::ZOMK_V1, 8), 50);
  PutBytes(block, SlotId::ZOMK_V1, 12, CountingBytes(20));
  // A counted text filling its whole room, one ending early at a NUL.
  WriteInt32LE(At(block, SlotId::ZOMK_SH, 8), 10240);
  PutText(block, SlotId::ZOMK_SH, 12, std::string(10240, 'x'));
  WriteInt32LE(At(block, SlotId::ZOMK_PG, 188), 30);
  PutText(block, SlotId::ZOMK_PG, 192, std::string("PAGE\r\nONE\0junk", 14));
  // Free texts with bytes after their NUL; a multi-line and a non-ASCII text.
  PutText(block, SlotId::ZOMK_TX, 8, std::string("HELLO\0OLD SCROLL TEXT", 21));
  PutText(block, SlotId::ZOMK_TX, 1032, "LINE ONE\r\nLINE TWO");
  PutText(block, SlotId::ZOMK_TX, 3080, "CAF\xc9 \x01");
  PutText(block, SlotId::ZOMK_EX, 8, std::string("run.exe\0\0\0x", 11));
  // The raster shader filling its whole room.
  PutText(block, SlotId::ZOMK_ND, 8, std::string(3200, 'r'));
  // Raster records and a reserved word.
  WriteInt32LE(At(block, SlotId::ZOMK_RZ, 8 + 28 + 12), 0x3f000000);  // value_2 = 0.5
  WriteInt32LE(At(block, SlotId::ZOMK_SL, 84), 0xdeadbeef);
  return block;
}

TEST(RoundTrip, ExtractThenBuildGivesTheSameBlock) {
  ScratchDir dir;
  const std::vector<uint8_t> original = AwkwardBlock();
  WriteBytes(dir / "block.bin", original);

  const Result<std::vector<std::string>> extracted = ExtractCommand(dir / "block.bin", dir / "out");
  ASSERT_TRUE(extracted.ok()) << extracted.error;
  // Its payloads are counted bytes, not pictures: the same block comes
  // with --keep-bytes, and the extract says so.
  ASSERT_EQ(extracted.value->size(), 1u);
  EXPECT_NE(extracted.value->front().find("only with --keep-bytes"), std::string::npos) << extracted.value->front();
  EXPECT_NE(extracted.value->front().find("ZOMK_L0.picture_file"), std::string::npos) << extracted.value->front();

  const Result<std::vector<uint8_t>> rebuilt =
      BuildBlockFromManifest(dir / "out" / "manifest.toml", ManifestOptions{.keep_bytes = true});
  ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
  ASSERT_EQ(rebuilt.value->size(), original.size());
  EXPECT_TRUE(*rebuilt.value == original);

  // Payload files hold the whole used area; length fields that differ from
  // the file's size are written out.
  EXPECT_EQ(ReadBytes(dir / "out" / "ZOMK_G2.picture.bin"), CountingBytes(400));
  EXPECT_EQ(ReadBytes(dir / "out" / "ZOMK_V1.picture.bin").size(), 50u);
  const std::vector<uint8_t> manifest_bytes = ReadBytes(dir / "out" / "manifest.toml");
  const std::string manifest(manifest_bytes.begin(), manifest_bytes.end());
  EXPECT_NE(manifest.find("[ZOMK_G2]\npicture_length = 100\npicture_file = "), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("[ZOMK_L0]\npicture_file = "), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("size_x = 0.1\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("pos_x_bits = 0x7FC00123\n"), std::string::npos) << manifest;
}

TEST(RoundTrip, ManifestBuildExtractBuild) {
  ScratchDir dir;
  const std::string logo = TestPicture(40, 20, 0x80FF0000);
  WriteText(dir / "logo.png", logo);
  WriteText(dir / "fx.hlsl", "float4 main() : COLOR { return 1; }\n");
  WriteText(dir / "m.toml", R"(
[ZOMK_ST]
screen_width = 640
title = "Round trip"
[ZOMK_L0]
picture_file = "logo.png"
alpha = 255
[ZOMK_VS]
source_file = "fx.hlsl"
var_2 = -3.75
[ZOMK_SL]
element_id = [5, 6]
)");
  ASSERT_EQ(BuildCommand(dir / "m.toml", dir / "first.bin"), "");
  const Result<std::vector<std::string>> extracted = ExtractCommand(dir / "first.bin", dir / "out");
  ASSERT_TRUE(extracted.ok()) << extracted.error;
  ASSERT_EQ(BuildCommand(dir / "out" / "manifest.toml", dir / "second.bin"), "");
  EXPECT_TRUE(ReadBytes(dir / "first.bin") == ReadBytes(dir / "second.bin"));
  EXPECT_EQ(ReadBytes(dir / "out" / "ZOMK_L0.picture.png"), std::vector<uint8_t>(logo.begin(), logo.end()));
}

// A free text whose room holds no NUL cannot be written by a manifest; the
// extract says so instead of claiming an exact copy.
TEST(RoundTrip, ExtractReportsWhatItCannotReproduce) {
  ScratchDir dir;
  std::vector<uint8_t> block = EmptyBlock();
  PutText(block, SlotId::ZOMK_ST, 40, std::string(20, 'T'));
  WriteBytes(dir / "block.bin", block);
  const Result<std::vector<std::string>> extracted = ExtractCommand(dir / "block.bin", dir / "out");
  ASSERT_TRUE(extracted.ok()) << extracted.error;
  ASSERT_EQ(extracted.value->size(), 1u);
  EXPECT_NE(extracted.value->front().find("ZOMK_ST.title"), std::string::npos) << extracted.value->front();

  const RunOutput run =
      RunPack("extract '" + (dir / "block.bin").string() + "' '" + (dir / "cli").string() + "'");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("warning"), std::string::npos) << run.output;
}

}  // namespace
