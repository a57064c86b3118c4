/*
 * Turns a template block into JSON by walking the slots and, in each, the fields its schema lists.
 * The field's kind decides how its bytes are read and shown, with payloads summarised by
 * PayloadJson instead of copied out. The block is only read, and the JSON keeps the order of the
 * slots and fields.
 */
#include "tools/pack/dump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/template_slots.h"
#include "tools/pack/field_values.h"
#include "tools/pack/schema.h"

using nlohmann::ordered_json;

namespace {

std::string HexBytes(const uint8_t* bytes, size_t size) {
  std::string out;
  char two[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

// JSON has no NaN or infinity, so these become strings. A NaN also shows its bits, since many
// different words are NaN and the name alone would lose which.
ordered_json FloatJson(uint32_t bits) {
  const float value = FloatOfBits(bits);
  if (std::isnan(value)) {
    char text[32];
    std::snprintf(text, sizeof text, "nan(0x%08x)", bits);
    return text;
  }
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Via the shortest decimal, so that 0.1f shows as 0.1.
  const std::string text = ShortestFloat(value);
  double shown = 0;
  // Parsed as a double, the short text prints back unchanged; widening the float directly would
  // give 0.10000000149011612 for 0.1f.
  std::from_chars(text.data(), text.data() + text.size(), shown);
  return shown;
}

ordered_json PayloadJson(const uint8_t* slot_start, const SlotSchema& slot, const SlotField& field) {
  const uint8_t* area = slot_start + field.offset;
  const uint32_t used = UsedLength(slot_start, slot, field);
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a64(area, used)));
  ordered_json out;
  out["used_bytes"] = used;
  out["room"] = field.room;
  // Bytes the area holds up to its last non-zero one; more than used_bytes
  // when data lies past the length field.
  out["stored_bytes"] = StoredLength(area, field.room);
  // An empty payload gets no format, first bytes or hash, so a missing key here means that no
  // bytes are in use.
  if (used > 0) {
    if (const std::string format = GuessExtension(area, used); format != "bin") out["looks_like"] = format;
    // At most 16 bytes, shown as up to 32 hex digits; the hash covers the whole used length.
    out["first_bytes"] = HexBytes(area, used < 16 ? used : 16);
    out["fnv1a64"] = hash;
  }
  // The text ends where TextInRoom ends it within the used bytes, which may be before used_bytes.
  if (field.textual) out["text"] = Latin1ToUtf8(area, TextInRoom(area, used).size());
  return out;
}

ordered_json SlotJson(const uint8_t* slot_start, const SlotSchema& slot) {
  ordered_json out = ordered_json::object();
  for (const SlotField& field : slot.fields) {
    switch (field.kind) {
      case FieldKind::kInt:
        // A single number stands alone and a longer field becomes an array, with entries 4 bytes
        // apart: the third is read at offset + 8.
        if (field.count == 1) {
          out[field.name] = ReadInt32LE(slot_start + field.offset);
        } else {
          ordered_json entries = ordered_json::array();
          for (int i = 0; i < field.count; ++i)
            entries.push_back(ReadInt32LE(slot_start + field.offset + 4 * i));
          out[field.name] = entries;
        }
        break;
      case FieldKind::kFloat:
        out[field.name] = FloatJson(WordAt(slot_start, field.offset));
        break;
      case FieldKind::kText: {
        const std::string text = TextInRoom(slot_start + field.offset, field.room);
        out[field.name] = Latin1ToUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        break;
      }
      case FieldKind::kPayload:
        out[field.name] = PayloadJson(slot_start, slot, field);
        break;
    }
  }
  return out;
}

}  // namespace

ordered_json DumpBlock(const uint8_t* block) {
  ordered_json slots = ordered_json::object();
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotSchema& slot = SchemaOf(SlotAt(i));
    // The tag names the slot in the JSON, while the id finds its place through LayoutOf, so the
    // loop's index is never taken as a position in the block.
    slots[slot.tag] = SlotJson(block + LayoutOf(slot.id).block_offset, slot);
  }
  return slots;
}
