// The overlay window's rules over the engine's stand-in: the slot, when the
// window opens and the follower starts, and where the follower puts it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "app/main_settings.h"
#include "app/overlay_window.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/pictures.h"
#include "tests/support/fake_host.h"
#include "engine/blank/blank_windows.h"
#include "tests/support/test_block.h"

namespace {

// The picture's bytes start right after the last of the four 32-bit fields written below: the one
// at 20 ends at 24.
constexpr uint32_t kPictureOffset = 24;
// The most picture bytes a slot may report, whatever length its field claims.
constexpr uint32_t kPictureRoom = 262144;

// The length defaults to 0, which opens no window, so a case that wants one must give the
// picture's length itself.
struct OverlayFields {
  int32_t length = 0;
  int32_t enabled = 1;
  int32_t x = -20;
  int32_t y = -30;
};

// A block whose ZOMK_OV holds the fields and the picture text.
TestBlock OverlayBlock(const OverlayFields& f, const std::string& picture) {
  TestBlock block;
  block.PutInt(SlotId::ZOMK_OV, 8, f.length);
  block.PutInt(SlotId::ZOMK_OV, 12, f.enabled);
  block.PutInt(SlotId::ZOMK_OV, 16, f.x);
  block.PutInt(SlotId::ZOMK_OV, 20, f.y);
  // The bytes go in without a terminator and without regard to f.length, so a case can claim a
  // length that differs from what is stored. Nothing here checks the size: the picture must fit in
  // the block behind its offset.
  std::memcpy(block.bytes.data() + LayoutOf(SlotId::ZOMK_OV).block_offset + kPictureOffset, picture.data(),
              picture.size());
  return block;
}

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The overlay is a global that outlives each test. Rebuilding it in place drops the window,
    // follower id and positions an earlier test left, while its address stays the same.
    std::destroy_at(&overlay);
    std::construct_at(&overlay);
    ResetFakeHost();
    ResetBlankWindows();
    fullscreen = 0;
  }
  void TearDown() override { fullscreen = 0; }
};

TEST_F(Overlay, TheSlotsFieldsAreReadFromTheirPlacesAndTheLengthIsHeldToTheRoom) {
  struct Case {
    int32_t length;
    uint32_t bytes;
  };
  // A length of 7 passes unchanged, -5 counts as 0 bytes, and 300000 is cut to 262144. Only
  // picture_bytes is held to the range; overlay_length keeps the raw field.
  for (const Case c : {Case{7, 7}, Case{0, 0}, Case{-5, 0}, Case{300000, kPictureRoom}}) {
    TestBlock block = OverlayBlock(OverlayFields{c.length, 3, 44, -55}, "PNG");
    block.Use();
    const OverlaySlot slot = ReadOverlaySlot();
    EXPECT_EQ(slot.overlay_length, c.length);
    EXPECT_EQ(slot.overlay_enabled, 3);
    EXPECT_EQ(slot.overlay_x, 44);
    EXPECT_EQ(slot.overlay_y, -55);
    EXPECT_EQ(slot.picture_bytes, c.bytes) << "length " << c.length;
    // The picture pointer is valid even when the length is 0 or negative. Three bytes are compared
    // by count, as no terminator is promised.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.overlay_picture), 3), "PNG");
  }
}

