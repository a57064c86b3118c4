// The two bitmap fonts, Font1 and Font2 (ZOMK_F3 with both grids and the
// Font1 picture, ZOMK_F4 with the Font2 picture): each picture is cut into
// the 61 glyphs of the codes 32 to 92, one texture and one sprite a glyph.
#pragma once

#include <cstdint>

#include "engine/object_list.h"

constexpr int kGlyphCount = 61;

struct Glyph {
  Handle texture = 0;  // the grid cell, 0 if none
  Handle sprite = 0;   // 0 if none
};

struct GlyphSet {
  Glyph glyphs[kGlyphCount];
};

// One font's settings; Font2's grid and blend live in ZOMK_F3 beside
// Font1's.
struct FontSettings {
  int32_t picture_length = 0;
  int32_t blend_src = 0;
  int32_t blend_dst = 0;
  int32_t pass_select = 0;
  int32_t glyph_width = 0;
  int32_t glyph_height = 0;
  int32_t columns = 0;
  int32_t rows = 0;
};

extern FontSettings font1_settings;
extern FontSettings font2_settings;
extern GlyphSet font1;
extern GlyphSet font2;

// The glyph set and settings a `font` field names: 0 is Font1, any other
// value Font2.
const GlyphSet& FontGlyphs(int32_t font);
const FontSettings& FontOf(int32_t font);

// Reads ZOMK_F3 and ZOMK_F4 and builds each font whose picture length is
// above 0, Font1 first; their glyph sprites go to the stacking list's
// "Font1" and "Font2".
void LoadFonts();

// Cuts the picture into glyphs: cell k of the grid (row by row) is glyph k;
// edge cells are clipped to the picture, cells past the 61st are ignored.
// The glyph sprites then move, in index order, to the end of the sprite
// list and take the blend factors.
GlyphSet BuildGlyphSet(const void* picture, int length, int glyph_width, int glyph_height, int columns, int rows,
                       int blend_src, int blend_dst);

// The upper-cased code minus 32; the glyph when it is 0 to 60. Bytes are
// taken as 0 to 255; only a to z change case.
int GlyphIndex(char c);

// A grid cell, clipped to the picture.
struct GlyphCell {
  int x, y, width, height;
};
// Cell `n` (0..60) of a grid on a picture of picture_width x
// picture_height; false when the grid has no such cell or the clipped cell
// is empty.
bool GlyphCellOf(int n, int glyph_width, int glyph_height, int columns, int rows, int picture_width,
                 int picture_height, GlyphCell* cell);
