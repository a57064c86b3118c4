// The raster bars in captured frames of small shows (320 x 240, 60 frames a
// second, the main loop from frame 92): a background whose left half is
// magenta and right half (51, 102, 153), recoloured by the shipped raster
// effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/manifests.h"
#include "tests/support/pictures.h"
#include "tests/wine/harness.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kMagenta = 0xFF00FF, kSteel = 0x336699;
// Eight bands, 30 pixels each when stretched over the 240-pixel screen.
const std::vector<uint32_t> kBands = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFFFFFF, 0x808080, 0x404040};

struct RasterSettings {
  float fx = 0, enabled = 0, value = 0.5f, key[3] = {0, 0, 0};
};

std::string Float(const std::string& name, float value) { return name + " = " + std::to_string(value) + "\n"; }

// The show: the background, the three rasters (raster n's picture is
// `pictures[n]`, a 1-pixel-wide column of colours) and the raster effect.
std::string RasterShow(const TempDir& dir, const RasterSettings (&r)[3], const std::vector<uint32_t> (&pictures)[3]) {
  ShowSettings settings;
  settings.width = 320;
  settings.height = 240;
  std::string manifest = SettingsManifest(settings);
  WriteHalvesPng(dir.File("bg.png"), 64, 64, kOpaque | kMagenta, kOpaque | kSteel, true);
  manifest += "[ZOMK_BG]\npicture_file = \"bg.png\"\nscroll_x = 0\nscroll_y = 0\n[ZOMK_RZ]\n";
  for (int n = 0; n < 3; ++n) {
    const std::string k = std::to_string(n + 1);
    manifest += Float("fx_" + k, r[n].fx) + Float("enabled_" + k, r[n].enabled) + Float("value_" + k, r[n].value) +
                Float("key_r_" + k, r[n].key[0]) + Float("key_g_" + k, r[n].key[1]) + Float("key_b_" + k, r[n].key[2]);
  }
  for (int n = 0; n < 3; ++n) {
    if (pictures[n].empty()) continue;
    std::vector<uint32_t> argb;
    for (uint32_t c : pictures[n]) argb.push_back(kOpaque | c);
    const std::string file = "raster" + std::to_string(n + 1) + ".png";
    WritePixelsPng(dir.File(file), 1, static_cast<int>(argb.size()), argb);
    manifest += "[ZOMK_R" + std::to_string(n + 1) + "]\npicture_file = \"" + file + "\"\n";
  }
  manifest += "[ZOMK_ND]\nsource_file = " + TomlString(std::string(MARQUEE_SOURCE_DIR) + "/content/effects/raster.fx") + "\n";
  return manifest;
}

CaptureRun RunRasters(const TempDir& dir, const std::string& manifest, const std::string& frames) {
  return RunCapture(dir, BuildTemplate(dir, manifest), {"capture " + frames, "count CreateVertexBuffer"});
}

const std::vector<uint32_t> kNone[3] = {{}, {}, {}};

TEST(Rasters, AllSwitchedOffMeansNoPassAndOnesNotAtOneChangeNothing) {
  REQUIRE_WINE();
  const struct {
    float enabled[3];
    const char* passes;  // CreateVertexBuffer calls: one a frame while the pass runs
  } cases[] = {{{0, 0, 0}, ""}, {{0.4f, 0.4f, 0}, "run"}};
  for (const auto& c : cases) {
    TempDir dir;
    RasterSettings r[3];
    for (int n = 0; n < 3; ++n) {
      r[n].enabled = c.enabled[n];
      r[n].key[0] = 1, r[n].key[2] = 1;  // magenta
    }
    const CaptureRun run = RunRasters(dir, RasterShow(dir, r, {{0xFF0000}, {0x00FF00}, {}}), "100");
    EXPECT_EQ(run.Report("failed_calls"), "0") << run.Report("failed_call");
    const std::string calls = run.Report("calls");
    if (*c.passes) EXPECT_NE(calls, "CreateVertexBuffer 0") << "0.8 rounds to 1: the pass runs";
    else EXPECT_EQ(calls, "CreateVertexBuffer 0") << "no grab, no pass, no copy";
    const Image f = run.Frame(100);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.At(80, 120), kMagenta);
    EXPECT_EQ(f.At(240, 120), kSteel);
  }
}

