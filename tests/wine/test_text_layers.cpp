// The logo, a picture sprite, a scroller line and a complete pager page in
// captured frames of a small show, and what a layer's pass selector does.
// The pictures are fixtures of one colour each; the font's every cell has a
// colour of its own (tests/support/pictures.h), so a pixel names its glyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/manifests.h"
#include "tests/support/pictures.h"
#include "tests/wine/harness.h"

namespace {

constexpr int kCell = 16;

// A 320 x 240 window without fades, every element at once.
std::string BaseManifest() {
  ShowSettings settings;
  settings.width = 320;
  settings.height = 240;
  settings.intro_mode = 1;
  return SettingsManifest(settings);
}

std::string FontSlot() {
  return "[ZOMK_F3]\nfont1_picture_file = \"font.png\"\nfont1_blend_src = 5\nfont1_blend_dst = 6\n"
         "font1_glyph_width = 16\nfont1_glyph_height = 16\nfont1_columns = 10\nfont1_rows = 6\n";
}

TEST(TextLayers, LogoPictureScrollerAndPageAtTheirPlaces) {
  REQUIRE_WINE();
  TempDir dir;
  WriteFontPng(dir.File("font.png"), kCell, 10, 6);
  WriteSolidPng(dir.File("red.png"), 40, 20, 0xFFFF0000);
  WriteSolidPng(dir.File("green.png"), 20, 20, 0xFF00FF00);
  WriteTextFile(dir.File("page.txt"), "HELLO\r\n");
  const std::string manifest =
      BaseManifest() + FontSlot() + PictureSlot("ZOMK_L0", "red.png", 10, 10, 0) +
      PictureSlot("ZOMK_G1", "green.png", 100, 10, 0) +
      "[ZOMK_S1]\ny = 200\nscale_x_percent = 100\nscale_y_percent = 100\nmode = 0\nenabled = 1\n"
      "[ZOMK_TX]\ntext1 = \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\n"
      "[ZOMK_PG]\nlines_per_page = 1\nline_length = 20\nhold_ms = 1000000000\ntext_x = 20\ntext_y = 100\n"
      "scale_x_percent = 100\nscale_y_percent = 100\nletter_spacing = 16\nline_spacing = 16\nenabled = 1\n"
      "in_placement = 1\nstart_alpha = 255\nstart_scale_x_percent = 100\nstart_scale_y_percent = 100\n"
      "pager_text_file = \"page.txt\"\n";
  const CaptureRun run = RunCapture(dir, BuildTemplate(dir, manifest), {"capture 150"});
  EXPECT_EQ(run.Report("failed_calls"), "0") << run.Report("failed_call");
  const Image frame = run.Frame(150);
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame.At(30, 20), 0xFF0000u) << "the logo";
  EXPECT_EQ(frame.At(110, 20), 0x00FF00u) << "the picture sprite";
  const std::string page = "HELLO";
  for (size_t i = 0; i < page.size(); ++i)
    EXPECT_EQ(GlyphOfColour(frame.At(20 + kCell * static_cast<int>(i) + 8, 108)), page[i] - 32)
        << "page letter " << i;
  // The scroller's line: glyphs of consecutive letters, left to right.
  std::vector<int> line;
  for (int x = 0; x < 320; ++x) {
    const int glyph = GlyphOfColour(frame.At(x, 208));
    if (glyph >= 0 && (line.empty() || line.back() != glyph)) line.push_back(glyph);
  }
  ASSERT_GE(line.size(), 18u);
  for (size_t i = 1; i < line.size(); ++i)
    EXPECT_EQ(line[i], line[i - 1] == 'Z' - 32 ? 'A' - 32 : line[i - 1] + 1) << "letter " << i;
}

// A half-transparent white square whose timer starts after a second: drawn
// in the early pass (2) it appears in the frame its timer starts, in the late
// pass (0) a frame later (late draws reach the next frame's picture); in
// both passes (1) it is drawn twice a frame, so it is lighter.
TEST(TextLayers, ThePassSelectorChoosesTheFrameAndTheNumberOfDraws) {
  REQUIRE_WINE();
  struct Case {
    int pass_select;
    int first_frame_offset;  // against the early pass
    uint32_t steady;
  };
  const Case cases[] = {{2, 0, 0x808080}, {0, 1, 0x808080}, {1, 0, 0xC0C0C0}};
  TempDir dir;
  WriteSolidPng(dir.File("white.png"), 20, 20, 0xFFFFFFFF);
  int early_first = -1;
  for (const Case& c : cases) {
    const std::string name = "pass" + std::to_string(c.pass_select);
    const std::string manifest = BaseManifest() + "[ZO_STTM]\nstart_delay_ms = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000]\n" +
                                 PictureSlot("ZOMK_G1", "white.png", 100, 100, c.pass_select, 128);
    const CaptureRun run = RunCapture(dir, BuildTemplate(dir, manifest, name), {"capture 140-180"}, name);
    int first = -1;
    for (int f = 140; f <= 180 && first < 0; ++f) {
      const Image frame = run.Frame(f);
      ASSERT_FALSE(frame.empty()) << name << " frame " << f;
      if (frame.At(110, 110) != 0) first = f;
    }
    ASSERT_GT(first, 140) << name;
    if (c.pass_select == 2) early_first = first;
    EXPECT_EQ(first - early_first, c.first_frame_offset) << name;
    uint32_t grey = run.Frame(180).At(110, 110);
    const auto near = [](uint32_t a, uint32_t b) {
      for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d < -2 || d > 2) return false;
      }
      return true;
    };
    EXPECT_TRUE(near(grey, c.steady)) << name << std::hex << ": " << grey;
  }
}

}  // namespace
