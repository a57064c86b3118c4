// The headless tools/play.sh: without a display it plays the intro on a
// virtual screen of its own once the player's window is there, until the
// show is fully lit (9.5 s for the shipped intro, and a second more), and
// writes the player's window, not the whole screen. The window is found by
// the executable's name as it stands, also when that holds pattern
// characters.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/wine/harness.h"

namespace fs = std::filesystem;

namespace {

TEST(Play, FindsTheWindowOfAnExecutableWhoseNameHoldsPatternCharacters) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string exe = dir.File("intro[1].exe"), picture = dir.File("shown.png");
  fs::copy_file(Win32Dir() + "/marquee.exe", exe);
  int status = -1;
  const std::string output =
      Shell("env -u DISPLAY MARQUEE_WINE_PREFIX='" + WinePrefix() + "' HOME='" + WineHome() + "' MARQUEE_PLAY_EXE='" +
                exe + "' MARQUEE_PREVIEW_PNG='" + picture + "' '" + MARQUEE_SOURCE_DIR +
                "/tools/play.sh'",
            &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("play: no display, so the intro ran 10.5 s on a virtual screen; its window then is in " + picture),
            std::string::npos)
      << output;
  ASSERT_TRUE(fs::exists(picture));
  // The window of at most 1,920 x 1,080, not the virtual screen of 2,048 x 1,200.
  const Image shown = LoadPng(picture);
  EXPECT_GT(shown.width, 0);
  EXPECT_LE(shown.width, 1920);
  EXPECT_LE(shown.height, 1080);
}

}  // namespace
