// The picture layers and the trainer in captured frames of small shows
// (60 frames per second; the main loop starts with frame 92): the
// background stretched and scrolled, the border's four edges, an
// animation's frames, the opening animation held and played back, the bobs,
// the sign leaving before the fade, the four endings, the trainer, and the
// diagnostics text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/manifests.h"
#include "tests/support/pictures.h"
#include "tests/wine/harness.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;
constexpr uint32_t kOpaque = 0xFF000000;

// A 320 x 240 window; intro_mode 1 starts without a fade.
std::string Base(int intro_mode = 1) {
  ShowSettings settings;
  settings.width = 320;
  settings.height = 240;
  settings.intro_mode = intro_mode;
  return SettingsManifest(settings);
}

std::string Field(const std::string& name, int value) { return name + " = " + std::to_string(value) + "\n"; }

// Animation 1 or 2 from a strip of 16 x 16 frames.
std::string AnimationSlot(const std::string& tag, const std::string& file, int frames, int speed, int x, int y) {
  return "[" + tag + "]\npicture_file = \"" + file + "\"\n" + Field("x", x) + Field("y", y) +
         Field("scale_x_percent", 100) + Field("scale_y_percent", 100) + Field("frame_width", 16) +
         Field("frame_height", 16) + Field("frame_count", frames) + Field("frame_delay_ms", speed) +
         Field("blend_src", 5) + Field("blend_dst", 6) + Field("alpha", 255) + Field("direction", 1);
}

CaptureRun RunShow(const TempDir& dir, const std::string& manifest, const std::vector<std::string>& script,
               const std::string& name = "show") {
  return RunCapture(dir, BuildTemplate(dir, manifest, name), script, name);
}

TEST(PictureLayers, TheBackgroundIsStretchedToTheScreenAndScrollsWrapping) {
  REQUIRE_WINE();
  TempDir dir;
  WriteHalvesPng(dir.File("bg.png"), 160, 120, kOpaque | kRed, kOpaque | kBlue, true);
  const std::string manifest =
      Base() + "[ZOMK_BG]\npicture_file = \"bg.png\"\n" + Field("scroll_x", 20) + Field("scroll_y", 0);
  const CaptureRun run = RunShow(dir, manifest, {"capture 100 110"});
  EXPECT_EQ(run.Report("failed_calls"), "0") << run.Report("failed_call");
  const Image a = run.Frame(100), b = run.Frame(110);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // Red and blue halves over the whole 320-pixel screen.
  int red = 0;
  for (int x = 0; x < 320; ++x) red += a.At(x, 120) == kRed;
  EXPECT_EQ(red, 160);
  // Two pixels a frame to the left, wrapping.
  for (int x = 0; x < 320; x += 7) EXPECT_EQ(b.At(x, 120), a.At((x + 20) % 320, 120)) << x;
}

TEST(PictureLayers, TheBorderRunsAlongAllFourEdgesTurnedOutwards) {
  REQUIRE_WINE();
  TempDir dir;
  // Green on the tile's outer half, blue on the inner: every edge turns it
  // so that green faces out.
  WriteHalvesPng(dir.File("tile.png"), 16, 16, kOpaque | kGreen, kOpaque | kBlue);
  const std::string manifest = Base() + "[ZOMK_BO]\npicture_file = \"tile.png\"\n" + Field("scale_x_percent", 100) +
                               Field("scale_y_percent", 100) + Field("tile_step", 16) + Field("thickness", 16) +
                               Field("blend_src", 5) + Field("blend_dst", 6) + Field("edge_top", 1) +
                               Field("edge_bottom", 1) + Field("edge_right", 1) + Field("edge_left", 1);
  const CaptureRun run = RunShow(dir, manifest, {"capture 100"});
  const Image f = run.Frame(100);
  ASSERT_FALSE(f.empty());
  struct Probe {
    int x, y;
    uint32_t colour;
    const char* where;
  };
  const Probe probes[] = {{100, 3, kGreen, "top, outside"},     {100, 12, kBlue, "top, inside"},
                          {100, 236, kGreen, "bottom, outside"}, {100, 227, kBlue, "bottom, inside"},
                          {316, 120, kGreen, "right, outside"},  {307, 120, kBlue, "right, inside"},
                          {3, 120, kGreen, "left, outside"},     {12, 120, kBlue, "left, inside"},
                          {160, 120, 0x000000, "the middle"}};
  for (const Probe& p : probes) EXPECT_EQ(f.At(p.x, p.y), p.colour) << p.where;
}

