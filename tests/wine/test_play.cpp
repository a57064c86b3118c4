// The headless tools/play.sh: without a display it plays the intro on a
// virtual screen of its own once the player's window is there, and writes
// what was shown. The window is found by the executable's name as it
// stands, also when that holds pattern characters.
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
                exe + "' MARQUEE_PREVIEW_SECONDS=1 MARQUEE_PREVIEW_PNG='" + picture + "' '" + MARQUEE_SOURCE_DIR +
                "/tools/play.sh'",
            &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("play: no display, so the intro ran 1 s on a virtual screen; what it showed is in " + picture),
            std::string::npos)
      << output;
  EXPECT_TRUE(fs::exists(picture));
}

}  // namespace
