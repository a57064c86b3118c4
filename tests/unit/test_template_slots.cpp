// The template block's layout and the field walker.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/template_find.h"
#include "app/template_slots.h"
#include "tools/pack/block_writer.h"

namespace {

// The offset counts from the start of the slot, tag included. The 8-byte tag (seven characters and
// a NUL) comes first, so the first field lies at 8. Nothing checks the range: an offset past the
// slot's capacity would write into the slot behind it.
void PutInt(std::vector<uint8_t>& block, SlotId id, uint32_t offset, int32_t value) {
  WriteInt32LE(block.data() + LayoutOf(id).block_offset + offset, static_cast<uint32_t>(value));
}

// Passes the float's bit pattern on unchanged, so 1.25f is stored as 0x3FA00000; a plain
// conversion to int32_t would store 1.
void PutFloat(std::vector<uint8_t>& block, SlotId id, uint32_t offset, float value) {
  int32_t bits;
  std::memcpy(&bits, &value, 4);
  PutInt(block, id, offset, bits);
}

TEST(TemplateLayout, SlotsLieBackToBackAtTheirCapacities) {
  struct Row {
    SlotId id;
    const char* tag;
    uint32_t capacity;
    uint32_t block_offset;
    uint32_t length_offset;
  };
  // Where a slot has a payload, its capacity is header plus room: 48 + 262144 = 262192 for
  // ZOMK_L0, 92 + 10240 = 10332 for ZOMK_TR.
  const Row rows[] = {
      {SlotId::ZOMK_ST, "ZOMK_ST", 60, 0, 0},
      {SlotId::ZO_STTM, "ZO_STTM", 124, 60, 0},
      {SlotId::ZOMK_L0, "ZOMK_L0", 262192, 304, 8},
      {SlotId::ZOMK_MU, "ZOMK_MU", 524304, 2894736, 12},
      {SlotId::ZOMK_PG, "ZOMK_PG", 10432, 6065504, 188},
      {SlotId::ZOMK_TR, "ZOMK_TR", 10332, 6075936, 88},
      {SlotId::ZOMK_ND, "ZOMK_ND", 3208, 6192144, 0},
  };
  for (const Row& row : rows) {
    const SlotLayout& layout = LayoutOf(row.id);
    EXPECT_STREQ(layout.tag, row.tag);
    EXPECT_EQ(layout.capacity, row.capacity) << row.tag;
    EXPECT_EQ(layout.block_offset, row.block_offset) << row.tag;
    EXPECT_EQ(layout.length_offset, row.length_offset) << row.tag;
  }
  // With the first slot pinned to 0 by the rows above, this makes every offset the running sum of
  // the capacities before it, also for slots without a row.
  for (int i = 1; i < kSlotCount; ++i) {
    const SlotLayout& before = LayoutOf(SlotAt(i - 1));
    EXPECT_EQ(LayoutOf(SlotAt(i)).block_offset, before.block_offset + before.capacity);
  }
}

class SlotCursorTest : public ::testing::Test {
 protected:
  void SetUp() override { block = EmptyBlock(); }
  // Hands over the address of the vector's bytes, so the vector must not be resized afterwards.
  // The tests write their fields first and call this last.
  void Use() { TemplateBlock::Use(block.data()); }
  std::vector<uint8_t> block;
};

// The cursor starts behind the tag, at offset 8, and each field takes 4 bytes. Three reads reach
// 20 and Skip(5) reaches 40, where the title stands; in ZOMK_S1, Skip(7) leads to 8 + 28 = 36.
TEST_F(SlotCursorTest, FieldsAreReadInOrderByIndex) {
  PutInt(block, SlotId::ZOMK_ST, 8, 2);
  PutInt(block, SlotId::ZOMK_ST, 12, -640);
  PutInt(block, SlotId::ZOMK_ST, 16, 480);
  PutFloat(block, SlotId::ZOMK_S1, 36, 1.25f);
  PutInt(block, SlotId::ZOMK_S1, 40, 7);
  std::memcpy(block.data() + LayoutOf(SlotId::ZOMK_ST).block_offset + 40, "Title", 6);
  Use();

  SlotCursor main(SlotId::ZOMK_ST);
  EXPECT_EQ(main.NextInt(), 2);
  // Converts the stored integer's value, whereas NextFloat below takes the stored bits as a float.
  EXPECT_EQ(main.NextIntAsFloat(), -640.0f);
  EXPECT_EQ(main.NextInt(), 480);
  main.Skip(5);
  EXPECT_EQ(main.Text(20), "Title");

  SlotCursor scroller(SlotId::ZOMK_S1);
  scroller.Skip(7);
  EXPECT_EQ(scroller.NextFloat(), 1.25f);
  EXPECT_EQ(scroller.NextInt(), 7);
}

TEST_F(SlotCursorTest, PayloadFollowsTheHeader) {
  struct Case {
    SlotId id;
    uint32_t offset;
    uint32_t room;
  };
  const Case cases[] = {
      {SlotId::ZOMK_L0, 48, 262144}, {SlotId::ZOMK_MU, 16, 524288}, {SlotId::ZOMK_PG, 192, 10240},
      {SlotId::ZOMK_TR, 92, 10240},  {SlotId::ZOMK_R3, 12, 1024},   {SlotId::ZOMK_ND, 8, 3200},
  };
  Use();
  for (const Case& c : cases) {
    const SlotPayload payload = SlotCursor(c.id).Payload();
    EXPECT_EQ(payload.data, TemplateBlock::Slot(c.id) + c.offset) << LayoutOf(c.id).tag;
    EXPECT_EQ(payload.room, c.room) << LayoutOf(c.id).tag;
  }
  // A slot without a payload answers with a null pointer, so callers can tell it from an empty
  // one.
  EXPECT_EQ(SlotCursor(SlotId::ZO_STTM).Payload().data, nullptr);
}

TEST_F(SlotCursorTest, TextThatFillsItsRoomEndsAtTheRoom) {
  // The run-after-exit path is the slot before ZOMK_ND: without a NUL the
  // text must stop at its room, not run on into the next tag.
  uint8_t* path = block.data() + LayoutOf(SlotId::ZOMK_EX).block_offset + 8;
  std::memset(path, 'a', 256);
  Use();
  SlotCursor cursor(SlotId::ZOMK_EX);
  EXPECT_EQ(cursor.Text(256), std::string(256, 'a'));
}

// All four calls use one cursor and read from the same place, offset 12: counted text does not
// move the cursor on.
TEST_F(SlotCursorTest, CountedTextStopsAtItsLengthOrItsNul) {
  uint8_t* text = block.data() + LayoutOf(SlotId::ZOMK_SH).block_offset + 12;
  // 16 bytes are the 11 of "float4 main", the NUL and "rest", so a length of 16 reaches past the
  // NUL and the text must still end there.
  std::memcpy(text, "float4 main\0rest", 16);
  Use();
  SlotCursor cursor(SlotId::ZOMK_SH);
  EXPECT_EQ(cursor.CountedText(6), "float4");
  EXPECT_EQ(cursor.CountedText(16), "float4 main");
  EXPECT_EQ(cursor.CountedText(0), "");
  EXPECT_EQ(cursor.CountedText(-5), "");
}

// The length is signed and must be tested before it is compared with the room: -1 taken as
// unsigned would be clamped to 1024 instead of giving 0.
TEST(UsedPayloadLength, ClampsToTheRoomAndSwitchesOffAtZeroOrLess) {
  struct Case {
    int32_t length;
    uint32_t expected;
  };
  const Case cases[] = {{0, 0}, {-1, 0}, {INT32_MIN, 0}, {1, 1}, {1024, 1024}, {1025, 1024}, {INT32_MAX, 1024}};
  for (const Case& c : cases) EXPECT_EQ(UsedPayloadLength(c.length, 1024), c.expected) << c.length;
}

TEST(FindTemplateBlock, FindsTheBlockOnlyWhenEveryTagStands) {
  std::vector<uint8_t> file(1000, 0x55);
  // A lone first tag, as the program's own constant strings hold it.
  std::memcpy(file.data() + 10, "ZOMK_ST", 8);
  std::vector<uint8_t> block = EmptyBlock();
  file.insert(file.end(), block.begin(), block.end());
  // Bytes behind the block show that it need not end the file.
  file.insert(file.end(), 77, 0);
  const auto at = FindTemplateBlock(file.data(), file.size());
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(*at, 1000u);

  // Spoils one byte of the last slot's tag; the other tags still stand, yet the block no longer
  // counts as found.
  file[1000 + LayoutOf(SlotId::ZOMK_ND).block_offset] = 'X';
  EXPECT_FALSE(FindTemplateBlock(file.data(), file.size()).has_value());
}

}  // namespace
