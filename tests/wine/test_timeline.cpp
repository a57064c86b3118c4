// The show's timeline through the capture tool (virtual clock, 60 frames per
// second): the pre-roll, the fade from black, the exit and the ways the show
// ends; and window dragging with the real player.
//
// Frames count as the capture tool counts them: the pre-roll presents
// frames 1 to 91 (it ends once more than 1.5 s have passed), the main loop
// starts with frame 92. Sprites queued after RenderWorld (the fade sprite
// among them) are drawn by the next frame's RenderWorld.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/manifests.h"
#include "tests/wine/harness.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFirstLoopFrame = 92;

// A 320 x 240 window that fades from and to black.
struct Show : ShowSettings {
  Show() {
    width = kWidth;
    height = kHeight;
    intro_mode = 0;
    title = "Timeline Test";
  }
};

std::string Manifest(const Show& s) { return SettingsManifest(s); }

// A show whose run-after-exit file exists, so that the report names it
// whenever the orderly end runs.
struct ShowWithFile {
  explicit ShowWithFile(const TempDir& dir, int intro_mode) {
    show.intro_mode = intro_mode;
    show.run_after_exit = WinePath(MarkProgram(dir, "after.exe"));
    started = "program \"" + show.run_after_exit + "\"";
  }
  Show show;
  std::string started;  // the report's run_after_exit for the orderly end
};

// The grey level of a near-black frame: every pixel the same, or -1.
int UniformGrey(const Image& image) {
  if (image.empty()) return -1;
  const uint32_t first = image.At(0, 0);
  for (int y = 0; y < image.height; y += 7)
    for (int x = 0; x < image.width; x += 7)
      if (image.At(x, y) != first) return -1;
  if (image.At(image.width - 1, image.height - 1) != first) return -1;
  const int r = first >> 16 & 0xFF, g = first >> 8 & 0xFF, b = first & 0xFF;
  return r == g && g == b ? r : -1;
}

std::string FrameList(int from, int to, int step) {
  std::string list;
  for (int f = from; f <= to; f += step) list += (list.empty() ? "" : ",") + std::to_string(f);
  return list;
}

TEST(TimelineEnd, EscapeOrCloseDuringThePreRollEndsWithoutTheFile) {
  REQUIRE_WINE();
  TempDir dir;
  const ShowWithFile file(dir, 0);
  const std::string block = BuildTemplate(dir, Manifest(file.show));
  struct Case {
    std::string event;
    std::string frames;  // presented before the end
  };
  const Case cases[] = {{"key 30 down ESC", "29"}, {"key 91 down ESC", "90"}, {"close 40", "39"}};
  int n = 0;
  for (const Case& c : cases) {
    const CaptureRun run = RunCapture(dir, block, {c.event, "stop 600"}, "preroll" + std::to_string(n++));
    EXPECT_EQ(run.Report("end"), "program") << c.event;
    EXPECT_EQ(run.Report("exit_code"), "0") << c.event;
    EXPECT_EQ(run.Report("run_after_exit"), "none") << c.event;
    EXPECT_EQ(run.Report("frames"), c.frames) << c.event;
  }
}

TEST(TimelineEnd, IntroMode1EndsAtOnceOnEscapeAfterThePreRoll) {
  REQUIRE_WINE();
  TempDir dir;
  const ShowWithFile file(dir, 1);
  const CaptureRun run = RunCapture(dir, BuildTemplate(dir, Manifest(file.show)), {"key 92 down ESC", "stop 600"});
  EXPECT_EQ(run.Report("end"), "program");
  EXPECT_EQ(run.Report("run_after_exit"), file.started);
  EXPECT_EQ(run.Report("frames"), "91") << "ends in the main loop's first frame";
}