// The window opens, and the follower starts, only in a window, with the
// overlay enabled and a picture given; a window that cannot be made starts
// no follower.
TEST_F(Overlay, OpensAndIsFollowedOnlyInAWindowWhenEnabledWithAPicture) {
  const std::string picture = TestPicture(64, 48);
  const int32_t length = static_cast<int32_t>(picture.size());
  struct Case {
    const char* name;
    int32_t length;
    int32_t enabled;
    int full_screen;
    bool window_opens;
    bool opened;
  };
  // Each later row changes one condition of the first. The row with 2 shows that only the value 1
  // enables the overlay, not any nonzero one.
  const Case cases[] = {
      {"enabled in a window", length, 1, 0, true, true},
      {"disabled", length, 0, 0, true, false},
      {"enabled 2", length, 2, 0, true, false},
      {"length 0", 0, 1, 0, true, false},
      {"negative length", -1, 1, 0, true, false},
      {"full screen", length, 1, 1, true, false},
      {"the window cannot be made", length, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    // The rows share the global overlay and the fakes, so each starts afresh. This must precede
    // the row's own settings, since it sets fullscreen back to 0.
    SetUp();
    blank_windows.layered_window_opens = c.window_opens;
    TestBlock block = OverlayBlock(OverlayFields{c.length, c.enabled, -20, -30}, picture);
    block.Use();
    fullscreen = c.full_screen;
    OpenOverlay();
    StartOverlayFollower();
    EXPECT_EQ(overlay.overlay_window != 0, c.opened) << c.name;
    EXPECT_EQ(fake_host.follower != nullptr, c.opened) << c.name;
    EXPECT_EQ(overlay.follower_thread, c.opened ? kFakeFollowerId : 0u) << c.name;
    // A full screen reads nothing, so every value shown stays 0.
    EXPECT_EQ(overlay.overlay_x, c.full_screen ? 0 : -20) << c.name;
    if (!c.opened) continue;
    EXPECT_EQ(blank_windows.decoded, picture) << c.name;
    EXPECT_EQ(overlay.main_x, 100);
    EXPECT_EQ(overlay.main_y, 50);
    EXPECT_EQ(overlay.overlay_w, 64);
    EXPECT_EQ(overlay.overlay_h, 48);
    const WindowRect& at = blank_windows.layered_rect;
    // The main window's corner plus the offsets: 100 - 20 = 80 across and 50 - 30 = 20 down.
    EXPECT_EQ(at.left, 80);
    EXPECT_EQ(at.top, 20);
    EXPECT_EQ(at.width, 64);
    EXPECT_EQ(at.height, 48);
  }
}

// The nine bytes meet the length and enabled conditions, so the window opens although decoding
// them yields no size.
TEST_F(Overlay, APictureThatDoesNotDecodeLeavesAZeroSizedWindowThatIsStillFollowed) {
  TestBlock block = OverlayBlock(OverlayFields{9, 1, 5, 6}, "not a png");
  block.Use();
  OpenOverlay();
  StartOverlayFollower();
  EXPECT_NE(overlay.overlay_window, 0u);
  EXPECT_EQ(overlay.overlay_w, 0);
  EXPECT_EQ(overlay.overlay_h, 0);
  EXPECT_EQ(blank_windows.layered_rect.width, 0);
  EXPECT_EQ(blank_windows.layered_rect.height, 0);
  EXPECT_NE(fake_host.follower, nullptr);
}

TEST_F(Overlay, TheFollowerPutsTheOverlayAtTheMainWindowsNewPlacePlusTheOffsets) {
  const std::string picture = TestPicture(64, 48);
  TestBlock block = OverlayBlock(OverlayFields{static_cast<int32_t>(picture.size()), 1, -20, -30}, picture);
  block.Use();
  OpenOverlay();
  StartOverlayFollower();
  ASSERT_NE(fake_host.follower, nullptr);
  blank_windows.main_window.left = 300;
  blank_windows.main_window.top = 200;
  // The test calls the follower directly, so one look at the moved window is finished before the
  // checks: 300 - 20 = 280 and 200 - 30 = 170.
  fake_host.follower();
  EXPECT_EQ(overlay.main_x, 300);
  EXPECT_EQ(overlay.main_y, 200);
  EXPECT_EQ(blank_windows.layered_rect.left, 280);
  EXPECT_EQ(blank_windows.layered_rect.top, 170);
  EXPECT_EQ(blank_windows.layered_rect.width, 64);

  CloseOverlayWindow();
  EXPECT_EQ(blank_windows.closes, 1);
}

TEST(OverlayPlace, IsTheMainWindowsCornerPlusTheOffsetHeldWithinTheRangeOfInt) {
  struct Case {
    int main;
    int32_t offset;
    int place;
  };
  // The last two sums, 10 + INT32_MAX and -10 + INT32_MIN, do not fit in an int, where plain
  // addition would be undefined. The place stops at the nearest limit instead.
  for (const Case c :
       {Case{100, -20, 80}, Case{-50, 30, -20}, Case{10, INT32_MAX, INT_MAX}, Case{-10, INT32_MIN, INT_MIN}})
    EXPECT_EQ(OverlayPlace(c.main, c.offset), c.place) << c.main << " + " << c.offset;
}

}  // namespace
