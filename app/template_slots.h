// The template block: 38 fixed slots that carry every setting and every
// piece of content of an intro inside the executable.
//
// Each slot is an 8-byte tag (seven characters and a NUL), a header of
// 32-bit little-endian fields and a payload area of fixed room, stored back
// to back. The player knows every slot by its position and only reads; the
// authoring tool finds slots by their tags and patches them in place.
//
// This header is platform-free: the player, the capture tool, the authoring
// tool and the native tests all share it.
#pragma once

#include <cstdint>
#include <string>

enum class SlotId : int {
  ZOMK_ST, ZO_STTM, ZOMK_S1, ZOMK_S2, ZOMK_L0, ZO_SIGN, ZOMK_AN, ZOANIM2,
  ZO_ANMP, ZOMK_G1, ZOMK_G2, ZOMK_G3, ZOMK_G4, ZOMK_G5, ZOMK_OV, ZOMK_MU,
  ZOMK_SH, ZOMK_F3, ZOMK_F4, ZOMK_TX, ZOMK_BG, ZOMK_3D, ZOMK_VS, ZOMK_V1,
  ZOMK_V2, ZOMK_V3, ZOMK_3T, ZOMK_BO, ZOMK_SL, ZOMK_PG, ZOMK_TR, ZOMK_TB,
  ZOMK_RZ, ZOMK_R1, ZOMK_R2, ZOMK_R3, ZOMK_EX, ZOMK_ND,
};

constexpr int kSlotCount = 38;
constexpr uint32_t kTemplateBlockSize = 6195352;
constexpr uint32_t kSlotTagSize = 8;

// Where a slot lies and how it is divided. `payload_offset` and
// `length_offset` count from the first byte of the tag; 0 means none.
struct SlotLayout {
  const char* tag;
  uint32_t capacity;
  int header_fields;
  uint32_t payload_offset;
  uint32_t payload_room;
  uint32_t length_offset;
  uint32_t block_offset;  // distance of the tag from the block's first byte
};

const SlotLayout& LayoutOf(SlotId id);
inline SlotId SlotAt(int index) { return static_cast<SlotId>(index); }

// The block the program reads. The player points it at the block embedded
// in its own image; the capture tool at a block loaded from a file.
namespace TemplateBlock {
void Use(const uint8_t* block);
const uint8_t* Base();
// Read-only pointer to the slot's tag.
const uint8_t* Slot(SlotId id);
}  // namespace TemplateBlock

// Little-endian 32-bit word at `p`, whatever the host's byte order.
inline int32_t ReadInt32LE(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A text of at most `room` bytes that ends at its first NUL, or at the room's
// end when it has none.
std::string TextInRoom(const uint8_t* text, uint32_t room);

// The number of payload bytes a length field stands for: 0 when the field is
// 0 or less (the element stays off), never more than the payload room.
uint32_t UsedPayloadLength(int32_t length_field, uint32_t room);

struct SlotPayload {
  const uint8_t* data;
  uint32_t room;
};

// Walks one slot's header fields in order, starting at the first field.
class SlotCursor {
 public:
  explicit SlotCursor(SlotId id);

  int32_t NextInt();
  float NextFloat();
  float NextIntAsFloat();
  void Skip(int fields);
  // The NUL-terminated text at the cursor, at most `room` bytes; the cursor
  // moves on past the whole room.
  std::string Text(uint32_t room);
  // The slot's payload area with its room (data is null for a slot without).
  SlotPayload Payload() const;
  // A counted text in the payload: up to `length_field` bytes (clamped to
  // the room) or the first NUL, whichever comes first.
  std::string CountedText(int32_t length_field) const;

 private:
  SlotId id_;
  const uint8_t* at_;
};
