// Template blocks for the readers' tests: one in memory with every tag in
// place and every field 0 until a test puts a value, or one the authoring
// tool builds from manifest text.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/template_slots.h"

struct TestBlock {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kTemplateBlockSize, 0);

  TestBlock() {
    for (int i = 0; i < kSlotCount; ++i) {
      const SlotLayout& layout = LayoutOf(SlotAt(i));
      std::memcpy(bytes.data() + layout.block_offset, layout.tag, kSlotTagSize);
    }
  }

  // The block marquee-pack's library builds from `manifest` (TOML text);
  // fails the test when the manifest is refused.
  static TestBlock FromManifest(const std::string& manifest);

  // A little-endian integer at `offset` from the slot's tag.
  void PutInt(SlotId id, uint32_t offset, int32_t value) {
    uint8_t* p = bytes.data() + LayoutOf(id).block_offset + offset;
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
  }

  // A little-endian float at `offset` from the slot's tag.
  void PutFloat(SlotId id, uint32_t offset, float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    PutInt(id, offset, bits);
  }

  // Bytes at `offset` from the slot's tag.
  void PutBytes(SlotId id, uint32_t offset, const std::vector<uint8_t>& data) {
    std::memcpy(bytes.data() + LayoutOf(id).block_offset + offset, data.data(), data.size());
  }

  void Use() { TemplateBlock::Use(bytes.data()); }
};

// The block the authoring tool builds from a manifest file (the shipped
// intro's, an example's); empty, and the test failed, when it is refused.
std::vector<uint8_t> BlockOfManifestFile(const std::filesystem::path& manifest);
