// The 2D engine as it draws: sprites, their order, transform, blending,
// frames and animation, texture scrolling, drawing into textures, text and
// the clear colour. Each scene of engine-scenes.exe sets up a picture; the
// tests look at the captured frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/wine/harness.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF,
                   kYellow = 0xFFFF00, kCyan = 0x00FFFF;

struct Probe {
  int x, y;
  uint32_t colour;
};

// Runs a scene and checks the probes in the given frame.
void ExpectScene(const std::string& scene, int frame, const std::vector<Probe>& probes) {
  TempDir dir;
  const CaptureRun run = RunScene(dir, scene, {"capture " + std::to_string(frame)});
  const Image image = run.Frame(frame);
  ASSERT_FALSE(image.empty()) << scene;
  ASSERT_EQ(image.width, 320);
  for (const Probe& p : probes)
    EXPECT_EQ(image.At(p.x, p.y), p.colour) << scene << " frame " << frame << " at " << p.x << "," << p.y;
}

TEST(Sprites, ListOrderWinsOverQueueOrder) {
  REQUIRE_WINE();
  // Green B was made before red A; A's requests come first in the queue.
  ExpectScene("list_order", 1, {{60, 60, kRed}, {55, 100, kGreen}, {120, 60, kRed}, {5, 5, kBlack}});
}

TEST(Sprites, SetDrawOrderRaisesASpriteAboveTheOthers) {
  REQUIRE_WINE();
  ExpectScene("list_order_raised", 1, {{60, 60, kGreen}, {105, 60, kGreen}, {25, 25, kRed}, {150, 40, kRed}});
}

TEST(Sprites, OpaqueBlackIsTransparent) {
  REQUIRE_WINE();
  // Red clear colour; the picture's left half and the whole black sprite
  // are opaque black.
  ExpectScene("colour_key", 1, {{15, 30, kRed}, {40, 30, kWhite}, {120, 30, kRed}});
}

TEST(Sprites, ScaleKeepsTheTopLeftCornerAtTheDrawingPosition) {
  REQUIRE_WINE();
  // 40 x 40 at 200 % by 50 %: 80 x 20 from (100, 100).
  ExpectScene("scale", 1,
              {{101, 101, kWhite}, {178, 118, kWhite}, {98, 110, kBlack}, {182, 110, kBlack}, {140, 122, kBlack},
               {140, 98, kBlack}});
}

TEST(Sprites, RotationTurnsAboutTheScaledCentre) {
  REQUIRE_WINE();
  // An 80 x 20 bar at (100, 100) turned a quarter: 20 x 80 about (140, 110).
  ExpectScene("rotate", 1,
              {{140, 72, kWhite}, {140, 148, kWhite}, {132, 110, kWhite}, {148, 110, kWhite}, {105, 110, kBlack},
               {175, 110, kBlack}, {140, 66, kBlack}, {140, 154, kBlack}});
}

TEST(Sprites, BlendFactorsTakeEffectAndOutOfRangeValuesKeepTheOldOnes) {
  REQUIRE_WINE();
  // Red added onto green (ONE, ONE); the second pair was then set to 0 and
  // 14, which changes nothing.
  ExpectScene("blend", 1, {{50, 50, kYellow}, {150, 50, kYellow}});
  // Source 0 keeps SRCALPHA, destination ONE adds.
  ExpectScene("blend_partial", 1, {{50, 50, kYellow}});
}

TEST(Sprites, FrameChosenByTheDrawCallOnAStripOfFourPerRow) {
  REQUIRE_WINE();
  // Frame 5 is column 1 of row 1: cyan on the test strip.
  ExpectScene("frame_choice", 1, {{58, 58, kCyan}});
}

TEST(Sprites, AnimationAdvancesOneFramePerPass) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "animation_pass", {"capture 1 2"});
  // The first request of a pass shows the frame before the step, the two
  // after it the next frame: one step per pass however often it is drawn.
  const Image first = run.Frame(1), second = run.Frame(2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first.At(28, 28), kRed);
  EXPECT_EQ(first.At(68, 28), kGreen);
  EXPECT_EQ(first.At(108, 28), kGreen);
  EXPECT_EQ(second.At(28, 28), kGreen);
  EXPECT_EQ(second.At(68, 28), kBlue);
  EXPECT_EQ(second.At(108, 28), kBlue);
}

TEST(Textures, ScrollTextureByOneColumnWrapsTheFirstColumnToTheEnd) {
  REQUIRE_WINE();
  // Columns red, green, blue, yellow, scrolled one to the left and drawn at
  // ten times their size.
  ExpectScene("scroll", 1, {{5, 20, kGreen}, {15, 20, kBlue}, {25, 20, kYellow}, {35, 20, kRed}});
}

