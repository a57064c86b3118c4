// The capture tool's desktop picture: the frame laid at its place and the
// overlay's premultiplied picture composited over it, clipped to the
// desktop.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "tools/capture/desktop_view.h"

namespace {

uint32_t At(const DesktopPicture& desktop, int x, int y) {
  return desktop.pixels[static_cast<size_t>(y) * desktop.width + x];
}

TEST(DesktopView, APremultipliedPixelIsItsColourPlusWhatLiesBelowTimesWhatItsAlphaLeaves) {
  struct Case {
    uint32_t below;
    uint32_t above;  // premultiplied
    uint32_t seen;
  };
  const Case cases[] = {
      {0xFFFFFF, 0xFFFF0000, 0xFFFF0000},  // opaque
      {0xFFFFFF, 0x80800000, 0xFFFF7F7F},  // half red over white
      {0x000000, 0x80800000, 0xFF800000},  // ... over black
      {0xFFFFFF, 0x40004000, 0xFFBFFFBF},  // a quarter of green
      {0x336699, 0x00000000, 0xFF336699},  // fully transparent
  };
  for (const Case& c : cases) {
    DesktopPicture desktop = BlankDesktop(1, 1, c.below);
    ComposePremultiplied(desktop, &c.above, 1, 1, 0, 0);
    EXPECT_EQ(At(desktop, 0, 0), c.seen) << std::hex << c.above << " over " << c.below;
  }
}

// A 3 x 3 picture whose pixels count 1 to 9 (blue channel, opaque) laid
// at each place: what lies on the 2 x 2 desktop is the overlapping part.
TEST(DesktopView, PicturesAreClippedToTheDesktopOnEverySide) {
  std::vector<uint32_t> picture;
  for (uint32_t i = 1; i <= 9; ++i) picture.push_back(0xFF000000u | i);
  struct Case {
    int x, y;
    uint32_t seen[4];  // the desktop's pixels, 0 where the picture is not
  };
  const Case cases[] = {
      {-1, -1, {5, 6, 8, 9}},           {1, 1, {0, 0, 0, 1}},       {-2, 0, {3, 0, 6, 0}},
      {INT_MAX, INT_MIN, {0, 0, 0, 0}}, {INT_MIN, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    DesktopPicture composed = BlankDesktop(2, 2, 0);
    ComposePremultiplied(composed, picture.data(), 3, 3, c.x, c.y);
    DesktopPicture placed = BlankDesktop(2, 2, 0);
    PlaceOpaque(placed, reinterpret_cast<const uint8_t*>(picture.data()), 12, 3, 3, c.x, c.y);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(At(composed, i % 2, i / 2), 0xFF000000u | c.seen[i]) << c.x << "," << c.y << " pixel " << i;
      EXPECT_EQ(At(placed, i % 2, i / 2), 0xFF000000u | c.seen[i]) << c.x << "," << c.y << " pixel " << i;
    }
  }
}

TEST(DesktopView, AFrameIsLaidOpaqueRowByRowWhateverItsPitch) {
  // Two rows of two pixels, 12 bytes apart, with their unused high byte 0.
  const uint32_t rows[] = {0x112233, 0x445566, 0xDEAD, 0x778899, 0xAABBCC, 0xBEEF};
  DesktopPicture desktop = BlankDesktop(3, 3, 0xFFFFFF);
  PlaceOpaque(desktop, reinterpret_cast<const uint8_t*>(rows), 12, 2, 2, 1, 1);
  EXPECT_EQ(At(desktop, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(desktop, 1, 1), 0xFF112233u);
  EXPECT_EQ(At(desktop, 2, 1), 0xFF445566u);
  EXPECT_EQ(At(desktop, 1, 2), 0xFF778899u);
  EXPECT_EQ(At(desktop, 2, 2), 0xFFAABBCCu);
}

}  // namespace
