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
#include <filesystem>
#include <string>
#include <vector>

#include "tests/wine/harness.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFirstLoopFrame = 92;

struct Show {
  int intro_mode = 0;
  int drag_window = 0;
  std::string title = "Timeline Test";
  std::string run_after_exit;
};

std::string Manifest(const Show& s) {
  std::string text = "[ZOMK_ST]\ndisplay_mode = 1\nscreen_width = " + std::to_string(kWidth) +
                     "\nscreen_height = " + std::to_string(kHeight) + "\nintro_mode = " + std::to_string(s.intro_mode) +
                     "\ndrag_window = " + std::to_string(s.drag_window) + "\ntitle = \"" + s.title + "\"\n";
  if (!s.run_after_exit.empty()) {
    std::string escaped;
    for (char c : s.run_after_exit) {
      if (c == '\\') escaped += '\\';
      escaped += c;
    }
    text += "[ZOMK_EX]\nrun_after_exit = \"" + escaped + "\"\n";
  }
  return text;
}

// A show whose run-after-exit file exists, so that the report names it
// whenever the orderly end runs.
struct ShowWithFile {
  explicit ShowWithFile(const TempDir& dir, int intro_mode) {
    fs::copy_file(Win32Dir() + "/leave-mark.exe", dir.File("after.exe"));
    show.intro_mode = intro_mode;
    show.run_after_exit = WinePath(dir.File("after.exe"));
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

// The engine measures 60 or 62 frames per second at a steady 60 (its rate
// counts the frames until more than half a second has passed), so a fade
// may take a frame or two more than at exactly speed factor 1.
TEST(TimelineFade, PreRollIsNearBlackThenTheShowFadesFromBlackAndEscapeFadesToBlack) {
  REQUIRE_WINE();
  TempDir dir;
  const ShowWithFile file(dir, 0);
  constexpr int kEscape = 420;
  const std::string captures = "1,2,45,91," + FrameList(kFirstLoopFrame, 372, 10) + "," + FrameList(kEscape, 470, 1);
  const CaptureRun run = RunCapture(dir, BuildTemplate(dir, Manifest(file.show)),
                                    {"capture " + captures, "key " + std::to_string(kEscape) + " down ESC", "stop 900"});
  ASSERT_EQ(run.Report("end"), "program");
  EXPECT_EQ(run.Report("run_after_exit"), file.started);

  EXPECT_EQ(UniformGrey(run.Frame(1)), 0) << "nothing queued before the first frame";
  for (int frame : {2, 45, 91}) EXPECT_EQ(UniformGrey(run.Frame(frame)), 3) << "pre-roll frame " << frame;

  // From black: the overlay's alpha falls from 255 to 0 in 255 frames.
  std::vector<int> fade_in;
  for (int frame = kFirstLoopFrame; frame <= 372; frame += 10) {
    const int grey = UniformGrey(run.Frame(frame));
    ASSERT_GE(grey, 0) << "frame " << frame;
    fade_in.push_back(grey);
  }
  EXPECT_EQ(fade_in.front(), 3);
  EXPECT_TRUE(std::is_sorted(fade_in.rbegin(), fade_in.rend())) << "never darker again";
  EXPECT_NE(std::find(fade_in.begin(), fade_in.end(), 2), fade_in.end());
  EXPECT_NE(std::find(fade_in.begin(), fade_in.end(), 1), fade_in.end());
  EXPECT_EQ(fade_in.back(), 0);

  // To black: 5 per frame from 0, and the end once it reaches 255.
  const int frames = std::stoi(run.Report("frames"));
  EXPECT_GE(frames - kEscape, 49);
  EXPECT_LE(frames - kEscape, 52);
  std::vector<int> fade_out;
  for (int frame = kEscape; frame <= frames; ++frame) fade_out.push_back(UniformGrey(run.Frame(frame)));
  EXPECT_EQ(fade_out.front(), 0);
  EXPECT_TRUE(std::is_sorted(fade_out.begin(), fade_out.end()));
  EXPECT_GE(fade_out.back(), 2);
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

// The capture tool cannot show a drag: the system's move loop that the
// title-bar press starts waits for a real button release and never comes
// back. The real player moves under a real mouse.
TEST(TimelineDrag, PressingInTheWindowDragsItOnlyWhenConfigured) {
  REQUIRE_WINE();
  TempDir dir;
  for (int drag_window : {1, 0}) {
    XServer screen;
    Show show;
    show.intro_mode = 1;
    show.drag_window = drag_window;
    show.title = "Drag " + std::to_string(drag_window);
    Player player(PatchedPlayer(dir, Manifest(show), "drag" + std::to_string(drag_window)), screen.display);
    const WindowInfo before = WaitWindowNamed(screen.display, show.title, 20);
    ASSERT_FALSE(before.id.empty());
    Shell("sleep 2.5");  // past the pre-roll
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    Shell("DISPLAY=" + screen.display + " sh -c 'xdotool mousemove " + at(before.x + 50, before.y + 40) +
          "; sleep 0.3; xdotool mousedown 1; sleep 0.5; xdotool mousemove " + at(before.x + 150, before.y + 100) +
          "; sleep 0.5; xdotool mouseup 1; sleep 0.5' 2>/dev/null");
    const WindowInfo after = WaitWindowNamed(screen.display, show.title, 5);
    ASSERT_FALSE(after.id.empty());
    EXPECT_EQ(after.x - before.x, drag_window ? 100 : 0) << "drag_window " << drag_window;
    EXPECT_EQ(after.y - before.y, drag_window ? 60 : 0) << "drag_window " << drag_window;
  }
}

}  // namespace