TEST(PictureLayers, AnAnimationShowsItsFramesInTurn) {
  REQUIRE_WINE();
  TempDir dir;
  WriteStripPng(dir.File("strip.png"), 16, 16, {kOpaque | kRed, kOpaque | kGreen, kOpaque | kBlue, kOpaque | kYellow});
  // Speed 30: a step every third pass.
  const CaptureRun run = RunShow(dir, Base() + AnimationSlot("ZOANIM2", "strip.png", 4, 30, 100, 100), {"capture 120-143"});
  std::vector<uint32_t> colours;
  for (int f = 120; f <= 143; ++f) colours.push_back(run.Frame(f).At(108, 108));
  const std::vector<uint32_t> cycle = {kRed, kGreen, kBlue, kYellow};
  const size_t start = static_cast<size_t>(std::find(cycle.begin(), cycle.end(), colours[0]) - cycle.begin());
  ASSERT_LT(start, 4u) << std::hex << colours[0];
  // Runs of three frames each, in the strip's order.
  int run_start = 0;
  while (run_start < 24 && colours[static_cast<size_t>(run_start)] == colours[0]) ++run_start;
  for (int i = run_start; i < 24; ++i)
    EXPECT_EQ(colours[static_cast<size_t>(i)], cycle[(start + 1 + static_cast<size_t>((i - run_start) / 3)) % 4]) << i;
}

TEST(PictureLayers, TheOpeningAnimationHoldsItsLastFrameAndPlaysBackOnExit) {
  REQUIRE_WINE();
  TempDir dir;
  WriteStripPng(dir.File("strip.png"), 16, 16, {kOpaque | kRed, kOpaque | kGreen, kOpaque | kBlue, kOpaque | kYellow});
  const CaptureRun run = RunShow(dir, Base() + AnimationSlot("ZOMK_AN", "strip.png", 4, 60, 100, 100) +
                                      Field("opening", 1) + Field("reverse_on_exit", 1),
                             {"key 200 down ESC", "capture 94,96,150,190-212", "stop 400"});
  // It starts at frame 0 with the main loop (frames 92 and 93 lie under the
  // start's black), steps every second frame and stops on its last frame.
  EXPECT_EQ(run.Frame(94).At(108, 108), kGreen);
  EXPECT_EQ(run.Frame(96).At(108, 108), kBlue);
  EXPECT_EQ(run.Frame(150).At(108, 108), kYellow);
  EXPECT_EQ(run.Frame(199).At(108, 108), kYellow);
  // After ESC it runs backwards to its first frame and stays there.
  std::vector<uint32_t> back;
  for (int f = 200; f <= 212; ++f) {
    const uint32_t c = run.Frame(f).At(108, 108);
    const bool pure = c == kRed || c == kGreen || c == kBlue || c == kYellow;
    if (!pure) break;  // the screen fades once it is back at the start
    if (back.empty() || back.back() != c) back.push_back(c);
  }
  EXPECT_EQ(back, (std::vector<uint32_t>{kYellow, kBlue, kGreen, kRed}));
  EXPECT_EQ(run.Report("end"), "program");
}

TEST(PictureLayers, BobsDriftAcrossTheirArea) {
  REQUIRE_WINE();
  TempDir dir;
  WriteSolidPng(dir.File("bob.png"), 16, 16, kOpaque | kWhite);
  const std::string manifest =
      Base() + AnimationSlot("ZOANIM2", "bob.png", 1, 0, -100, -100) + "[ZO_ANMP]\n" + Field("bob_count", 24) +
      Field("area_left", 40) + Field("area_top", 40) + Field("area_right", 280) + Field("area_bottom", 200) +
      "speed_x = 3.0\nspeed_y = 1.0\n" + Field("enabled", 1);
  const CaptureRun run = RunShow(dir, manifest, {"capture 120 140"});
  const auto lit = [](const Image& image) {
    int n = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) n += (image.At(x, y) >> 16) >= 0x80;
    return n;
  };
  const Image a = run.Frame(120), b = run.Frame(140);
  ASSERT_FALSE(a.empty());
  // Twenty-four bobs of 16 x 16 at 20 % to 100 % of their size (some may
  // overlap).
  EXPECT_GT(lit(a), 800);
  EXPECT_LT(lit(a), 24 * 256 + 100);
  EXPECT_NE(a.rgb, b.rgb) << "they move";
}

