// Where the engine font's characters go: a text's lines (split at '\n')
// one line height apart, each character at the pen, the pen moving by the
// character's advance; characters below 32 other than '\n' take no room.
// Platform-free.
#pragma once

#include <string>
#include <vector>

#include "engine/text_records.h"

// The width of the widest line.
int TextWidth(const FontRecord& font, const std::string& text);

struct PlacedGlyph {
  const FontGlyph* glyph;
  int x, y;  // the cell's top-left corner, from the text's origin
};

// Every character's glyph and place. `format`: 0 lines start at the
// origin, 1 centred on it, 2 ending at it (DT_LEFT, DT_CENTER, DT_RIGHT).
std::vector<PlacedGlyph> PlaceText(const FontRecord& font, const std::string& text, unsigned format);
