// The overlay window: where it lies, what it shows through its alpha and
// that it follows a drag, with the real player; its rectangle and the
// desktop as a viewer sees it, from the capture tool; and its decoder.
//
// The fixture is 60 x 20 pixels in three bands of 20: red of alpha 0, red
// of alpha 128 and opaque blue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/manifests.h"
#include "tests/support/pictures.h"
#include "tests/wine/harness.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kWindowX = (1024 - kWidth) / 2;  // the centred window on the test screen
constexpr int kWindowY = (768 - kHeight) / 2;
constexpr int kBand = 20;
constexpr uint32_t kWhite = 0xFFFFFF, kBlue = 0x0000FF;

void WriteBands(const std::string& path) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kBand; ++y)
    for (int x = 0; x < 3 * kBand; ++x)
      pixels.push_back(x < kBand ? 0x00FF0000 : x < 2 * kBand ? 0x80FF0000 : 0xFF0000FF);
  WritePixelsPng(path, 3 * kBand, kBand, pixels);
}

std::string OverlayManifest(const ShowSettings& show, const std::string& picture, int x, int y) {
  return SettingsManifest(show) + "[ZOMK_OV]\noverlay_enabled = 1\noverlay_x = " + std::to_string(x) +
         "\noverlay_y = " + std::to_string(y) + "\noverlay_picture_file = " + TomlString(picture) + "\n";
}

ShowSettings SmallShow(const std::string& title) {
  ShowSettings show;
  show.width = kWidth;
  show.height = kHeight;
  show.intro_mode = 1;
  show.title = title;
  return show;
}

// The one viewable window of the executable that is not its main window.
WindowInfo OverlayOf(const std::string& screen, const std::string& exe_name, double seconds,
                     const std::function<bool(const WindowInfo&)>& matches) {
  return WaitWindow(screen, seconds,
                    [&](const WindowInfo& w) { return w.class_name == exe_name && w.name.empty() && matches(w); });
}

// Each colour channel within 2 of the expected one (the blend rounds).
bool Near(uint32_t seen, uint32_t expected) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>(seen >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > 2) return false;
  return true;
}

Image Desktop(const CaptureRun& run, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/desktop-%05d.png", frame);
  return LoadPng(run.out_dir + name);
}

// The overlay lies 30 pixels left of the window and 20 below its top, so
// that its transparent band lies over the desktop, its half-transparent
// band half over the desktop and half over the (black) frame, and its
// opaque band over the frame.
TEST(OverlayCapture, ReportsTheRectangleAndComposesTheDesktopAViewerSees) {
  REQUIRE_WINE();
  TempDir dir;
  WriteBands(dir.File("bands.png"));
  const CaptureRun run =
      RunCapture(dir, BuildTemplate(dir, OverlayManifest(SmallShow("Composed"), "bands.png", -30, 20)),
                 {"compose ffffff", "capture 100", "count UpdateLayeredWindow"});
  EXPECT_EQ(run.Report("end"), "frames");
  EXPECT_EQ(run.Report("window"), "352 264 320 240");
  EXPECT_EQ(run.Report("overlay"), "322 284 60 20");
  EXPECT_EQ(run.Report("overlay_follower"), "1");
  EXPECT_EQ(run.Report("foreground"), "main") << "the overlay took the focus";
  EXPECT_EQ(run.Report("calls"), "UpdateLayeredWindow 1");

  const Image desktop = Desktop(run, 100);
  ASSERT_EQ(desktop.width, 1024);
  ASSERT_EQ(desktop.height, 768);
  const int y = kWindowY + 30;  // through the middle of the bands
  struct Probe {
    int x, y;
    uint32_t seen;
    const char* what;
  };
  const Probe probes[] = {
      {kWindowX - 20, y, kWhite, "alpha 0 over the desktop"},
      {kWindowX - 5, y, 0xFF7F7F, "alpha 128 over the desktop"},
      {kWindowX + 5, y, 0x800000, "alpha 128 over the frame"},
      {kWindowX + 20, y, kBlue, "opaque over the frame"},
      {kWindowX + 40, y, 0x000000, "the frame beside the overlay"},
      {kWindowX - 5, kWindowY + 10, kWhite, "the desktop above the overlay"},
  };
  for (const Probe& p : probes) EXPECT_EQ(desktop.At(p.x, p.y), p.seen) << p.what;
}

