// The schema against the slot table, written out here as plain numbers, and
// the fields of every slot against its bytes.
#include "tools/pack/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// The tests compare the schema with expectations kept here as literal numbers, so a slip in the
// schema cannot carry over into what it is checked against. One table row stands for each slot in
// block order, and row i is matched with SlotAt(i), so the order of the rows matters. The first
// two tests check sizes and positions, first slot by slot along the block and then field by field
// inside each slot. The rest check the kinds of the fields, the rooms of the texts and the keys a
// manifest can use.
struct SlotRow {
  const char* tag;
  // Bytes of the whole slot, tag included. For ZOMK_ST that is 8 for the tag, 8 * 4 for the header
  // and 20 for the title: 60.
  uint32_t capacity;
  // Counted in 4-byte words and not in schema entries, so a field of several words counts once for
  // each word.
  int header_fields;
  uint32_t payload_offset;  // 0: no payload area
  // The sum of all text and payload rooms in the slot: the four texts of ZOMK_TX, 1024 bytes each,
  // make 4 KiB.
  uint32_t payload_room;
  uint32_t length_offset;  // 0: no length field
};

constexpr uint32_t KiB = 1024;

// Block order.
const SlotRow kSlotTable[] = {
    {"ZOMK_ST", 60, 8, 40, 20, 0},
    {"ZO_STTM", 124, 29, 0, 0, 0},
    {"ZOMK_S1", 60, 13, 0, 0, 0},
    {"ZOMK_S2", 60, 13, 0, 0, 0},
    {"ZOMK_L0", 262192, 10, 48, 256 * KiB, 8},
    {"ZO_SIGN", 10284, 9, 44, 10 * KiB, 8},
    {"ZOMK_AN", 524368, 18, 80, 512 * KiB, 8},
    {"ZOANIM2", 524364, 17, 76, 512 * KiB, 8},
    {"ZO_ANMP", 76, 17, 0, 0, 0},
    {"ZOMK_G1", 262196, 11, 52, 256 * KiB, 8},
    {"ZOMK_G2", 262196, 11, 52, 256 * KiB, 8},
    {"ZOMK_G3", 262196, 11, 52, 256 * KiB, 8},
    {"ZOMK_G4", 262196, 11, 52, 256 * KiB, 8},
    {"ZOMK_G5", 262196, 11, 52, 256 * KiB, 8},
    {"ZOMK_OV", 262168, 4, 24, 256 * KiB, 8},
    {"ZOMK_MU", 524304, 2, 16, 512 * KiB, 12},
    {"ZOMK_SH", 10252, 1, 12, 10 * KiB, 8},
    {"ZOMK_F3", 262212, 15, 68, 256 * KiB, 8},
    {"ZOMK_F4", 262156, 1, 12, 256 * KiB, 8},
    {"ZOMK_TX", 4104, 0, 8, 4 * KiB, 0},
    {"ZOMK_BG", 262164, 3, 20, 256 * KiB, 8},
    {"ZOMK_3D", 524380, 21, 92, 512 * KiB, 8},
    {"ZOMK_VS", 10276, 7, 36, 10 * KiB, 8},
    {"ZOMK_V1", 262156, 1, 12, 256 * KiB, 8},
    {"ZOMK_V2", 262156, 1, 12, 256 * KiB, 8},
    {"ZOMK_V3", 262156, 1, 12, 256 * KiB, 8},
    {"ZOMK_3T", 262160, 2, 16, 256 * KiB, 8},
    {"ZOMK_BO", 262204, 13, 60, 256 * KiB, 8},
    {"ZOMK_SL", 88, 20, 0, 0, 0},
    {"ZOMK_PG", 10432, 46, 192, 10 * KiB, 188},
    {"ZOMK_TR", 10332, 21, 92, 10 * KiB, 88},
    {"ZOMK_TB", 102412, 1, 12, 100 * KiB, 8},
    {"ZOMK_RZ", 92, 21, 0, 0, 0},
    {"ZOMK_R1", 1036, 1, 12, 1 * KiB, 8},
    {"ZOMK_R2", 1036, 1, 12, 1 * KiB, 8},
    {"ZOMK_R3", 1036, 1, 12, 1 * KiB, 8},
    {"ZOMK_EX", 264, 0, 8, 256, 0},
    {"ZOMK_ND", 3208, 0, 8, 3200, 0},
};