TEST(Pipeline, SpritesQueuedBeforeRenderToTextureLandInTheTexture) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "render_to_texture", {"capture 1-3"});
  const Image screen = run.Frame(1), target = run.Frame(2), managed = run.Frame(3);
  ASSERT_FALSE(screen.empty());
  ASSERT_FALSE(target.empty());
  ASSERT_FALSE(managed.empty());
  // Not on the screen: the frame is the clear colour where both were queued.
  EXPECT_EQ(screen.At(30, 30), kBlue);
  EXPECT_EQ(screen.At(220, 30), kBlue);
  // In the render target, copied to the screen.
  EXPECT_EQ(target.At(30, 30), kRed);
  // In the managed texture, over its own picture.
  EXPECT_EQ(managed.At(220, 30), kRed);
  EXPECT_EQ(managed.At(100, 100), kGreen);
}

TEST(Pipeline, TextAppearsAndClearColourIsRedInTheLowByte) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun text = RunScene(dir, "text", {"capture 1"});
  const Image image = text.Frame(1);
  ASSERT_FALSE(image.empty());
  // The face's edges are smoothed: count light grey and white, and find
  // the box of what is more than faintly lit.
  int light = 0, left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 10; y < 60; ++y)
    for (int x = 10; x < 200; ++x) {
      const uint32_t c = image.At(x, y);
      light += (c >> 16 & 0xFF) > 160 && (c >> 8 & 0xFF) > 160 && (c & 0xFF) > 160;
      if ((c & 0xFF) > 60) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
      if (c != kBlack) EXPECT_EQ(c >> 16 & 0xFF, c & 0xFF) << "grey, at " << x << ", " << y;
    }
  EXPECT_GT(light, 40) << "light text near (20, 20)";
  EXPECT_EQ(image.At(200, 200), kBlack);
  // Capitals from the pen to about the text's width, within its line.
  int width = 0, line_height = 0;
  std::sscanf(text.Report("text_box").c_str(), "%d %d", &width, &line_height);
  ASSERT_GT(width, 40);
  EXPECT_GE(left, 20);
  EXPECT_LE(left, 22);
  EXPECT_GE(right, 20 + width - 4);
  EXPECT_LT(right, 20 + width);
  EXPECT_GT(top, 20);
  EXPECT_LT(bottom, 20 + line_height);
  EXPECT_GT(bottom - top, line_height / 2) << "capitals more than half the line high";

  ExpectScene("clear_colour", 1, {{0, 0, kRed}, {319, 239, kRed}});
}

TEST(Textures, HostPictureBecomesATextureTheRightWayUp) {
  REQUIRE_WINE();
  ExpectScene("texture_from_image", 1, {{30, 14, kGreen}, {30, 26, kBlue}, {55, 20, kBlack}});
}

TEST(Textures, CopyTextureRectTakesARectangleAndResizeTextureStretches) {
  REQUIRE_WINE();
  ExpectScene("copy_and_resize", 1,
              {{20, 20, kGreen}, {28, 28, kGreen}, {35, 25, kBlack}, {105, 15, kRed}, {135, 15, kGreen}, {105, 45, kBlue},
               {135, 45, kYellow}});
}

TEST(Pipeline, GrabbedBackBufferComesBack) {
  REQUIRE_WINE();
  ExpectScene("grab", 2, {{30, 30, kRed}, {200, 200, kBlack}});
}

TEST(Engine, SpritesTextAndRenderTargetsSurviveADeviceReset) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "after_reset", {"capture 1 2"});
  const Image first = run.Frame(1), second = run.Frame(2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first.At(30, 30), kRed);
  int light = 0;
  for (int y = 95; y < 125; ++y)
    for (int x = 5; x < 80; ++x) light += (first.At(x, y) & 0xFF) > 160;
  EXPECT_GT(light, 20) << "text after the reset";
  EXPECT_EQ(second.At(220, 30), kRed) << "the re-created render target takes drawing";
}

TEST(Engine, OperationsGiveTheirResults) {
  REQUIRE_WINE();
  // One square per check of engine_scenes.cpp's "results" scene.
  constexpr int kChecks = 18;
  TempDir dir;
  const CaptureRun run = RunScene(dir, "results", {"capture 1"});
  const Image image = run.Frame(1);
  ASSERT_FALSE(image.empty());
  for (int i = 0; i < kChecks; ++i) EXPECT_EQ(image.At(8 + 12 * i, 8), kGreen) << "check " << i;
}

// Two runs of an animated scene give the same frames, and the scene does
// move: frame 3 and frame 100 differ.
TEST(CaptureTool, AnAnimatedSceneGivesTheSameFramesEveryRun) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun first = RunScene(dir, "animated", {"capture 3 100"});
  const CaptureRun second = RunScene(dir, "animated", {"capture 3 100"});
  EXPECT_EQ(first.Report("frames"), "100");
  for (int frame : {3, 100}) {
    const Image a = first.Frame(frame), b = second.Frame(frame);
    ASSERT_FALSE(a.empty()) << frame;
    EXPECT_EQ(a.rgb, b.rgb) << "frame " << frame;
  }
  EXPECT_NE(first.Frame(3).rgb, first.Frame(100).rgb);
}