TEST(Rasters, AKeyColourIsReplacedExactlyAndTheLaterRasterWins) {
  REQUIRE_WINE();
  TempDir dir;
  RasterSettings r[3];
  r[0].enabled = 1, r[0].key[0] = 1, r[0].key[2] = 1;                   // magenta: red over green
  r[1].enabled = 1, r[1].key[0] = 0.2f, r[1].key[1] = 0.4f, r[1].key[2] = 0.6f;  // (51, 102, 153) exactly
  r[2].enabled = 1, r[2].key[0] = 0.5f, r[2].key[1] = 0.5f, r[2].key[2] = 0.5f;  // between two levels
  const CaptureRun run = RunRasters(dir, RasterShow(dir, r, {{0xFF0000, 0x00FF00}, {0x0000FF}, {0xFFFFFF}}), "100");
  const Image f = run.Frame(100);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.At(80, 60), 0xFF0000u) << "raster 1 over its key, top half of its picture";
  EXPECT_EQ(f.At(80, 180), 0x00FF00u);
  EXPECT_EQ(f.At(240, 60), 0x0000FFu) << "a key of whole 1/255 steps matches";

  // The same key twice: the higher-numbered raster's colour.
  TempDir dir2;
  RasterSettings same[3];
  for (int n = 0; n < 2; ++n) same[n].enabled = 1, same[n].key[0] = 1, same[n].key[2] = 1;
  const CaptureRun both = RunRasters(dir2, RasterShow(dir2, same, {{0xFF0000}, {0x0000FF}, {}}), "100");
  const Image g = both.Frame(100);
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(g.At(80, 120), 0x0000FFu);
  EXPECT_EQ(g.At(240, 120), kSteel);

  // A key of 0.5 never matches an 8-bit pixel: a grey background of 128
  // stays.
  TempDir dir3;
  RasterSettings grey[3];
  grey[0].enabled = 1, grey[0].key[0] = grey[0].key[1] = grey[0].key[2] = 0.5f;
  std::string manifest = RasterShow(dir3, grey, {{0xFF0000}, {}, {}});
  WriteSolidPng(dir3.File("bg.png"), 8, 8, kOpaque | 0x808080);
  const CaptureRun half = RunRasters(dir3, manifest, "100");
  const Image h = half.Frame(100);
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h.At(160, 120), 0x808080u);
}

TEST(Rasters, ScrollingModesMoveOneScreenHeightEveryPeriodAndTheWobbleSwings) {
  REQUIRE_WINE();
  // Mode 2 (up) and 3 (down) with a period of 4 seconds: a second (60
  // frames) moves the bands a quarter of the screen, 60 pixels; four
  // seconds bring the picture back.
  for (const int mode : {2, 3}) {
    TempDir dir;
    RasterSettings r[3];
    r[0].fx = static_cast<float>(mode), r[0].enabled = 1, r[0].value = 4, r[0].key[0] = 1, r[0].key[2] = 1;
    const CaptureRun run = RunRasters(dir, RasterShow(dir, r, {kBands, {}, {}}), "100 160 340");
    const Image a = run.Frame(100), b = run.Frame(160), c = run.Frame(340);
    ASSERT_FALSE(a.empty() || b.empty() || c.empty());
    for (int y = 15; y < 240; y += 30) {
      const int moved = mode == 2 ? (y + 60) % 240 : (y + 180) % 240;
      EXPECT_EQ(b.At(80, y), a.At(80, moved)) << "mode " << mode << " y " << y;
      EXPECT_EQ(c.At(80, y), a.At(80, y)) << "mode " << mode << " y " << y;
      EXPECT_EQ(b.At(240, y), kSteel);
    }
  }
  // Mode 1, amplitude 0.25 screens: the bands swing a quarter screen (60
  // pixels) up and down, once every 2 pi seconds (377 frames). Frames every
  // quarter second over a whole swing, and the frame a period after the
  // first.
  TempDir dir;
  RasterSettings r[3];
  r[0].fx = 1, r[0].enabled = 1, r[0].value = 0.25f, r[0].key[0] = 1, r[0].key[2] = 1;
  std::vector<int> frames;
  for (int f = 100; f < 100 + 377; f += 15) frames.push_back(f);
  frames.push_back(100 + 377);
  std::string list;
  for (int f : frames) list += std::to_string(f) + " ";
  const CaptureRun run = RunRasters(dir, RasterShow(dir, r, {kBands, {}, {}}), list);
  // Where the red band begins in the left half, from frame 100's place,
  // within half a screen either way.
  const auto red_top = [](const Image& f) {
    for (int y = 0; y < 240; ++y)
      if (f.At(80, y) == kBands[0] && f.At(80, (y + 239) % 240) != kBands[0]) return y;
    return -1000;
  };
  const Image first = run.Frame(100);
  ASSERT_FALSE(first.empty());
  const int start = red_top(first);
  ASSERT_GE(start, 0);
  std::vector<int> shifts;
  for (int f : frames) {
    const Image image = run.Frame(f);
    ASSERT_FALSE(image.empty()) << f;
    const int top = red_top(image);
    ASSERT_GE(top, 0) << f;
    shifts.push_back((top - start + 240 + 120) % 240 - 120);
  }
  const auto [low, high] = std::minmax_element(shifts.begin(), shifts.end());
  EXPECT_NEAR(*high - *low, 120, 3) << "a quarter screen up and down";
  EXPECT_NEAR(shifts.back(), 0, 1) << "a period of 2 pi seconds brings it back";
  int turns = 0;  // one swing up and down turns at most twice
  for (size_t i = 1; i + 1 < shifts.size(); ++i)
    turns += (shifts[i] - shifts[i - 1]) * (shifts[i + 1] - shifts[i]) < 0;
  EXPECT_LE(turns, 2) << "not a faster swing";
}

}  // namespace
