// Building a block from a manifest, read back the way the player reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/template_find.h"
#include "tests/pack/test_files.h"
#include "tools/pack/block_writer.h"
#include "tools/pack/player_raster_effect.h"

namespace {

class BuildTest : public testing::Test {
 protected:
  // The block stays in use by the slot cursors until the next Build. The
  // payloads here are counted bytes, stored as given.
  const std::vector<uint8_t>& Build(const std::string& manifest) {
    WriteText(dir_ / "manifest.toml", manifest);
    Result<std::vector<uint8_t>> block = BuildBlockFromManifest(dir_ / "manifest.toml", ManifestOptions{true});
    EXPECT_TRUE(block.ok()) << block.error;
    block_ = block.ok() ? std::move(*block.value) : std::vector<uint8_t>();
    EXPECT_EQ(block_.size(), kTemplateBlockSize);
    TemplateBlock::Use(block_.data());
    return block_;
  }

  ScratchDir dir_;
  std::vector<uint8_t> block_;
};

// Nothing but the tags and the player's own raster effect after the end
// tag; a manifest's raster text (even an empty one) takes its place.
TEST_F(BuildTest, EmptyManifestGivesTheTagsAndThePlayersRasterEffect) {
  const std::vector<uint8_t>& block = Build("");
  ASSERT_TRUE(HasAllSlotTags(block.data()));
  const uint8_t* end = block.data() + LayoutOf(SlotId::ZOMK_ND).block_offset + kSlotTagSize;
  EXPECT_EQ(TextInRoom(end, 3200), std::string(kPlayerRasterEffect));
  size_t non_zero = 0;
  for (uint8_t b : block) non_zero += b != 0;
  size_t tag_bytes = 0;
  for (int i = 0; i < kSlotCount; ++i) tag_bytes += std::strlen(LayoutOf(SlotAt(i)).tag);
  EXPECT_EQ(non_zero, tag_bytes + std::strlen(kPlayerRasterEffect));
  const std::vector<uint8_t>& none = Build("[ZOMK_ND]\nsource = \"\"\n");
  non_zero = 0;
  for (uint8_t b : none) non_zero += b != 0;
  EXPECT_EQ(non_zero, tag_bytes);
}

enum class Read { kInt, kFloat, kText, kCountedText };

struct ReadBack {
  SlotId slot;
  int skip;  // header fields before the one read
  Read read;
  int32_t int_value = 0;
  float float_value = 0;
  uint32_t text_skip = 0;  // kText: earlier text rooms of 1,024 bytes to pass over
  uint32_t room = 0;       // kText
  std::string text = "";
};

constexpr const char* kManifest = R"(
[ZOMK_ST]
display_mode = 1
screen_width = 1024
screen_height = -768
title = "Marquee demo"

[ZO_STTM]
start_delay_ms = [100, 0, 2500]
fade_in_8 = 1
fade_in_14 = 1

[ZOMK_S1]
y = 865
wave_speed = 5.5
table_amplitude = 200

[ZOMK_G3]
rotation_deg = -12.25
turn_deg_per_frame = 1
alpha = 255

[ZOMK_SL]
element_id = [2, 9, 1, 0, 0, 0, 0, 0, 0, 13]
reserved = [0, 0, 0, 0, 0, 0, 0, 0, 0, -1]

[ZOMK_PG]
lines_per_page = 5
reserved = [7]
skip_out = 1
pager_text = "PAGE ONE\r\nLINE TWO"

[ZOMK_TR]
bar_x = -40
trainer_text_file = "trainer.txt"

[ZOMK_TX]
text2 = "SCROLLER TWO ^ FAST"
text4 = "FOURTH"

[ZOMK_RZ]
enabled_2 = 1.0
key_g_2 = 0.5
reserved_3 = 9

[ZOMK_3D]
enabled = 1
size_x = 7.37
fog_end = 200

[ZO_ANMP]
reserved_2 = 68
enabled = 1

[ZOMK_EX]
run_after_exit = 'C:\demo\next.exe'

[ZOMK_ND]
source = "technique t {}"
)";