// A magenta sign resting at (140, 100) that came down from above and
// leaves to the left; a grey square that fades with the screen. The show
// fades in from black (255 frames); ESC at frame 400: the sign leaves first
// (18 frames at 10 pixels), then the screen fades.
TEST(PictureLayers, TheSignLeavesBeforeTheScreenFades) {
  REQUIRE_WINE();
  TempDir dir;
  WriteSolidPng(dir.File("sign.png"), 40, 20, 0xFFFF00FF);
  WriteSolidPng(dir.File("grey.png"), 40, 40, 0xFF808080);
  const std::string manifest =
      Base(0) + "[ZO_SIGN]\npicture_file = \"sign.png\"\n" + Field("x", 140) + Field("y", 100) +
      Field("in_mode", 2) + Field("out_mode", 3) + Field("blend_src", 5) + Field("blend_dst", 6) +
      "[ZOMK_G1]\npicture_file = \"grey.png\"\n" + Field("x", 20) + Field("y", 180) +
      Field("scale_x_percent", 100) + Field("scale_y_percent", 100) + Field("blend_src", 5) + Field("blend_dst", 6) +
      Field("alpha", 255);
  const CaptureRun run = RunShow(dir, manifest, {"key 400 down ESC", "capture 399,405,418,430,445", "stop 600"});
  EXPECT_EQ(run.Frame(399).At(150, 105), 0xFF00FFu) << "at rest";
  const Image leaving = run.Frame(405);
  EXPECT_NE(leaving.At(175, 105), 0xFF00FFu) << "moving left";
  EXPECT_EQ(leaving.At(100, 105), 0xFF00FFu);
  EXPECT_EQ(leaving.At(30, 190), 0x808080u) << "no fade while the sign leaves";
  EXPECT_NE(run.Frame(418).At(5, 105), 0xFF00FFu) << "gone";
  const int grey_430 = static_cast<int>(run.Frame(430).At(30, 190) & 0xFF);
  const int grey_445 = static_cast<int>(run.Frame(445).At(30, 190) & 0xFF);
  EXPECT_LT(grey_430, 0x80) << "the fade has begun once the sign is gone";
  EXPECT_LT(grey_445, grey_430);
  EXPECT_EQ(run.Report("end"), "program");
}

// The four ways a show can end, each with ESC at frame 400 (after the fade
// from black): at once; fading out; playing the opening animation back and
// then fading; fading the layers and then playing it back. A grey picture
// sprite shows the layers' fade, the animation its play.
TEST(PictureLayers, TheFourEndingsFrameByFrame) {
  REQUIRE_WINE();
  struct Case {
    const char* name;
    int intro_mode, reverse, fade_layers;
    int first_frame, last_frame;  // the range the last presented frame lies in
    bool played_back_by_403;      // the animation has left its last frame three frames after ESC
    bool layers_fade;             // the picture sprite fades while the animation stays bright
  };
  const Case cases[] = {
      {"at once", 1, 0, 0, 399, 399, false, false},
      {"fade out", 0, 0, 0, 448, 453, false, false},
      {"play back, then fade", 0, 1, 0, 452, 462, true, false},
      {"fade the layers, then play back", 0, 1, 1, 452, 462, false, true},
  };
  TempDir dir;
  WriteStripPng(dir.File("strip.png"), 16, 16, {kOpaque | kRed, kOpaque | kGreen, kOpaque | kBlue, kOpaque | kYellow});
  WriteSolidPng(dir.File("grey.png"), 40, 40, 0xFF808080);
  const std::string after = MarkProgram(dir, "after.exe");
  int n = 0;
  for (const Case& c : cases) {
    ShowSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.intro_mode = c.intro_mode;
    settings.run_after_exit = WinePath(after);
    const std::string manifest =
        SettingsManifest(settings) + AnimationSlot("ZOMK_AN", "strip.png", 4, 60, 100, 100) + Field("opening", 1) +
        Field("reverse_on_exit", c.reverse) + Field("fade_layers_on_exit", c.fade_layers) +
        "[ZOMK_G1]\npicture_file = \"grey.png\"\n" + Field("x", 20) + Field("y", 180) +
        Field("scale_x_percent", 100) + Field("scale_y_percent", 100) + Field("blend_src", 5) + Field("blend_dst", 6) +
        Field("alpha", 255);
    const std::string name = "ending" + std::to_string(n++);
    const CaptureRun run = RunShow(dir, manifest, {"key 400 down ESC", "capture 399,403,430", "stop 700"}, name);
    EXPECT_EQ(run.Report("end"), "program") << c.name;
    EXPECT_EQ(run.Report("run_after_exit"), "program \"" + WinePath(after) + "\"") << c.name;
    const int frames = std::stoi(run.Report("frames"));
    EXPECT_GE(frames, c.first_frame) << c.name;
    EXPECT_LE(frames, c.last_frame) << c.name;
    EXPECT_EQ(run.Frame(399).At(30, 190), 0x808080u) << c.name;
    if (frames < 403) continue;
    const uint32_t at_403 = run.Frame(403).At(108, 108);
    const bool still_yellow = (at_403 >> 16) > 0xE0 && (at_403 >> 8 & 0xFF) > 0xE0 && (at_403 & 0xFF) == 0;
    EXPECT_EQ(!still_yellow, c.played_back_by_403) << c.name << std::hex << ": " << at_403;
    if (c.layers_fade) {
      // Thirty frames into the fade: the picture sprite's alpha is down to
      // 255 - 150; animation 1 is never lowered by the exit fade.
      EXPECT_LT(run.Frame(430).At(30, 190) & 0xFF, 0x60u) << c.name;
      EXPECT_EQ(run.Frame(430).At(108, 108), kYellow) << c.name;
    }
  }
}

