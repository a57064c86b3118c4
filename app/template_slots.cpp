/*
 * Turns a table of slot sizes into byte offsets at compile time and reads the slots through them.
 * SlotCursor walks a slot's fields from just past its tag, while payloads are found through the
 * layout. The block pointer is state shared by all readers: TemplateBlock::Use has to run before a
 * cursor is made, because the cursor works out its address on construction and keeps it.
 */
#include "app/template_slots.h"

#include <array>
#include <cstring>

namespace {

constexpr uint32_t KiB = 1024;

struct SlotRow {
  const char* tag;
  int header_fields;
  uint32_t payload_room;
  uint32_t length_offset;
};

// Block order. Capacity = tag + header + payload room, always.
constexpr SlotRow kRows[kSlotCount] = {
    {"ZOMK_ST", 8, 20, 0},          {"ZO_STTM", 29, 0, 0},
    {"ZOMK_S1", 13, 0, 0},          {"ZOMK_S2", 13, 0, 0},
    {"ZOMK_L0", 10, 256 * KiB, 8},  {"ZO_SIGN", 9, 10 * KiB, 8},
    {"ZOMK_AN", 18, 512 * KiB, 8},  {"ZOANIM2", 17, 512 * KiB, 8},
    {"ZO_ANMP", 17, 0, 0},          {"ZOMK_G1", 11, 256 * KiB, 8},
    {"ZOMK_G2", 11, 256 * KiB, 8},  {"ZOMK_G3", 11, 256 * KiB, 8},
    {"ZOMK_G4", 11, 256 * KiB, 8},  {"ZOMK_G5", 11, 256 * KiB, 8},
    {"ZOMK_OV", 4, 256 * KiB, 8},   {"ZOMK_MU", 2, 512 * KiB, 12},
    {"ZOMK_SH", 1, 10 * KiB, 8},    {"ZOMK_F3", 15, 256 * KiB, 8},
    {"ZOMK_F4", 1, 256 * KiB, 8},   {"ZOMK_TX", 0, 4 * KiB, 0},
    {"ZOMK_BG", 3, 256 * KiB, 8},   {"ZOMK_3D", 21, 512 * KiB, 8},
    {"ZOMK_VS", 7, 10 * KiB, 8},    {"ZOMK_V1", 1, 256 * KiB, 8},
    {"ZOMK_V2", 1, 256 * KiB, 8},   {"ZOMK_V3", 1, 256 * KiB, 8},
    {"ZOMK_3T", 2, 256 * KiB, 8},   {"ZOMK_BO", 13, 256 * KiB, 8},
    {"ZOMK_SL", 20, 0, 0},          {"ZOMK_PG", 46, 10 * KiB, 188},
    {"ZOMK_TR", 21, 10 * KiB, 88},  {"ZOMK_TB", 1, 100 * KiB, 8},
    {"ZOMK_RZ", 21, 0, 0},          {"ZOMK_R1", 1, 1 * KiB, 8},
    {"ZOMK_R2", 1, 1 * KiB, 8},     {"ZOMK_R3", 1, 1 * KiB, 8},
    {"ZOMK_EX", 0, 256, 0},         {"ZOMK_ND", 0, 3200, 0},
};

// Sets each slot right behind the one before it. ZOMK_ST takes 8 + 4 * 8 + 20 = 60 bytes, so
// ZO_STTM starts at 60; that one takes 8 + 4 * 29 = 124, so ZOMK_S1 starts at 184. The rows must
// stand in SlotId's order, since LayoutOf uses the id as the index.
constexpr std::array<SlotLayout, kSlotCount> BuildLayouts() {
  std::array<SlotLayout, kSlotCount> layouts{};
  uint32_t at = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotRow& row = kRows[i];
    const uint32_t header_end = kSlotTagSize + 4u * static_cast<uint32_t>(row.header_fields);
    layouts[i] = SlotLayout{row.tag,
                            header_end + row.payload_room,
                            row.header_fields,
                            row.payload_room ? header_end : 0u,
                            row.payload_room,
                            row.length_offset,
                            at};
    at += layouts[i].capacity;
  }
  return layouts;
}

constexpr std::array<SlotLayout, kSlotCount> kLayouts = BuildLayouts();

// A changed size breaks the build here, but two swapped rows keep the same sum and pass.
static_assert(kLayouts[kSlotCount - 1].block_offset + kLayouts[kSlotCount - 1].capacity ==
                  kTemplateBlockSize,
              "the slots must fill the block exactly");

const uint8_t* block_base = nullptr;

}  // namespace

const SlotLayout& LayoutOf(SlotId id) { return kLayouts[static_cast<int>(id)]; }

void TemplateBlock::Use(const uint8_t* block) { block_base = block; }

const uint8_t* TemplateBlock::Base() { return block_base; }

const uint8_t* TemplateBlock::Slot(SlotId id) { return block_base + LayoutOf(id).block_offset; }

std::string TextInRoom(const uint8_t* text, uint32_t room) {
  const void* nul = std::memchr(text, 0, room);
  const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : room;
  return std::string(reinterpret_cast<const char*>(text), length);
}

uint32_t UsedPayloadLength(int32_t length_field, uint32_t room) {
  if (length_field <= 0) return 0;
  // The sign is ruled out above, so the cast keeps the value: with a room of 1024, a field of 1500
  // gives 1024 and 700 stays 700.
  return static_cast<uint32_t>(length_field) < room ? static_cast<uint32_t>(length_field) : room;
}

SlotCursor::SlotCursor(SlotId id) : id_(id), at_(TemplateBlock::Slot(id) + kSlotTagSize) {}

int32_t SlotCursor::NextInt() {
  const int32_t value = ReadInt32LE(at_);
  at_ += 4;
  return value;
}

float SlotCursor::NextFloat() {
  // The field holds the float's bit pattern, so the bits are copied as they are; NextIntAsFloat
  // converts the number instead.
  const uint32_t bits = static_cast<uint32_t>(NextInt());
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

float SlotCursor::NextIntAsFloat() { return static_cast<float>(NextInt()); }

void SlotCursor::Skip(int fields) { at_ += 4 * fields; }

std::string SlotCursor::Text(uint32_t room) {
  std::string text = TextInRoom(at_, room);
  at_ += room;
  return text;
}

// Works from the slot id and not from the cursor's place, so it gives the same area however many
// fields have been read.
SlotPayload SlotCursor::Payload() const {
  const SlotLayout& layout = LayoutOf(id_);
  if (layout.payload_room == 0) return SlotPayload{nullptr, 0};
  return SlotPayload{TemplateBlock::Slot(id_) + layout.payload_offset, layout.payload_room};
}

std::string SlotCursor::CountedText(int32_t length_field) const {
  const SlotPayload payload = Payload();
  return TextInRoom(payload.data, UsedPayloadLength(length_field, payload.room));
}