TEST(TimelineEnd, ClosingTheWindowInTheMainLoopEndsWithoutTheFile) {
  REQUIRE_WINE();
  TempDir dir;
  const ShowWithFile file(dir, 0);
  const std::string block = BuildTemplate(dir, Manifest(file.show));
  struct Case {
    std::vector<std::string> script;
    std::string frames;
  };
  // The close request polled in a frame ends the program at the top of the
  // next one.
  const Case cases[] = {
      {{"close 200"}, "200"},                      // during the fade from black
      {{"key 400 down ESC", "close 420"}, "420"},  // during the fade to black
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<std::string> script = c.script;
    script.push_back("stop 900");
    const CaptureRun run = RunCapture(dir, block, script, "close" + std::to_string(n++));
    EXPECT_EQ(run.Report("end"), "program") << c.frames;
    EXPECT_EQ(run.Report("run_after_exit"), "none") << c.frames;
    EXPECT_EQ(run.Report("frames"), c.frames);
  }
}

// The overlay is (3, 3, 3) over a black clear colour, so a frame shows
// grey 3 x alpha / 255, rounded: 3 down to alpha 213, 2 down to 128, 1
// down to 43, then 0. The engine measures 60 or 62 frames per second at a
// steady 60 (its rate counts frames until more than half a second has
// passed), so a fade may lag a frame or two behind speed factor 1; the
// frames checked keep that far from where the grey level changes.
TEST(TimelineFade, PreRollIsNearBlackThenTheShowFadesFromBlackAndEscapeFadesToBlack) {
  REQUIRE_WINE();
  TempDir dir;
  const ShowWithFile file(dir, 0);
  constexpr int kEscape = 420;
  struct Shown {
    int frame;
    int grey;
  };
  // Frame 92 + j shows the alpha queued by the main loop's frame j - 1:
  // 256 - j while fading from black (255 frames), none after.
  const Shown from_black[] = {{1, 0},   {2, 3},   {45, 3},  {91, 3},  {92, 3},  {131, 3}, {140, 2},
                              {216, 2}, {225, 1}, {301, 1}, {310, 0}, {372, 0}, {kEscape, 0}};
  // Frame E + 1 + k shows 5 x k after ESC in frame E; the end comes when
  // the alpha would reach 255, 51 frames from ESC.
  const Shown to_black[] = {{kEscape + 1, 0},  {kEscape + 6, 0},  {kEscape + 12, 1},
                            {kEscape + 23, 1}, {kEscape + 30, 2}, {kEscape + 40, 2}, {kEscape + 47, 3}};
  std::string captures;
  for (const Shown& s : from_black) captures += std::to_string(s.frame) + ",";
  for (const Shown& s : to_black) captures += std::to_string(s.frame) + ",";
  captures.pop_back();
  const CaptureRun run = RunCapture(dir, BuildTemplate(dir, Manifest(file.show)),
                                    {"capture " + captures, "key " + std::to_string(kEscape) + " down ESC", "stop 900"});
  ASSERT_EQ(run.Report("end"), "program");
  EXPECT_EQ(run.Report("run_after_exit"), file.started);
  const int frames = std::stoi(run.Report("frames"));
  EXPECT_GE(frames - kEscape, 49);
  EXPECT_LE(frames - kEscape, 52);
  for (const Shown& s : from_black) EXPECT_EQ(UniformGrey(run.Frame(s.frame)), s.grey) << "frame " << s.frame;
  for (const Shown& s : to_black) EXPECT_EQ(UniformGrey(run.Frame(s.frame)), s.grey) << "frame " << s.frame;
}

TEST(TimelineFade, EscapeDuringTheFadeFromBlackClearsTheOverlayAndFadesOut) {
  REQUIRE_WINE();
  TempDir dir;
  const ShowWithFile file(dir, 0);
  constexpr int kEscape = 150;  // the overlay still at about 200
  const CaptureRun run = RunCapture(dir, BuildTemplate(dir, Manifest(file.show)),
                                    {"capture " + FrameList(kEscape - 1, kEscape + 60, 1),
                                     "key " + std::to_string(kEscape) + " down ESC", "stop 900"});
  ASSERT_EQ(run.Report("end"), "program");
  EXPECT_EQ(run.Report("run_after_exit"), file.started);
  const int frames = std::stoi(run.Report("frames"));
  EXPECT_GE(frames - kEscape, 49);
  EXPECT_LE(frames - kEscape, 52);
  EXPECT_EQ(UniformGrey(run.Frame(kEscape)), 2);
  EXPECT_EQ(UniformGrey(run.Frame(kEscape + 1)), 0) << "the fade-out starts from transparent";
  EXPECT_GE(UniformGrey(run.Frame(frames)), 2);
}