// The sprite pass batches the draws of a sprite that share their blend
// factors: the pictures are the same as with a flush after every draw, and
// the batch draws only where the factors change (19 of the 78 draws a
// frame: the runs of the first sprite after its first) and at each
// sprite's end, which draws what is left; the device gets its state back
// once a pass, as it does once from the engine font's batch a frame.
TEST(Sprites, BatchedDrawsGiveTheSamePicturesAsAFlushEach) {
  REQUIRE_WINE();
  TempDir dir;
  const std::vector<std::string> script = {"capture 1 10 30", "count DrawIndexedPrimitiveUP",
                                           "count IDirect3DStateBlock9::Apply"};
  const CaptureRun batched = RunScene(dir, "mixed_blends", script);
  std::vector<std::string> unbatched_script = script;
  unbatched_script.push_back("unbatched");
  const CaptureRun unbatched = RunScene(dir, "mixed_blends", unbatched_script);
  EXPECT_EQ(batched.Report("failed_calls"), "0") << batched.Report("failed_call");
  const std::vector<std::string> batched_calls = batched.ReportAll("calls");
  const std::vector<std::string> unbatched_calls = unbatched.ReportAll("calls");
  EXPECT_EQ(batched_calls, (std::vector<std::string>{"DrawIndexedPrimitiveUP 660", "IDirect3DStateBlock9::Apply 60"}));
  EXPECT_EQ(unbatched_calls, (std::vector<std::string>{"DrawIndexedPrimitiveUP 2340", "IDirect3DStateBlock9::Apply 60"}));
  for (int frame : {1, 10, 30}) {
    const Image a = batched.Frame(frame), b = unbatched.Frame(frame);
    ASSERT_FALSE(a.empty()) << frame;
    int lit = 0;
    for (int y = 0; y < a.height; y += 2)
      for (int x = 0; x < a.width; x += 2) lit += a.At(x, y) != kBlack;
    EXPECT_GT(lit, 2000) << "frame " << frame;
    EXPECT_TRUE(a.rgb == b.rgb) << "frame " << frame << " differs";
  }
}

// The device is lost at frame 10 for five frames, then reset: the picture,
// made of one object of every kind a reset loses, is the same after as
// before, and the run had no failed call.
TEST(Engine, EveryKindOfDeviceObjectComesBackAfterALostDevice) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "reset_every_kind", {"lose 10 5", "capture 8 30"});
  EXPECT_EQ(run.Report("resets"), "1");
  EXPECT_EQ(run.Report("reset_result"), "0x00000000");
  EXPECT_EQ(run.Report("unshown_frames"), "6") << "frames 10 to 14 lost, 15 unshown while the reset happens";
  EXPECT_EQ(run.Report("failed_calls"), "0") << run.Report("failed_call");
  const Image before = run.Frame(8), after = run.Frame(30);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(before.At(30, 30), kRed);
  EXPECT_EQ(before.At(220, 170), kBlue) << "grabbed into the render target";
  // The background, moved 13 left and 7 up: the red cell at the top left
  // now ends at x 27 (above the red sprite).
  EXPECT_EQ(before.At(20, 5), kRed);
  EXPECT_EQ(before.At(30, 5), kGreen);
  EXPECT_EQ(before.At(108, 28), kCyan) << "frame 5 of the strip";
  EXPECT_EQ(before.rgb, after.rgb);
}

// A device lost for 300 frames while every frame queues sprites and text:
// a pass that cannot draw drops what it would have drawn, so the queues
// never hold more than a shown frame's, and the first frames after the
// reset draw as usual.
TEST(Engine, ALostDeviceDropsTheRequestsItsPassesCannotDraw) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "lost_queues", {"lose 5 300", "capture 4 310"});
  EXPECT_EQ(run.Report("resets"), "1");
  EXPECT_EQ(run.Report("unshown_frames"), "301");
  EXPECT_LE(std::stoi(run.Report("sprite_queue_peak")), 1) << "the late request alone";
  EXPECT_LE(std::stoi(run.Report("text_queue_peak")), 1);
  for (int frame : {4, 310}) {
    const Image image = run.Frame(frame);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.At(20, 20), kRed) << frame;
    EXPECT_EQ(image.At(80, 20), kRed) << frame;
  }
}

TEST(Pipeline, RenderToTextureKeepsAManagedTexturesSoftEdgesExactly) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "render_to_managed_texture", {"stop 1"});
  EXPECT_EQ(run.Report("render_result"), "1");
  EXPECT_EQ(run.Report("texture_kept"), "1") << "the scratch target must start as a copy of the texture";
}

