// Field names, places, kinds and meanings of every template slot, on top of
// the slot layout the player reads (app/template_slots.h). The authoring
// tool reads and writes slots by these names; its manual (MANIFEST.md,
// manual.h) and `marquee-pack fields` are written from the meanings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/template_slots.h"

enum class FieldKind {
  kInt,      // 32-bit signed integer; `count` > 1 makes an array of adjacent words
  kFloat,    // IEEE single stored as its raw bits
  kText,     // free text in a fixed room, read up to its first NUL
  kPayload,  // bytes in the slot's payload area, counted by a length field
};

struct SlotField {
  const char* name;
  uint32_t offset;  // from the first byte of the slot's tag
  FieldKind kind;
  int count = 1;                       // kInt: number of entries
  uint32_t room = 0;                   // kText and kPayload: bytes
  const char* length_field = nullptr;  // kPayload: the int field that counts it
  bool textual = false;                // kPayload: a counted text (may be given inline)
  bool needs_nul = true;               // kText: the room must hold the text's NUL
  bool picture = false;                // kPayload: a picture the player's loader reads
  std::string meaning;                 // what the player does with its values
};

// Bytes a field covers in the slot.
uint32_t FieldSize(const SlotField& field);

struct SlotSchema {
  SlotId id;
  const char* tag;
  std::vector<SlotField> fields;  // in offset order, covering the slot after its tag
  std::string about;              // what the slot holds, a line
};

const SlotSchema& SchemaOf(SlotId id);
std::optional<SlotId> SlotByTag(std::string_view tag);
const SlotField* FindField(const SlotSchema& slot, std::string_view name);
// The payload field that a length field counts, if any.
const SlotField* PayloadCountedBy(const SlotSchema& slot, std::string_view length_field);
