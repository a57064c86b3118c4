// Cutting a font picture into glyphs, the character-to-glyph rule, and the
// letter batch's passes, over the engine stand-in.
#include <gtest/gtest.h>

#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "engine/textures_sprites.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/pictures.h"

namespace {

// The two trailing 2s are the source and destination blend factors, which the tests read back from
// the glyph sprites. The encoded picture is a local string, so its bytes are gone once this
// returns.
GlyphSet Cut(int picture_w, int picture_h, int cell_w, int cell_h, int columns, int rows) {
  const std::string picture = TestPicture(picture_w, picture_h);
  return BuildGlyphSet(picture.data(), static_cast<int>(picture.size()), cell_w, cell_h, columns, rows, 2, 2);
}

// A sprite handle of 0 marks an empty glyph, so this counts the cells that really became sprites.
int Made(const GlyphSet& set) {
  int n = 0;
  for (const Glyph& glyph : set.glyphs) n += glyph.sprite != 0;
  return n;
}

TEST(Fonts, GridCellsBecomeGlyphsClippedToThePicture) {
  ResetBlankEngine();
  // 300 pixels wide, 32-pixel cells, 10 columns: the last column is 12 wide.
  const GlyphSet set = Cut(300, 192, 32, 32, 10, 6);
  EXPECT_EQ(Made(set), 60) << "a 10 x 6 grid leaves glyph 60 (backslash) empty";
  EXPECT_EQ(set.glyphs[60].sprite, 0u);
  // Column 8 spans pixels 256 to 287 and fits whole. Column 9 starts at 288, and 300 - 288 leaves
  // 12 pixels.
  EXPECT_EQ(TextureWidth(set.glyphs[8].texture), 32);
  EXPECT_EQ(TextureWidth(set.glyphs[9].texture), 12);
  EXPECT_EQ(BlankTextureOf(set.glyphs[9].texture)->from_x, 288);
  EXPECT_EQ(BlankTextureOf(set.glyphs[33].texture)->from_y, 96);  // 'A': row 3, column 3
  EXPECT_EQ(BlankSpriteOf(set.glyphs[0].sprite)->src_blend, 2);

  // A 10 x 7 grid: cells 61 to 69 are ignored; cells outside the picture
  // (rows 6 and below of a 192-pixel picture) stay empty.
  ResetBlankEngine();
  // Seven rows of 32 fill the 224 pixels exactly, so all 70 cells lie inside the picture and only
  // the limit of 61 glyphs stops the cutting.
  const GlyphSet tall = Cut(320, 224, 32, 32, 10, 7);
  EXPECT_EQ(Made(tall), 61);
  EXPECT_EQ(blank_engine.textures.size(), 1u + 61u) << "no texture for cells past the 61st";
  ResetBlankEngine();
  // Row 6 would start at pixel 192, just past the bottom edge, so glyph 60 stays empty and 60
  // remain.
  EXPECT_EQ(Made(Cut(320, 192, 32, 32, 10, 7)), 60);
}

TEST(Fonts, BadGridsGiveEmptyGlyphsAtOnce) {
  struct Case {
    const char* name;
    int cell_w, cell_h, columns, rows;
    int made;
  };
  // In the largest grid, columns times rows does not fit an int, and walking every cell would not
  // finish in useful time. With cells of 100000 pixels only cell 0 starts inside the picture, and
  // it is clipped to it.
  const Case cases[] = {
      {"no columns", 32, 32, 0, 6, 0},
      {"negative rows", 32, 32, 10, -1, 0},
      {"zero-width cells", 0, 32, 10, 6, 0},
      {"the largest grid, cut at the 61st cell", 1, 1, 2147483647, 2147483647, 61},
      {"cells far past the picture", 100000, 100000, 10, 6, 1},
  };
  for (const Case& c : cases) {
    ResetBlankEngine();
    EXPECT_EQ(Made(Cut(320, 192, c.cell_w, c.cell_h, c.columns, c.rows)), c.made) << c.name;
  }
  ResetBlankEngine();
  // Bytes that do not decode as a picture must give a set of empty glyphs, not a failure.
  EXPECT_EQ(Made(BuildGlyphSet("not a picture", 13, 32, 32, 10, 6, 5, 6)), 0);
}

TEST(Fonts, GlyphSpritesGoAboveEverySpriteMadeBeforeInIndexOrder) {
  ResetBlankEngine();
  const std::string picture = TestPicture(8, 8);
  const Handle earlier = LoadSpriteFromMemory(picture.data(), static_cast<int>(picture.size()));
  const GlyphSet set = Cut(320, 192, 32, 32, 10, 6);
  // The earlier sprite, then glyphs 0 to 59 (a 10 x 6 grid), each with the
  // font's blend factors.
  std::vector<Handle> order = {earlier};
  for (int n = 0; n < 60; ++n) {
    order.push_back(set.glyphs[n].sprite);
    EXPECT_EQ(BlankSpriteOf(set.glyphs[n].sprite)->src_blend, 2) << n;
    EXPECT_EQ(BlankSpriteOf(set.glyphs[n].sprite)->dst_blend, 2) << n;
  }
  EXPECT_EQ(blank_engine.sprite_order, order);
}

// The result is not limited to the 61 glyphs: '{' gives 91 and a newline gives -22, so a caller
// must check the range before indexing a set.
TEST(Fonts, GlyphIndexIsTheUpperCasedCodeMinus32) {
  EXPECT_EQ(GlyphIndex('a'), 33);
  EXPECT_EQ(GlyphIndex('A'), 33);
  EXPECT_EQ(GlyphIndex(' '), 0);
  EXPECT_EQ(GlyphIndex('\\'), 60);
  EXPECT_EQ(GlyphIndex('z'), 58);
  EXPECT_EQ(GlyphIndex('{'), 91);
  EXPECT_EQ(GlyphIndex('\n'), -22);
  EXPECT_EQ(GlyphIndex(static_cast<char>(0xE4)), 0xE4 - 32) << "bytes above 127 stay above every glyph";
}

TEST(LetterBatch, EachEntryIsDrawnInItsPassesWithItsOwnTransform) {
  ResetBlankEngine();
  const std::string picture = TestPicture(8, 8);
  const Handle a = LoadSpriteFromMemory(picture.data(), static_cast<int>(picture.size()));
  ClearLetterBatch();
  // A select of 1 draws in both passes and 2 in the early one only; 0 and the out-of-range -5 draw
  // in the late one only.
  const int selects[] = {0, 1, 2, -5};
  int n = 0;
  for (int select : selects) {
    BatchEntry entry;
    entry.sprite = a;
    entry.x = n;
    entry.scale_x_percent = 50 + n;
    entry.angle_deg = 10.0f * n;
    entry.alpha = 99.5f;
    entry.pass_select = select;
    // The counter goes up here, in the last use, so every field of an entry is derived from the
    // same n.
    entry.frame_offset = n++;
    AddBatchEntry(entry);
  }
  DrawLetterBatch(DrawPass::Early);
  ASSERT_EQ(blank_engine.draws.size(), 2u);
  EXPECT_EQ(blank_engine.draws[0].x, 1);
  EXPECT_EQ(blank_engine.draws[1].x, 2);
  EXPECT_FLOAT_EQ(blank_engine.draws[1].angle_deg, 20.0f);
  EXPECT_FLOAT_EQ(blank_engine.draws[1].scale_x_percent, 52.0f);
  EXPECT_EQ(blank_engine.draws[1].alpha, 100);
  EXPECT_EQ(blank_engine.draws[1].frame, 2);
  // Only the recorded draws are dropped. The batch keeps its entries after a pass, which is why
  // the late pass can still draw three of them.
  blank_engine.draws.clear();
  DrawLetterBatch(DrawPass::Late);
  ASSERT_EQ(blank_engine.draws.size(), 3u);
  EXPECT_EQ(blank_engine.draws[0].x, 0);
  EXPECT_EQ(blank_engine.draws[1].x, 1);
  EXPECT_EQ(blank_engine.draws[2].x, 3);
  ClearLetterBatch();
  EXPECT_TRUE(letter_batch.entries.empty());
}

}  // namespace