// A picture that cannot be decoded (kept as given: build refuses it
// otherwise) leaves a 0 x 0 window that nothing is
// handed to and nothing shows of; the show goes on and the follower runs.
TEST(OverlayCapture, APictureThatCannotBeDecodedShowsNothing) {
  REQUIRE_WINE();
  TempDir dir;
  WriteTextFile(dir.File("garbage.png"), "this is no picture at all");
  const CaptureRun run =
      RunCapture(dir, BuildTemplate(dir, OverlayManifest(SmallShow("Broken"), "garbage.png", 40, 40), "template",
                                       "--keep-bytes"),
                 {"compose ffffff", "capture 100", "count UpdateLayeredWindow"});
  EXPECT_EQ(run.Report("end"), "frames");
  EXPECT_EQ(run.Report("overlay"), "392 304 0 0");
  EXPECT_EQ(run.Report("overlay_follower"), "1");
  EXPECT_EQ(run.Report("calls"), "UpdateLayeredWindow 0");
  const Image desktop = Desktop(run, 100);
  ASSERT_FALSE(desktop.empty());
  EXPECT_EQ(desktop.At(kWindowX + 40, kWindowY + 40), 0x000000u) << "the frame, uncovered";
}

TEST(OverlayCapture, ThereIsNoOverlayInAFullScreen) {
  REQUIRE_WINE();
  TempDir dir;
  WriteBands(dir.File("bands.png"));
  ShowSettings show = SmallShow("Full");
  show.display_mode = 0;
  show.width = 1024;
  show.height = 768;
  const CaptureRun run =
      RunCapture(dir, BuildTemplate(dir, OverlayManifest(show, "bands.png", 40, 40)), {"answer yes", "stop 100"});
  EXPECT_EQ(run.Report("windowed"), "0");
  EXPECT_EQ(run.Report("overlay"), "none");
  EXPECT_EQ(run.Report("overlay_follower"), "0");
}

// Every step of the decoder that fails, in turn (the script's faults are
// one-time), leaves no picture and GDI+ unloaded; then the decode
// succeeds with the colours multiplied by their alpha. Garbage and a
// cut-off PNG give no picture either.
TEST(OverlayDecoder, EveryFailingStepLeavesNoPictureAndReleasesGdiplus) {
  REQUIRE_WINE();
  const std::vector<std::string> steps = {
      "LoadLibraryA.gdiplus", "GetProcAddress.gdiplus", "GdiplusStartup",
      "GlobalAlloc",          "CreateStreamOnHGlobal",  "GdipCreateBitmapFromStream",
      "CreateDIBSection",     "GdipCreateFromHDC",      "GdipDrawImageRectI"};
  std::vector<std::string> script = {"stop 2"};
  for (const std::string& step : steps) script.push_back("fail " + step + " 1");
  TempDir dir;
  const CaptureRun run = RunScene(dir, "overlay_decoder", script);
  for (size_t i = 1; i <= steps.size(); ++i)
    EXPECT_EQ(run.Report("attempt_" + std::to_string(i)), "valid 0 gdiplus_loaded 0 size 0x0") << steps[i - 1];
  EXPECT_EQ(run.Report("attempt_" + std::to_string(steps.size() + 1)),
            "valid 1 gdiplus_loaded 0 size 4x1 ffff0000 80800000 40004000 00000000");
  EXPECT_EQ(run.Report("garbage"), "valid 0 gdiplus_loaded 0 size 0x0");
  EXPECT_EQ(run.Report("cut_off"), "valid 0 gdiplus_loaded 0 size 0x0");
  EXPECT_EQ(run.Report("unknown_window"), "0000");
}

