// Start-up and the ways the program ends, with the real player and with the
// capture tool.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/manifests.h"
#include "tests/wine/harness.h"

namespace fs = std::filesystem;

namespace {

using Settings = ShowSettings;

std::string Manifest(const Settings& s) { return SettingsManifest(s); }

// Long enough for the black pre-roll to be over, so that ESC reaches the
// show itself.
constexpr double kPastPreRoll = 2.5;

TEST(PlayerWindow, OpensCentredWithTheConfiguredSizeAndTitle) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string screen = TestScreen();
  Settings s;
  s.title = "Centred Window";
  Player player(PatchedPlayer(dir, Manifest(s)), screen);
  const WindowInfo window = WaitWindowNamed(screen, "Centred Window", 20);
  ASSERT_FALSE(window.id.empty());
  ExpectCentredWindow(window, 640, 480);
}

TEST(PlayerWindow, AskingFullscreenAnsweredNoOpensTheWindow) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string screen = TestScreen();
  Settings s;
  s.display_mode = 0;
  s.title = "Asking No";
  Player player(PatchedPlayer(dir, Manifest(s)), screen);
  const WindowInfo box = WaitWindowNamed(screen, "Asking No", 20);
  ASSERT_FALSE(box.id.empty());
  EXPECT_LT(box.width, 640) << "the question comes before the window";
  PressKeys(screen, box.id, "n");
  const WindowInfo window =
      WaitWindow(screen, 20, [](const WindowInfo& w) { return w.name == "Asking No" && w.width == 640; });
  ASSERT_FALSE(window.id.empty());
  ExpectCentredWindow(window, 640, 480);
}

TEST(PlayerWindow, AskingFullscreenAnsweredYesFillsTheScreen) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string screen = TestScreen();
  Settings s;
  s.display_mode = 0;
  s.width = 1024;  // the test screen's own and only mode
  s.height = 768;
  s.title = "Asking Yes";
  Player player(PatchedPlayer(dir, Manifest(s), "asking-yes"), screen);
  const WindowInfo box = WaitWindowNamed(screen, "Asking Yes", 20);
  ASSERT_FALSE(box.id.empty());
  PressKeys(screen, box.id, "y");
  // The full screen is a window without a name at 0,0 of the screen's size.
  const WindowInfo full = WaitWindow(screen, 20, [](const WindowInfo& w) {
    return w.class_name == "asking-yes.exe" && w.width == 1024;
  });
  ASSERT_FALSE(full.id.empty());
  EXPECT_EQ(full.height, 768);
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.name, "");
}

TEST(PlayerWindow, FullScreenOfASizeTheScreenLacksOpensTheWindow) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string screen = TestScreen();
  Settings s;
  s.display_mode = 2;
  s.title = "No Such Mode";
  Player player(PatchedPlayer(dir, Manifest(s)), screen);
  const WindowInfo window = WaitWindowNamed(screen, "No Such Mode", 20);
  ASSERT_FALSE(window.id.empty());
  ExpectCentredWindow(window, 640, 480);
}