TEST_F(BuildTest, FieldsLandWhereThePlayerReadsThem) {
  WriteText(dir_ / "trainer.txt", "INFINITE LIVES\r\nON");
  const std::vector<uint8_t>& block = Build(kManifest);
  ASSERT_FALSE(block.empty());
  const ReadBack cases[] = {
      {SlotId::ZOMK_ST, 0, Read::kInt, 1},
      {SlotId::ZOMK_ST, 1, Read::kInt, 1024},
      {SlotId::ZOMK_ST, 2, Read::kInt, -768},
      {SlotId::ZOMK_ST, 8, Read::kText, 0, 0, 0, 20, "Marquee demo"},
      {SlotId::ZO_STTM, 0, Read::kInt, 100},
      {SlotId::ZO_STTM, 2, Read::kInt, 2500},
      {SlotId::ZO_STTM, 3, Read::kInt, 0},
      {SlotId::ZO_STTM, 16 + 6, Read::kInt, 0},
      {SlotId::ZO_STTM, 16 + 7, Read::kInt, 1},   // element 8's flag
      {SlotId::ZO_STTM, 16 + 12, Read::kInt, 1},  // element 14's flag, the last field
      {SlotId::ZOMK_S1, 0, Read::kInt, 865},
      {SlotId::ZOMK_S1, 7, Read::kFloat, 0, 5.5f},
      {SlotId::ZOMK_S1, 12, Read::kInt, 200},
      {SlotId::ZOMK_G3, 8, Read::kInt, 255},
      {SlotId::ZOMK_G3, 9, Read::kFloat, 0, -12.25f},
      {SlotId::ZOMK_G3, 10, Read::kFloat, 0, 1.0f},
      {SlotId::ZOMK_SL, 0, Read::kInt, 2},
      {SlotId::ZOMK_SL, 2, Read::kInt, 1},
      {SlotId::ZOMK_SL, 9, Read::kInt, 13},
      {SlotId::ZOMK_SL, 19, Read::kInt, -1},
      {SlotId::ZOMK_PG, 0, Read::kInt, 5},
      {SlotId::ZOMK_PG, 2, Read::kInt, 7},
      {SlotId::ZOMK_PG, 3, Read::kInt, 0},
      {SlotId::ZOMK_PG, 44, Read::kInt, 1},
      {SlotId::ZOMK_PG, 45, Read::kInt, 18},  // length field filled in
      {SlotId::ZOMK_PG, 45, Read::kCountedText, 0, 0, 0, 0, "PAGE ONE\r\nLINE TWO"},
      {SlotId::ZOMK_TR, 19, Read::kInt, -40},
      {SlotId::ZOMK_TR, 20, Read::kCountedText, 0, 0, 0, 0, "INFINITE LIVES\r\nON"},
      {SlotId::ZOMK_TX, 0, Read::kText, 0, 0, 0, 1024, ""},
      {SlotId::ZOMK_TX, 0, Read::kText, 0, 0, 1, 1024, "SCROLLER TWO ^ FAST"},
      {SlotId::ZOMK_TX, 0, Read::kText, 0, 0, 3, 1024, "FOURTH"},
      {SlotId::ZOMK_RZ, 7 + 2, Read::kFloat, 0, 1.0f},
      {SlotId::ZOMK_RZ, 7 + 5, Read::kFloat, 0, 0.5f},
      {SlotId::ZOMK_RZ, 14 + 1, Read::kInt, 9},
      {SlotId::ZOMK_3D, 3, Read::kInt, 1},
      {SlotId::ZOMK_3D, 4, Read::kFloat, 0, 7.37f},
      {SlotId::ZOMK_3D, 20, Read::kFloat, 0, 200.0f},
      {SlotId::ZO_ANMP, 15, Read::kInt, 68},
      {SlotId::ZO_ANMP, 16, Read::kInt, 1},
      {SlotId::ZOMK_EX, 0, Read::kText, 0, 0, 0, 256, "C:\\demo\\next.exe"},
      {SlotId::ZOMK_ND, 0, Read::kText, 0, 0, 0, 3200, "technique t {}"},
  };
  for (const ReadBack& c : cases) {
    SCOPED_TRACE(std::string(LayoutOf(c.slot).tag) + " field " + std::to_string(c.skip));
    SlotCursor cursor(c.slot);
    cursor.Skip(c.skip);
    switch (c.read) {
      case Read::kInt:
        EXPECT_EQ(cursor.NextInt(), c.int_value);
        break;
      case Read::kFloat:
        EXPECT_EQ(cursor.NextFloat(), c.float_value);
        break;
      case Read::kText:
        for (uint32_t i = 0; i < c.text_skip; ++i) cursor.Text(c.room);
        EXPECT_EQ(cursor.Text(c.room), c.text);
        break;
      case Read::kCountedText:
        EXPECT_EQ(cursor.CountedText(cursor.NextInt()), c.text);
        break;
    }
  }
}