TEST(Schema, FollowsTheSlotTable) {
  // The table and the schema have to be of one length before the loop uses the same index for
  // both.
  ASSERT_EQ(std::size(kSlotTable), static_cast<size_t>(kSlotCount));
  uint32_t block_offset = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotRow& row = kSlotTable[i];
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    const SlotLayout& layout = LayoutOf(SlotAt(i));
    SCOPED_TRACE(row.tag);
    EXPECT_STREQ(slot.tag, row.tag);
    // Looking a slot up by its tag has to lead back to the same slot.
    EXPECT_EQ(SlotByTag(row.tag), SlotAt(i));
    EXPECT_EQ(layout.capacity, row.capacity);
    // A slot starts where the capacities before it end: ZOMK_ST at 0, ZO_STTM at 60, ZOMK_S1 at 60
    // + 124 = 184.
    EXPECT_EQ(layout.block_offset, block_offset);
    block_offset += row.capacity;

    int header_words = 0;
    uint32_t payload_offset = 0, payload_room = 0, length_offset = 0;
    for (const SlotField& field : slot.fields) {
      if (field.kind == FieldKind::kInt || field.kind == FieldKind::kFloat) {
        header_words += static_cast<int>(FieldSize(field) / 4);
        // The bound is the first byte after the header. For ZOMK_PG it is 8 + 4 * 46 = 192, so its
        // length field at 188 is the last word allowed.
        EXPECT_LT(field.offset, 8 + 4u * static_cast<uint32_t>(row.header_fields)) << field.name;
      } else {
        // The first text or payload in schema order marks the start of the area. Zero can mean
        // "not set yet" because offset 0 belongs to the tag.
        if (payload_offset == 0) payload_offset = field.offset;
        payload_room += field.room;
      }
      if (field.kind == FieldKind::kPayload) {
        // A payload names its length field as text, so a misspelt name shows up only in a lookup
        // like this one. The field has to be in the same slot and be an integer.
        const SlotField* length = FindField(slot, field.length_field);
        ASSERT_NE(length, nullptr) << field.name;
        EXPECT_EQ(length->kind, FieldKind::kInt);
        length_offset = length->offset;
      }
    }
    EXPECT_EQ(header_words, row.header_fields);
    EXPECT_EQ(payload_offset, row.payload_offset);
    EXPECT_EQ(payload_room, row.payload_room);
    EXPECT_EQ(length_offset, row.length_offset);
  }
  // The capacities add up to the block size, so nothing lies after the last slot.
  EXPECT_EQ(block_offset, kTemplateBlockSize);
}

TEST(Schema, FieldsCoverEachSlotWithoutGapsOrOverlaps) {
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    SCOPED_TRACE(slot.tag);
    std::vector<const SlotField*> fields;
    for (const SlotField& field : slot.fields) fields.push_back(&field);
    // The fields are sorted by offset, so this test does not depend on the order in which the
    // schema lists them.
    std::sort(fields.begin(), fields.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
    uint32_t next = kSlotTagSize;
    for (const SlotField* field : fields) {
      // Each field has to start where the one before it ended: a larger offset would be a gap, a
      // smaller one an overlap. In ZOMK_ST the title starts at 40 and is 20 long, which ends at
      // the capacity of 60.
      EXPECT_EQ(field->offset, next) << field->name;
      // A field of size zero would leave the next offset unchanged and so pass the check above.
      EXPECT_GT(FieldSize(*field), 0u) << field->name;
      next = field->offset + FieldSize(*field);
    }
    // The last field has to end with the slot, so no bytes at its end are left without a field.
    EXPECT_EQ(next, LayoutOf(slot.id).capacity);
  }
}

TEST(Schema, FreeTextsHaveTheirRooms) {
  struct TextRow {
    SlotId slot;
    const char* name;
    uint32_t offset;
    uint32_t room;
    // True where the room has to keep a byte for the closing NUL. The ZOMK_ND source has no such
    // need and may fill all of its 3200 bytes.
    bool needs_nul;
  };
  // The ZOMK_TX texts follow one another without a gap: 8 + 1024 = 1032, then 2056 and 3080.
  const TextRow rows[] = {
      {SlotId::ZOMK_ST, "title", 40, 20, true},     {SlotId::ZOMK_EX, "run_after_exit", 8, 256, true},
      {SlotId::ZOMK_TX, "text1", 8, 1024, true},    {SlotId::ZOMK_TX, "text2", 1032, 1024, true},
      {SlotId::ZOMK_TX, "text3", 2056, 1024, true}, {SlotId::ZOMK_TX, "text4", 3080, 1024, true},
      {SlotId::ZOMK_ND, "source", 8, 3200, false},
  };
  for (const TextRow& row : rows) {
    const SlotField* field = FindField(SchemaOf(row.slot), row.name);
    ASSERT_NE(field, nullptr) << row.name;
    EXPECT_EQ(field->kind, FieldKind::kText) << row.name;
    EXPECT_EQ(field->offset, row.offset) << row.name;
    EXPECT_EQ(field->room, row.room) << row.name;
    EXPECT_EQ(field->needs_nul, row.needs_nul) << row.name;
  }
}

