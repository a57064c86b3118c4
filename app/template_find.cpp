/*
 * Searches a byte buffer for the template block. memchr jumps to each byte that could begin the
 * first tag, and only where that whole tag matches does HasAllSlotTags compare the rest.
 */
#include "app/template_find.h"

#include <cstring>

#include "app/template_slots.h"

bool HasAllSlotTags(const uint8_t* block) {
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotLayout& layout = LayoutOf(SlotAt(i));
    if (std::memcmp(block + layout.block_offset, layout.tag, kSlotTagSize) != 0) return false;
  }
  return true;
}

std::optional<size_t> FindTemplateBlock(const uint8_t* bytes, size_t size) {
  if (size < kTemplateBlockSize) return std::nullopt;
  const char* first_tag = LayoutOf(SlotId::ZOMK_ST).tag;
  // The size check above keeps this subtraction from wrapping.
  const size_t last_start = size - kTemplateBlockSize;
  for (size_t at = 0; at <= last_start; ++at) {
    const void* hit = std::memchr(bytes + at, first_tag[0], last_start - at + 1);
    if (!hit) break;
    at = static_cast<size_t>(static_cast<const uint8_t*>(hit) - bytes);
    if (std::memcmp(bytes + at, first_tag, kSlotTagSize) == 0 && HasAllSlotTags(bytes + at)) return at;
  }
  return std::nullopt;
}
