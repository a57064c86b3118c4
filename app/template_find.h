// Finding a template block inside a file (an executable or a raw block).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// True when all 38 tags stand at their places in the block starting at `block`.
bool HasAllSlotTags(const uint8_t* block);

// The offset of the first place in `bytes` where a whole template block
// stands, checked by all 38 tags at their positions; nothing when none does.
std::optional<size_t> FindTemplateBlock(const uint8_t* bytes, size_t size);
