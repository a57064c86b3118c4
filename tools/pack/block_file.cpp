/*
 * Finds where the template block starts in a file's bytes, or throws with the reason. The leading
 * tag decides which of two paths is taken, and a file on the raw path never falls back to the
 * search.
 */
#include "tools/pack/block_file.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "app/template_find.h"
#include "app/template_slots.h"
#include "tools/pack/pe_image.h"
#include "tools/pack/result.h"

namespace {

std::string Hex(size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%zx", value);
  return text;
}

}  // namespace

BlockPlace LocateBlock(const std::vector<uint8_t>& file, const std::string& name) {
  const std::string block_size = std::to_string(kTemplateBlockSize);
  const char* first_tag = LayoutOf(SlotId::ZOMK_ST).tag;
  // The size is tested first, so that a file shorter than a tag isn't read past its end.
  if (file.size() >= kSlotTagSize && std::memcmp(file.data(), first_tag, kSlotTagSize) == 0) {
    if (file.size() != kTemplateBlockSize)
      throw PackError(name + ": a raw template block must be " + block_size + " bytes, this file has " +
                      std::to_string(file.size()));
    // Reads tags throughout the block, so it relies on the exact size check above.
    if (!HasAllSlotTags(file.data()))
      throw PackError(name + ": starts like a raw template block but not all 38 slot tags are in place");
    return BlockPlace{0, true};
  }
  const std::optional<size_t> at = FindTemplateBlock(file.data(), file.size());
  if (!at)
    throw PackError(name + ": no template block found (no place where all 38 slot tags stand in order)");
  // The second search starts one byte further on, and its result counts from there: with after =
  // 0x401, a hit at 0x1FF is reported as 0x600.
  const size_t after = *at + 1;
  if (const std::optional<size_t> again = FindTemplateBlock(file.data() + after, file.size() - after))
    throw PackError(name + ": holds two template blocks, at " + Hex(*at) + " and " + Hex(after + *again) +
                    "; refusing to guess which one to use");
  if (const std::string problem = PeImageProblem(file, *at, kTemplateBlockSize); !problem.empty())
    throw PackError(name + ": " + problem);
  return BlockPlace{*at, false};
}
