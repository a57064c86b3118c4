/*
 * Cuts two font pictures into textures and sprites and tells which glyph a character has.
 * LoadFonts reads the settings of both fonts first, then BuildFont hands each picture to
 * BuildGlyphSet, which asks GlyphCellOf for the cells. Text code maps a character with GlyphIndex
 * and takes the sprite from FontGlyphs, so LoadFonts has to run before letters copy their sprite
 * handles.
 */
#include "effects/text/fonts.h"

#include "app/stacking_list.h"
#include "app/template_slots.h"
#include "engine/textures_sprites.h"

FontSettings font1_settings;
FontSettings font2_settings;
GlyphSet font1;
GlyphSet font2;

namespace {

// Builds a font from the picture in its slot's payload, and lets the
// stacking list raise its glyphs.
void BuildFont(const FontSettings& s, SlotId picture_slot, GlyphSet& set, int stacking_element) {
  if (s.picture_length <= 0) return;
  const SlotPayload payload = SlotCursor(picture_slot).Payload();
  const uint32_t length = UsedPayloadLength(s.picture_length, payload.room);
  set = BuildGlyphSet(payload.data, static_cast<int>(length), s.glyph_width, s.glyph_height, s.columns, s.rows,
                      s.blend_src, s.blend_dst);
  for (const Glyph& glyph : set.glyphs) AddElementSprite(stacking_element, glyph.sprite);
}

}  // namespace

const GlyphSet& FontGlyphs(int32_t font) { return font == 0 ? font1 : font2; }

const FontSettings& FontOf(int32_t font) { return font == 0 ? font1_settings : font2_settings; }

// 'a' is 97, becomes 65 and gives 33, the same as 'A'. Results run from -32 to 223, so a caller
// must check the range before indexing a GlyphSet.
int GlyphIndex(char c) {
  int code = static_cast<unsigned char>(c);
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  return code - 32;
}

bool GlyphCellOf(int n, int glyph_width, int glyph_height, int columns, int rows, int picture_width,
                 int picture_height, GlyphCell* cell) {
  if (n < 0 || n >= kGlyphCount || columns <= 0 || rows <= 0) return false;
  if (n >= static_cast<int64_t>(columns) * rows) return false;
  // Cell 23 of a grid with 10 columns of 32 x 25 pixels is column 3, row 2: x 96, y 50. The
  // products are 64-bit so that large glyph sizes cannot overflow.
  const int64_t x = static_cast<int64_t>(n % columns) * glyph_width;
  const int64_t y = static_cast<int64_t>(n / columns) * glyph_height;
  int64_t w = glyph_width, h = glyph_height;
  if (x + w > picture_width) w = picture_width - x;
  if (y + h > picture_height) h = picture_height - y;
  // A cell that starts at or past the right or bottom edge has been clipped to 0 or less and is
  // rejected here.
  if (w <= 0 || h <= 0 || x < 0 || y < 0) return false;
  *cell = GlyphCell{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
  return true;
}

GlyphSet BuildGlyphSet(const void* picture, int length, int glyph_width, int glyph_height, int columns, int rows,
                       int blend_src, int blend_dst) {
  GlyphSet set;
  const Handle texture = LoadTextureFromMemory(picture, length, 1);
  const int width = TextureWidth(texture), height = TextureHeight(texture);
  for (int n = 0; n < kGlyphCount; ++n) {
    GlyphCell cell;
    // A skipped cell keeps handles 0 at its own index, so later glyphs do not shift.
    if (!GlyphCellOf(n, glyph_width, glyph_height, columns, rows, width, height, &cell)) continue;
    set.glyphs[n].texture = CopyTextureRect(texture, cell.x, cell.y, cell.width, cell.height);
    set.glyphs[n].sprite = CreateSprite(set.glyphs[n].texture);
  }
  for (const Glyph& glyph : set.glyphs) {
    SetDrawOrder(glyph.sprite, 1);
    SetSpriteBlend(glyph.sprite, blend_src, blend_dst);
  }
  return set;
}

void LoadFonts() {
  SlotCursor f3(SlotId::ZOMK_F3);
  font1_settings.picture_length = f3.NextInt();
  font1_settings.blend_src = f3.NextInt();
  font1_settings.blend_dst = f3.NextInt();
  font1_settings.pass_select = f3.NextInt();
  // Font2's blend values sit between Font1's pass and the two grids, so the reads must keep this
  // order.
  font2_settings.blend_src = f3.NextInt();
  font2_settings.blend_dst = f3.NextInt();
  font2_settings.pass_select = f3.NextInt();
  for (FontSettings* s : {&font1_settings, &font2_settings}) {
    s->glyph_width = f3.NextInt();
    s->glyph_height = f3.NextInt();
    s->columns = f3.NextInt();
    s->rows = f3.NextInt();
  }
  SlotCursor f4(SlotId::ZOMK_F4);
  font2_settings.picture_length = f4.NextInt();

  BuildFont(font1_settings, SlotId::ZOMK_F3, font1, kStackFont1);
  BuildFont(font2_settings, SlotId::ZOMK_F4, font2, kStackFont2);
}
