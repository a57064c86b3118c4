// The engine font's glyphs drawn by GDI into one texture: each character
// 32..255 of the font in a cell of its own (a pixel apart), white, its
// coverage as alpha, as the platform's font object holds them. Private to
// the engine.
#pragma once

#include <windows.h>

#include "engine/text_records.h"

// Fills `font` (texture, line height, glyphs) from the GDI font of this
// description; false when the font or the texture cannot be made.
bool MakeFontAtlas(const LOGFONTA& description, FontRecord& font);