// The overlay sticks out 30 pixels left of the window and 20 above it,
// and keeps that offset when the window is dragged.
TEST(OverlayWindow, LiesAtItsOffsetAndFollowsADrag) {
  REQUIRE_WINE();
  TempDir dir;
  WriteBands(dir.File("bands.png"));
  const std::string screen = TestScreen();
  ShowSettings show = SmallShow("Overlay Drag");
  show.drag_window = 1;
  Player player(PatchedPlayer(dir, OverlayManifest(show, "bands.png", -30, -20), "drag"), screen);
  const WindowInfo main = WaitWindowNamed(screen, show.title, 20);
  ASSERT_FALSE(main.id.empty());
  const WindowInfo before = OverlayOf(screen, "drag.exe", 5, [](const WindowInfo&) { return true; });
  ASSERT_FALSE(before.id.empty());
  EXPECT_EQ(before.x, main.x - 30);
  EXPECT_EQ(before.y, main.y - 20);
  EXPECT_EQ(before.width, 60);
  EXPECT_EQ(before.height, 20);

  Shell("sleep 2.5");  // past the pre-roll: the follower runs and the loop drags
  DragMouse(screen, main.x + 150, main.y + 120, main.x + 250, main.y + 180);
  const WindowInfo moved = WaitWindowNamed(screen, show.title, 5);
  ASSERT_EQ(moved.x - main.x, 100) << "the window was not dragged";
  ASSERT_EQ(moved.y - main.y, 60);
  const WindowInfo after =
      OverlayOf(screen, "drag.exe", 5, [&](const WindowInfo& w) { return w.x == moved.x - 30 && w.y == moved.y - 20; });
  EXPECT_FALSE(after.id.empty()) << "the overlay did not follow the window to " << moved.x << "," << moved.y;
}

// Over a white logo that fills the window: alpha 0 shows the window, alpha
// 128 blends with it (with a compositor running), alpha 255 hides it.
TEST(OverlayWindow, ShowsWhatLiesBehindItThroughItsAlpha) {
  REQUIRE_WINE();
  TempDir dir;
  WriteBands(dir.File("bands.png"));
  WriteSolidPng(dir.File("white.png"), kWidth, kHeight, 0xFFFFFFFF);
  const std::string screen = TestScreen();
  const Compositor compositor(screen);
  const ShowSettings show = SmallShow("Overlay Alpha");
  Player player(
      PatchedPlayer(dir, OverlayManifest(show, "bands.png", 40, 40) + PictureSlot("ZOMK_L0", "white.png", 0, 0, 0),
                    "alpha"),
      screen);
  const WindowInfo main = WaitWindowNamed(screen, show.title, 20);
  ASSERT_FALSE(main.id.empty());
  Shell("sleep 2.5");  // past the pre-roll, the logo shown
  const Image screen_shot = Screenshot(screen, dir);
  ASSERT_FALSE(screen_shot.empty());
  const int y = main.y + 40 + kBand / 2;
  EXPECT_EQ(screen_shot.At(main.x + 20, y), kWhite) << "the logo beside the overlay";
  EXPECT_EQ(screen_shot.At(main.x + 40 + kBand / 2, y), kWhite) << "alpha 0";
  EXPECT_TRUE(Near(screen_shot.At(main.x + 40 + 3 * kBand / 2, y), 0xFF7F7F))
      << "alpha 128: " << std::hex << screen_shot.At(main.x + 40 + 3 * kBand / 2, y);
  EXPECT_EQ(screen_shot.At(main.x + 40 + 5 * kBand / 2, y), kBlue) << "alpha 255";
}

TEST(OverlayWindow, DoesNotExistInAFullScreen) {
  REQUIRE_WINE();
  TempDir dir;
  WriteBands(dir.File("bands.png"));
  const std::string screen = TestScreen();
  ShowSettings show = SmallShow("Overlay Full");
  show.display_mode = 2;
  show.width = 1024;  // the test screen's own and only mode
  show.height = 768;
  Player player(PatchedPlayer(dir, OverlayManifest(show, "bands.png", 40, 40), "full"), screen);
  const WindowInfo full =
      WaitWindow(screen, 20, [](const WindowInfo& w) { return w.class_name == "full.exe" && w.width == 1024; });
  ASSERT_FALSE(full.id.empty());
  Shell("sleep 2.5");  // past the start of the pre-roll, where the follower would start
  for (const WindowInfo& window : TopLevelWindows(screen))
    EXPECT_FALSE(window.class_name == "full.exe" && window.id != full.id)
        << "a second window " << window.width << "x" << window.height << "+" << window.x << "+" << window.y;
}

}  // namespace