// The same endings with the real player on the real clock.
TEST(TimelinePlayer, EscapeInThePreRollEndsWithoutTheFileAndAfterItFadesOutAndStartsIt) {
  REQUIRE_WINE();
  for (bool in_pre_roll : {true, false}) {
    TempDir dir;
    const std::string screen = TestScreen();
    ShowWithFile file(dir, 0);
    file.show.title = in_pre_roll ? "Escape Early" : "Escape Late";
    Player player(PatchedPlayer(dir, Manifest(file.show)), screen);
    const WindowInfo window = WaitWindowNamed(screen, file.show.title, 20);
    ASSERT_FALSE(window.id.empty());
    int code = -1;
    bool ended = false;
    if (in_pre_roll) {
      // Held until the end: the player reads the keyboard from its first
      // frame, which a busy machine shows a second or more after the
      // window, so a short press right away can come and go unseen.
      PressKey(screen, window.id, "Escape");
      ended = player.WaitExit(20, &code);
      ReleaseKey(screen, window.id, "Escape");
    } else {
      Shell("sleep 2.5");  // the pre-roll lasts 1.5 s
      HoldKey(screen, window.id, "Escape", 0.2);
      // After the pre-roll, ESC fades the screen out (0.85 s) before the end.
      ended = player.WaitExit(20, &code);
    }
    ASSERT_TRUE(ended) << file.show.title;
    EXPECT_EQ(code, 0) << file.show.title;
    EXPECT_EQ(MarkLeft(dir.File("after.exe"), in_pre_roll ? 1 : 3), !in_pre_roll) << file.show.title;
  }
}

// The capture tool counts the drags the program starts (the system's move
// loop would wait for a real button release); the show goes on.
TEST(TimelineDrag, AClickInTheWindowStartsADragOnlyWhenConfigured) {
  REQUIRE_WINE();
  TempDir dir;
  for (int drag_window : {1, 0}) {
    Show show;
    show.drag_window = drag_window;
    const std::string name = "drag" + std::to_string(drag_window);
    const CaptureRun run =
        RunCapture(dir, BuildTemplate(dir, Manifest(show), name), {"click 120", "click 130", "stop 140"}, name);
    EXPECT_EQ(run.Report("end"), "frames") << name;
    EXPECT_EQ(run.Report("drags"), drag_window ? "2" : "0") << name;
  }
}

// The real player moves under a real mouse.
TEST(TimelineDrag, PressingInTheWindowDragsItOnlyWhenConfigured) {
  REQUIRE_WINE();
  TempDir dir;
  for (int drag_window : {1, 0}) {
    const std::string screen = TestScreen();
    Show show;
    show.intro_mode = 1;
    show.drag_window = drag_window;
    show.title = "Drag " + std::to_string(drag_window);
    Player player(PatchedPlayer(dir, Manifest(show), "drag" + std::to_string(drag_window)), screen);
    const WindowInfo before = WaitWindowNamed(screen, show.title, 20);
    ASSERT_FALSE(before.id.empty());
    Shell("sleep 2.5");  // past the pre-roll
    DragMouse(screen, before.x + 50, before.y + 40, before.x + 150, before.y + 100);
    const WindowInfo after = WaitWindowNamed(screen, show.title, 5);
    ASSERT_FALSE(after.id.empty());
    EXPECT_EQ(after.x - before.x, drag_window ? 100 : 0) << "drag_window " << drag_window;
    EXPECT_EQ(after.y - before.y, drag_window ? 60 : 0) << "drag_window " << drag_window;
  }
}

}  // namespace
