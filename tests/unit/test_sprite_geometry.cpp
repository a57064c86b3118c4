// Where sprite draws and the engine font's characters land: the quad of a
// draw, the screen projection, and the text layout.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/sprite_quads.h"
#include "engine/text_layout.h"

namespace {

// Where the device puts a projected point of a viewport at (vx, vy) of
// w x h pixels.
Vec2 OnScreen(Vec3 p, const Matrix4& projection, int vx, int vy, int w, int h) {
  const Vec3 clip = TransformCoord(p, projection);
  return Vec2{vx + (clip.x + 1) * w / 2, vy + (1 - clip.y) * h / 2};
}

TEST(SpriteQuads, ASpriteCoordinateLandsHalfAPixelUpAndLeftSoTexelsMeetPixelCentres) {
  for (const auto& [vx, vy, w, h] : {std::array<int, 4>{0, 0, 256, 256}, {16, 8, 128, 64}}) {
    const Matrix4 p = SpriteProjection(vx, vy, w, h, 0.0f, 1.0f);
    for (const Vec2 at : {Vec2{10, 10}, Vec2{20.25f, 30.5f}}) {
      const Vec2 screen = OnScreen(Vec3{at.x, at.y, 0}, p, vx, vy, w, h);
      EXPECT_NEAR(screen.x, at.x - 0.5f, 1e-4f) << vx;
      EXPECT_NEAR(screen.y, at.y - 0.5f, 1e-4f) << vx;
    }
  }
  // Depth: the transform's z lands between the viewport's depths.
  const Matrix4 p = SpriteProjection(0, 0, 100, 100, 0.25f, 0.75f);
  EXPECT_NEAR(TransformCoord(Vec3{0, 0, 0.25f}, p).z, 0.0f, 1e-6f);
  EXPECT_NEAR(TransformCoord(Vec3{0, 0, 0.75f}, p).z, 1.0f, 1e-6f);
}

TEST(SpriteQuads, TheSourceRectangleWithItsCentreAtThePositionThroughTheTransform) {
  SpriteVertex c[4];
  // A 64 x 32 texture, its 16 x 8 rectangle at (8, 4), centre (8, 4),
  // drawn at (100, 50) and turned a quarter round the origin.
  const PixelRect source{8, 4, 24, 12};
  const Vec2 quarter_at{0, 0};
  const Matrix4 turn = Transformation2D(nullptr, 0, nullptr, &quarter_at, 3.14159265f / 2, nullptr);
  SpriteCorners(IdentityMatrix(), 64, 32, &source, Vec3{8, 4, 0}, Vec3{100, 50, 0}, 0x80FFFFFF, c);
  const float expected[4][4] = {{92, 46, 8.0f / 64, 4.0f / 32},
                                {108, 46, 24.0f / 64, 4.0f / 32},
                                {108, 54, 24.0f / 64, 12.0f / 32},
                                {92, 54, 8.0f / 64, 12.0f / 32}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(c[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(c[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(c[i].u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(c[i].v, expected[i][3]) << i;
    EXPECT_EQ(c[i].colour, 0x80FFFFFFu);
  }
  SpriteCorners(turn, 64, 32, nullptr, Vec3{0, 0, 0}, Vec3{0, 0, 0}, 0, c);
  EXPECT_NEAR(c[1].x, 0, 1e-4f) << "(64, 0) turned a quarter lands at (0, 64)";
  EXPECT_NEAR(c[1].y, 64, 1e-4f);
  EXPECT_EQ(c[2].u, 1.0f) << "the whole texture";
  EXPECT_EQ(c[2].v, 1.0f);
}

// A draw's transform without a turn skips the matrix product; it must be
// the product's bits exactly (signs of zeros too), in every build: a
// sprite lands where it always did. Turns, centres, infinities and NaN
// take the product itself.
TEST(SpriteQuads, ATransformWithoutATurnHasTheProductsBitsExactly) {
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f,   -0.0f, 1.0f,    -2.5f,   0.37f, 1234.567f, -1e-40f, 1e-40f,
                          3e38f, -3e38f, 1e-30f, -960.5f, inf,   -inf,      std::numeric_limits<float>::quiet_NaN()};
  const Vec2 centre{3.0f, -4.0f};
  int cases = 0;
  for (const float angle : {0.0f, -0.0f, 0.7f})
    for (const bool centred : {false, true})
      for (const float a : values)
        for (const float b : values) {
          const Vec2 v{a, b}, w{b, -a};
          for (const Vec2* scaling : {&v, &w, static_cast<const Vec2*>(nullptr)})
            for (const Vec2* translation : {&w, &v, static_cast<const Vec2*>(nullptr)}) {
              const Vec2* at = centred ? &centre : nullptr;
              const Matrix4 quick = Transformation2D(at, angle, scaling, at, angle, translation);
              const Matrix4 product = Transformation2DProduct(at, angle, scaling, at, angle, translation);
              ++cases;
              if (std::memcmp(&quick, &product, sizeof quick) != 0)
                ADD_FAILURE() << "angle " << angle << " centred " << centred << " values " << a << ", " << b;
            }
        }
  EXPECT_EQ(cases, 3 * 2 * 15 * 15 * 9);
}

// A font whose character c is c - 60 pixels wide, drawn 1 pixel left of
// the pen ('A' 5, 'B' 6, ...), with a line height of 16.
FontRecord TestFont() {
  FontRecord font;
  font.line_height = 16;
  for (int c = 32; c < 256; ++c) {
    font.glyphs[c].advance = static_cast<int16_t>(c - 60);
    font.glyphs[c].left = -1;
    font.glyphs[c].x = static_cast<int16_t>(c);
  }
  return font;
}

TEST(TextLayout, CharactersFollowThePenLinesBreakAtNewlinesAndControlCodesTakeNoRoom) {
  const FontRecord font = TestFont();
  EXPECT_EQ(TextWidth(font, "AB"), 11);
  EXPECT_EQ(TextWidth(font, "AB\nBBB\tA"), 23) << "the widest line; the tab takes no room";
  EXPECT_EQ(TextWidth(font, ""), 0);
  const std::vector<PlacedGlyph> placed = PlaceText(font, "AB\nB", 0);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].glyph, &font.glyphs['A']);
  EXPECT_EQ(std::vector<int>({placed[0].x, placed[0].y, placed[1].x, placed[1].y, placed[2].x, placed[2].y}),
            std::vector<int>({-1, 0, 4, 0, -1, 16}));
}

TEST(TextLayout, CentredAndRightAlignedLinesAroundTheOrigin) {
  const FontRecord font = TestFont();
  const std::vector<PlacedGlyph> right = PlaceText(font, "AB\nB", 2);  // DT_RIGHT
  ASSERT_EQ(right.size(), 3u);
  EXPECT_EQ(right[0].x, -12) << "the line of 11 ends at 0";
  EXPECT_EQ(right[2].x, -7);
  const std::vector<PlacedGlyph> centred = PlaceText(font, "AB", 1);  // DT_CENTER
  EXPECT_EQ(centred[0].x, -6);
}

}  // namespace
