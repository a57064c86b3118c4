/*
 * Turns the slot values read from a manifest into the bytes of a template block. The block starts
 * as zeros with each slot's tag in place, the given fields are written over it, and a default
 * raster effect is filled in last. The build functions pass a failed manifest read on as their own
 * error.
 */
#include "tools/pack/block_writer.h"

#include <algorithm>
#include <cstring>

#include "tools/pack/player_raster_effect.h"

// Writes byte by byte, so neither the host's byte order nor alignment matters: 0x11223344 is
// stored as 44 33 22 11.
void WriteInt32LE(uint8_t* at, uint32_t word) {
  at[0] = static_cast<uint8_t>(word);
  at[1] = static_cast<uint8_t>(word >> 8);
  at[2] = static_cast<uint8_t>(word >> 16);
  at[3] = static_cast<uint8_t>(word >> 24);
}

std::vector<uint8_t> EmptyBlock() {
  // Whatever a manifest leaves out stays zero.
  std::vector<uint8_t> block(kTemplateBlockSize, 0);
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotLayout& layout = LayoutOf(SlotAt(i));
    std::memcpy(block.data() + layout.block_offset, layout.tag, kSlotTagSize);
  }
  return block;
}

namespace {

bool SetsField(const SlotValues& slot, const char* name) {
  for (const FieldValue& value : slot.values) {
    if (std::strcmp(value.field->name, name) == 0) return true;
  }
  return false;
}

void WriteSlot(uint8_t* slot_start, const SlotValues& slot) {
  const SlotSchema& schema = SchemaOf(slot.id);
  for (const FieldValue& value : slot.values) {
    uint8_t* at = slot_start + value.field->offset;
    // Words are stored 4 bytes apart from the field's offset; byte values are copied to the same
    // offset.
    for (size_t i = 0; i < value.words.size(); ++i) WriteInt32LE(at + 4 * i, value.words[i]);
    if (!value.bytes.empty()) std::memcpy(at, value.bytes.data(), value.bytes.size());
    // The payload's length is filled in from its data only if the manifest doesn't set the length
    // field itself; a given length is kept as it is.
    if (value.field->kind == FieldKind::kPayload && !SetsField(slot, value.field->length_field)) {
      const SlotField* length = FindField(schema, value.field->length_field);
      WriteInt32LE(slot_start + length->offset, static_cast<uint32_t>(value.bytes.size()));
    }
  }
}

}  // namespace

std::vector<uint8_t> WriteBlock(const ManifestValues& slots) {
  std::vector<uint8_t> block = EmptyBlock();
  bool raster_effect_given = false;
  for (const SlotValues& slot : slots) {
    WriteSlot(block.data() + LayoutOf(slot.id).block_offset, slot);
    raster_effect_given = raster_effect_given || (slot.id == SlotId::ZOMK_ND && SetsField(slot, "source"));
  }
  // The raster effect is the player's own text, not the intro's: a block
  // gets it unless the manifest gives another.
  if (!raster_effect_given) {
    // The text goes right after the tag and is cut to the slot's payload room if longer. No
    // terminator is copied.
    const SlotLayout& end = LayoutOf(SlotId::ZOMK_ND);
    std::memcpy(block.data() + end.block_offset + kSlotTagSize, kPlayerRasterEffect,
                std::min<size_t>(std::strlen(kPlayerRasterEffect), end.payload_room));
  }
  return block;
}

Result<BuiltBlock> BuildBlock(const std::filesystem::path& manifest, const ManifestOptions& options) {
  Result<Manifest> read = ReadManifest(manifest, options);
  if (!read.ok()) return Result<BuiltBlock>::Fail(read.error);
  std::vector<uint8_t> block = WriteBlock(read.value->slots);
  return Result<BuiltBlock>::Ok(BuiltBlock{std::move(block), std::move(*read.value)});
}

Result<std::vector<uint8_t>> BuildBlockFromManifest(const std::filesystem::path& manifest,
                                                    const ManifestOptions& options) {
  Result<BuiltBlock> built = BuildBlock(manifest, options);
  if (!built.ok()) return Result<std::vector<uint8_t>>::Fail(built.error);
  // Keeps only the block and lets the manifest go.
  return Result<std::vector<uint8_t>>::Ok(std::move(built.value->block));
}