TEST(PlayerEnd, BothSizesZeroEndAtOnceWithoutAWindow) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string screen = TestScreen();
  Settings s;
  s.width = 0;
  s.height = 0;
  const std::string exe = PatchedPlayer(dir, Manifest(s), "no-size");
  Player player(exe, screen);
  int code = -1;
  ASSERT_TRUE(player.WaitExit(20, &code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(HasWindowOf(screen, "no-size.exe"));
}

// A show in the real player whose run-after-exit file leaves a mark, past
// its pre-roll.
Settings TitledWithMark(const std::string& title, const std::string& mark) {
  Settings s;
  s.title = title;
  s.run_after_exit = WinePath(mark);
  return s;
}

struct ShowPastPreRoll {
  explicit ShowPastPreRoll(const std::string& title)
      : screen(TestScreen()),
        mark(MarkProgram(dir)),
        player(PatchedPlayer(dir, Manifest(TitledWithMark(title, mark))), screen) {
    window = WaitWindowNamed(screen, title, 20);
    if (!window.id.empty()) Shell("sleep " + std::to_string(kPastPreRoll));
  }
  TempDir dir;
  std::string screen;
  std::string mark;
  Player player;
  WindowInfo window;
};

TEST(PlayerEnd, EscapeEndsWithExitCodeZeroAndStartsTheFile) {
  REQUIRE_WINE();
  ShowPastPreRoll show("Escape Test");
  ASSERT_FALSE(show.window.id.empty());
  HoldKey(show.screen, show.window.id, "Escape");
  int code = -1;
  ASSERT_TRUE(show.player.WaitExit(20, &code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(MarkLeft(show.mark));
}

TEST(PlayerEnd, ClosingTheWindowEndsWithoutStartingTheFile) {
  REQUIRE_WINE();
  ShowPastPreRoll show("Close Test");
  ASSERT_FALSE(show.window.id.empty());
  ASSERT_TRUE(CloseWindowNamed(show.screen, "Close Test"));
  int code = -1;
  ASSERT_TRUE(show.player.WaitExit(20, &code));
  EXPECT_EQ(code, 0) << "signal " << show.player.signal << "; Wine printed:\n" << Shell("cat " + show.player.log);
  EXPECT_FALSE(MarkLeft(show.mark));
}

// The capture tool runs the same start-up; its report says what the
// run-after-exit step would have started.
TEST(CaptureEnd, RunAfterExitStartsOnlyAnExistingFileAboveZeroBytes) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string mark = MarkProgram(dir);
  WriteTextFile(dir.File("empty.exe"), "");
  fs::create_directories(dir.File("folder.exe"));
  struct Case {
    std::string path;
    std::string started;
  };
  const Case cases[] = {
      {"", "none"},
      {WinePath(dir.File("missing.exe")), "none"},
      {WinePath(dir.File("empty.exe")), "none"},
      {WinePath(dir.File("folder.exe")), "none"},
      {WinePath(mark), "program \"" + WinePath(mark) + "\""},
      {"\"" + WinePath(mark) + "\"", "program \"" + WinePath(mark) + "\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    Settings s;
    s.run_after_exit = c.path;
    const std::string name = "case" + std::to_string(n++);
    const std::string block = BuildTemplate(dir, Manifest(s), name);
    const CaptureRun run = RunCapture(dir, block, {"key 120 down ESC", "stop 400"}, name);
    EXPECT_EQ(run.Report("end"), "program") << c.path;
    EXPECT_EQ(run.Report("exit_code"), "0") << c.path;
    EXPECT_EQ(run.Report("run_after_exit"), c.started) << c.path;
  }
}

TEST(CaptureEnd, OpensTheWindowForEveryDisplayModeThatIsNotAFullScreen) {
  REQUIRE_WINE();
  TempDir dir;
  struct Case {
    int display_mode;
    const char* answer;
    const char* asked;
  };
  // Mode 2 asks for a full screen of 640 x 480, which the 1024 x 768 test
  // screen does not have: the window opens instead of nothing.
  const Case cases[] = {{0, "no", "yes"}, {0, "yes", "yes"}, {1, "no", "no"}, {2, "no", "no"}, {7, "no", "no"}};
  int n = 0;
  for (const Case& c : cases) {
    Settings s;
    s.display_mode = c.display_mode;
    const std::string name = "mode" + std::to_string(n++);
    const CaptureRun run =
        RunCapture(dir, BuildTemplate(dir, Manifest(s), name), {std::string("answer ") + c.answer, "stop 2"}, name);
    EXPECT_EQ(run.Report("asked"), c.asked) << "mode " << c.display_mode;
    EXPECT_EQ(run.Report("windowed"), "1") << "mode " << c.display_mode;
    EXPECT_EQ(run.Report("window"), "192 144 640 480") << "mode " << c.display_mode;
    EXPECT_EQ(run.Report("title"), "Marquee Test") << "mode " << c.display_mode;
  }
}

// The display is open when the device exists: an open whose engine font
// fails (result 10) goes on without the engine's text, in the window and in
// the full screen alike, instead of ending or opening a second display.
TEST(CaptureStart, AFailedEngineFontLeavesTheDisplayOpen) {
  REQUIRE_WINE();
  TempDir dir;
  struct Case {
    int display_mode, width, height;
    const char* windowed;
    const char* cursor;
  };
  const Case cases[] = {{1, 640, 480, "1", "shown"}, {2, 1024, 768, "0", "hidden"}};
  int n = 0;
  for (const Case& c : cases) {
    Settings s;
    s.display_mode = c.display_mode;
    s.width = c.width;
    s.height = c.height;
    const std::string name = "font" + std::to_string(n++);
    const CaptureRun run =
        RunCapture(dir, BuildTemplate(dir, Manifest(s), name), {"fail CreateFontIndirectA", "stop 100"}, name);
    EXPECT_EQ(run.Report("end"), "frames") << name;
    EXPECT_EQ(run.Report("frames"), "100") << name;
    EXPECT_EQ(run.Report("open_result"), "10") << name;
    EXPECT_EQ(run.Report("windowed"), c.windowed) << name;
    EXPECT_EQ(run.Report("cursor"), c.cursor) << name;
  }
}

// A full-screen open that fails at the input object, followed by the
// window's open, keeps the one Direct3D object.
TEST(CaptureStart, ARepeatedEngineStartMakesTheDirect3DObjectOnce) {
  REQUIRE_WINE();
  TempDir dir;
  Settings s;
  s.display_mode = 2;
  const CaptureRun run = RunCapture(dir, BuildTemplate(dir, Manifest(s)),
                                    {"fail DirectInput8Create 1", "count Direct3DCreate9", "stop 2"});
  EXPECT_EQ(run.Report("calls"), "Direct3DCreate9 1");
  EXPECT_EQ(run.Report("open_result"), "1");
  EXPECT_EQ(run.Report("windowed"), "1");
  EXPECT_EQ(run.Report("failed_calls"), "1") << "the injected failure, and nothing else: " << run.Report("failed_call");
}

}  // namespace
