/*
 * Converts between flat fuzz input and template blocks. Both directions walk the slots in the same
 * order and size each header with HeaderBytes, so the reader starts on records exactly where the
 * writer put the first one. Decoding starts from a zeroed, tagged block, so input that runs out
 * early just leaves the rest zero.
 */
#include "tests/fuzz/fuzz_block.h"

#include <algorithm>
#include <cstring>

#include "app/template_slots.h"

namespace {

// A payload record of this length fills its slot's whole room.
constexpr size_t kFillRoom = 0xFFFF;

// The header fields of a slot: from its tag's end to its payload (or its
// end).
uint32_t HeaderBytes(const SlotLayout& layout) {
  // A payload_offset of 0 marks a slot without a payload, whose header runs to its capacity.
  const uint32_t end = layout.payload_offset ? layout.payload_offset : layout.capacity;
  return end - kSlotTagSize;
}

}  // namespace

std::vector<uint8_t> EmptyTemplateBlock() {
  std::vector<uint8_t> block(kTemplateBlockSize, 0);
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotLayout& layout = LayoutOf(SlotAt(i));
    std::memcpy(block.data() + layout.block_offset, layout.tag, kSlotTagSize);
  }
  return block;
}

std::vector<uint8_t> BlockFromFuzzInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block = EmptyTemplateBlock();
  size_t at = 0;
  for (int i = 0; i < kSlotCount && at < size; ++i) {
    const SlotLayout& layout = LayoutOf(SlotAt(i));
    const size_t n = std::min<size_t>(HeaderBytes(layout), size - at);
    std::memcpy(block.data() + layout.block_offset + kSlotTagSize, data + at, n);
    at += n;
  }
  // One or two leftover bytes cannot form a record head and are ignored.
  while (at + 3 <= size) {
    const SlotLayout& layout = LayoutOf(SlotAt(data[at] % kSlotCount));
    const size_t length = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    uint8_t* payload = block.data() + layout.block_offset + layout.payload_offset;
    if (length == kFillRoom) {
      // The rest of the input, repeated up to the room's end: a text
      // without an end, a payload as long as its room.
      if (at < size)
        for (size_t i = 0; i < layout.payload_room; ++i) payload[i] = data[at + i % (size - at)];
      break;
    }
    // The position advances by the bytes copied, not the length claimed: a record of 100 bytes for
    // a room of 40 copies 40, and the other 60 are parsed as further records.
    const size_t n = std::min({length, size - at, static_cast<size_t>(layout.payload_room)});
    if (layout.payload_room) std::memcpy(payload, data + at, n);
    at += n;
  }
  return block;
}

std::vector<uint8_t> FuzzInputFromBlock(const uint8_t* block, size_t payload_bytes) {
  std::vector<uint8_t> input;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotLayout& layout = LayoutOf(SlotAt(i));
    const uint8_t* header = block + layout.block_offset + kSlotTagSize;
    input.insert(input.end(), header, header + HeaderBytes(layout));
  }
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotLayout& layout = LayoutOf(SlotAt(i));
    if (!layout.payload_room) continue;
    const uint8_t* payload = block + layout.block_offset + layout.payload_offset;
    // Capped at 0xFFFE, since 0xFFFF would be read back as the fill marker. Trailing zeros can go
    // because decoding starts from a zeroed block.
    size_t used = std::min<size_t>({payload_bytes, layout.payload_room, kFillRoom - 1});
    while (used > 0 && payload[used - 1] == 0) --used;
    if (used == 0) continue;
    input.push_back(static_cast<uint8_t>(i));
    input.push_back(static_cast<uint8_t>(used));
    input.push_back(static_cast<uint8_t>(used >> 8));
    input.insert(input.end(), payload, payload + used);
  }
  return input;
}