// Three entries over a bar picture, moved with the cursor keys: the bar
// stands on the cursor's entry, and Enter switches the entry's text.
TEST(PictureLayers, TheTrainerBarFollowsTheCursorAndEnterSwitchesTheText) {
  REQUIRE_WINE();
  TempDir dir;
  WriteFontPng(dir.File("font.png"), 16, 10, 6);
  WriteSolidPng(dir.File("bar.png"), 16, 16, 0xFF404040);  // a marker left of the entries
  WriteTextFile(dir.File("menu.txt"), "AAA\r\nBBB\r\nCCC\r\nXXX\r\nYYY\r\nZZZ");
  const std::string manifest =
      Base() + "[ZOMK_F3]\nfont1_picture_file = \"font.png\"\nfont1_blend_src = 5\nfont1_blend_dst = 6\n"
               "font1_glyph_width = 16\nfont1_glyph_height = 16\nfont1_columns = 10\nfont1_rows = 6\n" +
      "[ZOMK_TR]\n" + Field("entry_count", 3) + Field("entry_length", 10) + Field("menu_x", 40) + Field("menu_y", 40) +
      Field("scale_x_percent", 100) + Field("scale_y_percent", 100) + Field("letter_spacing", 16) +
      Field("line_spacing", 30) + Field("enabled", 1) + Field("bar_blend_src", 5) + Field("bar_blend_dst", 6) +
      Field("bar_scale_x_percent", 100) + Field("bar_x", 20) + "trainer_text_file = \"menu.txt\"\n" +
      "[ZOMK_TB]\npicture_file = \"bar.png\"\n";
  const CaptureRun run =
      RunShow(dir, manifest, {"tap 120 DOWN", "tap 130 ENTER", "capture 110,125,140"});
  const Image before = run.Frame(110), moved = run.Frame(125), switched = run.Frame(140);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.At(25, 45), 0x404040u) << "the bar on the first entry";
  EXPECT_EQ(moved.At(25, 75), 0x404040u) << "on the second after cursor down";
  EXPECT_EQ(moved.At(25, 45), 0u);
  EXPECT_EQ(GlyphOfColour(before.At(40 + 8, 70 + 8)), 'B' - 32);
  EXPECT_EQ(GlyphOfColour(switched.At(40 + 8, 70 + 8)), 'Y' - 32) << "the second entry's other text";
  EXPECT_EQ(GlyphOfColour(switched.At(40 + 8, 40 + 8)), 'A' - 32);
}

TEST(PictureLayers, CtrlF12ShowsTheDiagnosticsAndASecondHidesThem) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunShow(dir, Base(),
                                 {"key 110 down LCTRL", "tap 111 F12", "key 113 up LCTRL", "key 130 down LCTRL",
                                  "tap 131 F12", "key 133 up LCTRL", "capture 105,120,140"});
  const auto light = [](const Image& image) {
    int n = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 320; ++x) n += (image.At(x, y) & 0xFF) > 160;
    return n;
  };
  EXPECT_EQ(light(run.Frame(105)), 0);
  EXPECT_GT(light(run.Frame(120)), 200) << "the lines' text";
  EXPECT_EQ(light(run.Frame(140)), 0);
}

}  // namespace