TEST(Schema, CountedTextsAreMarked) {
  // These are payloads with a length field that hold text. The free texts checked above are of
  // another kind and must not appear here. Comparing whole sets catches a missing mark as well as
  // one too many.
  const std::set<std::string> expected = {"ZOMK_SH.source", "ZOMK_VS.source", "ZOMK_3T.data",
                                          "ZOMK_PG.pager_text", "ZOMK_TR.trainer_text"};
  std::set<std::string> seen;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    for (const SlotField& field : slot.fields)
      if (field.kind == FieldKind::kPayload && field.textual)
        seen.insert(std::string(slot.tag) + "." + field.name);
  }
  EXPECT_EQ(seen, expected);
}

TEST(Schema, FloatsAreTheFieldsStoredAsFloats) {
  // A slot that is not listed here must have no float fields at all.
  const std::map<std::string, int> floats_per_slot = {
      {"ZOMK_S1", 1}, {"ZOMK_S2", 1}, {"ZO_ANMP", 4},  {"ZOMK_G1", 2}, {"ZOMK_G2", 2}, {"ZOMK_G3", 2},
      {"ZOMK_G4", 2}, {"ZOMK_G5", 2}, {"ZOMK_3D", 17}, {"ZOMK_VS", 3}, {"ZOMK_RZ", 18}};
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    int floats = 0;
    // The comparison adds 1 or 0, so this counts fields and not words.
    for (const SlotField& field : slot.fields) floats += field.kind == FieldKind::kFloat;
    const auto expected = floats_per_slot.find(slot.tag);
    EXPECT_EQ(floats, expected == floats_per_slot.end() ? 0 : expected->second) << slot.tag;
  }
  // The counts alone would miss an integer and a float that had changed places, so single fields
  // are also checked by name, offset and kind.
  struct Spot {
    SlotId slot;
    const char* name;
    uint32_t offset;
    FieldKind kind;
  };
  // Some entries are taken from both kinds in one slot. The two fade_in entries are neighbouring
  // words, 100 and 104, so there is no room for a fade_in_9 between them.
  const Spot spots[] = {
      {SlotId::ZOMK_S1, "wave_speed", 36, FieldKind::kFloat},
      {SlotId::ZOMK_S1, "table_angle_step", 52, FieldKind::kInt},
      {SlotId::ZO_ANMP, "wobble_speed_y", 64, FieldKind::kFloat},
      {SlotId::ZO_ANMP, "wobble_y", 56, FieldKind::kInt},
      {SlotId::ZOMK_G5, "turn_deg_per_frame", 48, FieldKind::kFloat},
      {SlotId::ZOMK_3D, "enabled", 20, FieldKind::kInt},
      {SlotId::ZOMK_3D, "fog_end", 88, FieldKind::kFloat},
      {SlotId::ZOMK_RZ, "reserved_2", 40, FieldKind::kInt},
      {SlotId::ZOMK_RZ, "key_b_3", 88, FieldKind::kFloat},
      {SlotId::ZO_STTM, "fade_in_8", 100, FieldKind::kInt},
      {SlotId::ZO_STTM, "fade_in_10", 104, FieldKind::kInt},
  };
  for (const Spot& spot : spots) {
    const SlotField* field = FindField(SchemaOf(spot.slot), spot.name);
    ASSERT_NE(field, nullptr) << spot.name;
    EXPECT_EQ(field->offset, spot.offset) << spot.name;
    EXPECT_EQ(field->kind, spot.kind) << spot.name;
  }
}

// Manifest keys are field names plus "_file" and "_bits" forms; none may
// stand for two fields.
TEST(Schema, NamesAreUniqueWithinASlot) {
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    // The set is new for each slot, because different slots may share a name: ZOMK_SH and ZOMK_VS
    // both have a source.
    std::set<std::string> keys;
    for (const SlotField& field : slot.fields) {
      // Inserting returns false in second when the key is already there, which is how a clash is
      // found.
      EXPECT_TRUE(keys.insert(field.name).second) << slot.tag << "." << field.name;
      // Texts and payloads can be given by file, so their "_file" form is taken as well, and a
      // field with that very name would clash.
      if (field.kind == FieldKind::kText || field.kind == FieldKind::kPayload) {
        EXPECT_TRUE(keys.insert(std::string(field.name) + "_file").second) << slot.tag << "." << field.name;
      }
      // The "_bits" form gives a float by its raw bits, which a NaN needs to keep its payload, as
      // in pos_x_bits = 0x7FC00123.
      if (field.kind == FieldKind::kFloat) {
        EXPECT_TRUE(keys.insert(std::string(field.name) + "_bits").second) << slot.tag << "." << field.name;
      }
    }
  }
}

}  // namespace
