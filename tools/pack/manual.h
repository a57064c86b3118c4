// The tool's manual of the slots, written from the schema's meanings: the
// text `marquee-pack fields` prints and the slot section of MANIFEST.md.
#pragma once

#include <filesystem>
#include <string>

#include "tools/pack/result.h"
#include "tools/pack/schema.h"

// A slot's fields, one a block: name, offset, kind and meaning, wrapped to
// a terminal's width.
std::string FieldsText(const SlotSchema& slot);

// The slot section of MANIFEST.md: every slot with a table of its fields.
std::string ManualSlotsMarkdown();

// The lines between which MANIFEST.md holds that section.
extern const char kManualBegin[];
extern const char kManualEnd[];

// Rewrites the section between the markers of `manual` (MANIFEST.md) from
// the schema; fails when the file lacks the markers.
Result<std::string> WriteManual(const std::filesystem::path& manual);