// A mouse or keyboard whose poll fails reads as all up and is acquired
// again, instead of keeping the last bytes for the rest of the run.
TEST(Input, AFailedPollReadsAsUpAndAcquiresTheDeviceAgain) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun run = RunScene(dir, "input_poll_failure", {"fail GetDeviceState.mouse", "fail GetDeviceState.keyboard",
                                                               "count Acquire", "stop 1"});
  EXPECT_EQ(run.Report("opened"), "1 1");
  EXPECT_EQ(run.Report("keyboard_read"), "0 escape 0");
  EXPECT_EQ(run.Report("mouse_read"), "1 buttons 0 0");
  EXPECT_EQ(run.Report("calls"), "Acquire 4") << "two opens, two acquired again";
}

// Textures, sprite textures and background images are made without a PNG
// of each in between: the pictures of the shipped intro and the examples
// (the fonts cut into their glyphs, the border's texture made a sprite five
// times, each picture a background image at its size and stretched to the
// screen's), textures of one colour, of awkward texels, without alpha,
// render targets and a 16-bit format come out texel for texel as they did
// through the PNG.
TEST(Sprites, TexturesSpritesAndBackgroundsAreTheSameAsThroughAPng) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string top = MARQUEE_SOURCE_DIR;
  std::string list = "font " + WinePath(top + "/content/font1.png") + " 32 32\n" + "font " +
                     WinePath(top + "/content/font2.png") + " 64 64\n" + "border " +
                     WinePath(top + "/content/border.png") + "\n";
  std::set<std::string> pictures;
  for (const std::string folder : {"/content", "/examples/shared"})
    for (const auto& entry : std::filesystem::directory_iterator(top + folder))
      if (entry.path().extension() == ".png") pictures.insert(entry.path().string());
  ASSERT_GE(pictures.size(), 15u);
  for (const std::string& picture : pictures) list += "picture " + WinePath(picture) + "\n";
  WriteTextFile(dir.File("pictures.txt"), list);
  setenv("MARQUEE_SPRITE_PICTURES", WinePath(dir.File("pictures.txt")).c_str(), 1);
  const CaptureRun run = RunScene(dir, "sprite_texels", {"stop 1"});
  unsetenv("MARQUEE_SPRITE_PICTURES");
  ASSERT_EQ(run.Report("texels_done"), "1");
  const std::vector<std::string> cases = run.ReportAll("texels");
  EXPECT_EQ(cases.size(), 4 * pictures.size() + 60 + 60 + 4 + 5 + 4)
      << "each picture four ways, the glyphs, the border, the textures and background images of the rest";
  for (const std::string& line : cases) EXPECT_NE(line.find(" same "), std::string::npos) << line;
}

// In the player's build, whose floating point differs from the native
// build's, a texture level filled in batches holds what the interpreter
// gives each texel alone: for every operation on values at their edges and
// for the shipped and corpus texture shaders.
TEST(TextureShaders, ALevelFilledInBatchesIsTheInterpretersTexelByTexel) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string top = MARQUEE_SOURCE_DIR;
  WriteTextFile(dir.File("shaders.txt"), WinePath(top + "/content/effects/marble.fx") + "\n" +
                                             WinePath(top + "/tests/hlsl/corpus/noise_texture.fx") + "\n");
  setenv("MARQUEE_TEXTURE_SHADERS", WinePath(dir.File("shaders.txt")).c_str(), 1);
  const CaptureRun run = RunScene(dir, "texture_fills", {"stop 1"});
  unsetenv("MARQUEE_TEXTURE_SHADERS");
  const std::vector<std::string> fills = run.ReportAll("fill");
  EXPECT_EQ(fills.size(), 36u);
  for (const std::string& line : fills) EXPECT_NE(line.find(" same"), std::string::npos) << line;
}

TEST(CaptureTool, RecordsTheErrorBoxAndFeedsTheMusicFromItsClock) {
  REQUIRE_WINE();
  TempDir dir;
  const CaptureRun boxed = RunScene(dir, "error_box", {"stop 3"});
  EXPECT_EQ(boxed.Report("end"), "frames") << "the run goes on past the box";
  EXPECT_EQ(boxed.Report("error_boxes"), "1");
  EXPECT_EQ(boxed.Report("error_box"), "Error CreateEffect! | 3:14: unexpected '}'\\n5:1: missing ';'");
  TempDir dir2;
  const CaptureRun fed = RunScene(dir2, "music_feeder", {"stop 61"});
  // 59 frames of 1/60 s between the start and the stop: 983 ms, 98 calls.
  EXPECT_EQ(fed.Report("feeds"), "98");
}

}  // namespace
