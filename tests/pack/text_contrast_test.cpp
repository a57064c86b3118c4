// marquee-text-contrast on frames of our own: a text is the pixels a run
// without it changes, its contrast that of those pixels against what lies
// behind them, and the 3D object must keep clear of every text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/pack/test_files.h"
#include "tests/support/pictures.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr uint32_t kBehind = 0xFF101010;

struct Box {
  int x, y, width, height;
  uint32_t argb;
};

// frame-00001.png in `dir`: the dark ground with the boxes on it.
void WriteFrame(const std::filesystem::path& dir, const std::vector<Box>& boxes) {
  std::filesystem::create_directories(dir);
  std::vector<uint32_t> pixels(kWidth * kHeight, kBehind);
  for (const Box& b : boxes)
    for (int y = b.y; y < b.y + b.height; ++y)
      for (int x = b.x; x < b.x + b.width; ++x) pixels[y * kWidth + x] = b.argb;
  WritePixelsPng((dir / "frame-00001.png").string(), kWidth, kHeight, pixels);
}

struct Case {
  const char* what;
  Box text;
  Box object;
  int status;
  const char* said;
};

class TextContrast : public testing::TestWithParam<Case> {};

TEST_P(TextContrast, MeasuresTheTextAgainstWhatLiesBehindIt) {
  const Case& c = GetParam();
  ScratchDir dir;
  WriteFrame(dir / "whole", {c.text, c.object});
  WriteFrame(dir / "pager", {c.object});
  WriteFrame(dir / "object", {c.text});
  const RunOutput run = RunShell(std::string("'") + MARQUEE_TEXT_CONTRAST_EXE + "' --least 3 --frames 1 '" +
                                 (dir / "whole").string() + "' --object '" + (dir / "object").string() +
                                 "' pager='" + (dir / "pager").string() + "'");
  EXPECT_EQ(run.status, c.status) << run.output;
  EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
}

// The text is 30 x 12 pixels (360, enough to count as on the screen); the
// object 8 x 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextContrast,
    testing::Values(Case{"light text, the object far off", {4, 4, 30, 12, 0xFFC8C8C8}, {50, 36, 8, 8, 0xFFFF0000}, 0,
                         "contrast 11.37 : 1"},
                    Case{"dim text", {4, 4, 30, 12, 0xFF383838}, {50, 36, 8, 8, 0xFFFF0000}, 1, "TOO LOW"},
                    Case{"the object beside the text", {4, 4, 30, 12, 0xFFC8C8C8}, {40, 10, 8, 8, 0xFFFF0000}, 1,
                         "BEHIND TEXT"},
                    Case{"too few pixels for a text", {4, 4, 10, 10, 0xFF383838}, {50, 36, 8, 8, 0xFFFF0000}, 0,
                         "not on the screen"}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