TEST_F(BuildTest, PayloadFilesFillTheAreaAndTheirLengthField) {
  WriteBytes(dir_ / "logo.png", CountingBytes(1000));
  WriteBytes(dir_ / "tune.mod", CountingBytes(5000, 7));
  WriteBytes(dir_ / "sign.png", CountingBytes(10 * 1024));  // exactly its room
  Build(R"(
[ZOMK_L0]
picture_file = "logo.png"
x = -5
[ZOMK_MU]
module_file = "tune.mod"
[ZO_SIGN]
picture_file = "sign.png"
[ZOMK_G1]
picture_file = "logo.png"
picture_length = 0
)");
  struct PayloadCase {
    SlotId slot;
    int length_skip;
    int32_t length;
    std::vector<uint8_t> bytes;
  };
  const PayloadCase cases[] = {
      {SlotId::ZOMK_L0, 0, 1000, CountingBytes(1000)},
      {SlotId::ZOMK_MU, 1, 5000, CountingBytes(5000, 7)},
      {SlotId::ZO_SIGN, 0, 10 * 1024, CountingBytes(10 * 1024)},
      // An explicit length field wins over the file's size.
      {SlotId::ZOMK_G1, 0, 0, CountingBytes(1000)},
  };
  for (const PayloadCase& c : cases) {
    SCOPED_TRACE(LayoutOf(c.slot).tag);
    SlotCursor cursor(c.slot);
    cursor.Skip(c.length_skip);
    EXPECT_EQ(cursor.NextInt(), c.length);
    const SlotPayload payload = cursor.Payload();
    ASSERT_GE(payload.room, c.bytes.size());
    EXPECT_EQ(std::memcmp(payload.data, c.bytes.data(), c.bytes.size()), 0);
    if (c.bytes.size() < payload.room) {
      EXPECT_EQ(payload.data[c.bytes.size()], 0);
    }
  }
  SlotCursor logo(SlotId::ZOMK_L0);
  logo.Skip(1);
  EXPECT_EQ(logo.NextInt(), -5);
  // The sign's full area ends right where the next slot's tag begins.
  EXPECT_EQ(std::memcmp(TemplateBlock::Slot(SlotId::ZOMK_AN), "ZOMK_AN", 8), 0);
}

// A counted text may fill its whole room without a terminator (and so may
// the raster shader, the block's last field): it then ends at the room's
// end, and the next slot's tag right after the room is untouched.
TEST_F(BuildTest, CountedTextMayFillItsWholeRoom) {
  struct FullRoom {
    SlotId slot;
    const char* key;
    uint32_t room;
    SlotId next;
  };
  const FullRoom cases[] = {
      {SlotId::ZOMK_SH, "source", 10 * 1024, SlotId::ZOMK_F3},
      {SlotId::ZOMK_PG, "pager_text", 10 * 1024, SlotId::ZOMK_TR},
      {SlotId::ZOMK_TR, "trainer_text", 10 * 1024, SlotId::ZOMK_TB},
      {SlotId::ZOMK_ND, "source", 3200, SlotId::ZOMK_ND},
  };
  for (const FullRoom& c : cases) {
    SCOPED_TRACE(LayoutOf(c.slot).tag);
    const std::string text(c.room, 'A');
    WriteText(dir_ / "full.txt", text);
    const std::vector<uint8_t>& block =
        Build("[" + std::string(LayoutOf(c.slot).tag) + "]\n" + c.key + "_file = \"full.txt\"\n");
    ASSERT_FALSE(block.empty());
    const SlotLayout& layout = LayoutOf(c.slot);
    EXPECT_EQ(std::memcmp(block.data() + layout.block_offset + layout.capacity - c.room, text.data(), c.room),
              0);
    if (c.next != c.slot) {
      SlotCursor cursor(c.slot);
      cursor.Skip(static_cast<int>((layout.length_offset - kSlotTagSize) / 4));
      EXPECT_EQ(cursor.CountedText(cursor.NextInt()), text);
      EXPECT_EQ(std::memcmp(TemplateBlock::Slot(c.next), LayoutOf(c.next).tag, kSlotTagSize), 0);
    } else {
      EXPECT_EQ(SlotCursor(c.slot).Text(c.room), text);
    }
    EXPECT_TRUE(HasAllSlotTags(block.data()));
  }
}

// A free text keeps its NUL inside its room: the largest text is one byte
// shorter than the room, and the byte after it is 0.
TEST_F(BuildTest, FreeTextUpToRoomLessOne) {
  const std::vector<uint8_t>& block = Build("[ZOMK_ST]\ntitle = \"" + std::string(19, 'T') + "\"\n");
  ASSERT_FALSE(block.empty());
  SlotCursor cursor(SlotId::ZOMK_ST);
  cursor.Skip(8);
  EXPECT_EQ(cursor.Text(20), std::string(19, 'T'));
  EXPECT_EQ(block[LayoutOf(SlotId::ZOMK_ST).block_offset + 59], 0);
}

}  // namespace
