// Every example intro packs, plays and ends: the authoring tool builds its
// manifest, the capture tool runs it without a failed device call, showing
// something, and an ESC ends it through its own exit sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/wine/harness.h"

namespace fs = std::filesystem;

namespace {

// The names come back sorted because directory iteration has no set order, so the test instances
// keep a stable one. A folder without a manifest.toml is passed over.
std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(MARQUEE_SOURCE_DIR) / "examples"))
    if (fs::exists(entry.path() / "manifest.toml")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// "x y w h" of a report line.
std::vector<int> Numbers(const std::string& line) {
  // Starting from four zeros keeps every index valid when the line is empty or holds fewer
  // numbers.
  std::vector<int> numbers(4, 0);
  std::sscanf(line.c_str(), "%d %d %d %d", &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
  return numbers;
}

class Example : public testing::TestWithParam<std::string> {};

TEST_P(Example, PacksPlaysAndEndsThroughItsExitSequence) {
  REQUIRE_WINE();
  const std::string name = GetParam();
  const fs::path manifest = fs::path(MARQUEE_SOURCE_DIR) / "examples" / name / "manifest.toml";
  TempDir dir;
  const std::string block = dir.File(name + ".bin");
  int status = 0;
  const std::string output =
      Shell("'" + std::string(std::getenv("MARQUEE_PACK")) + "' build '" + manifest.string() + "' -o '" + block + "'",
            &status);
  ASSERT_EQ(status, 0) << output;

  // The capture at 180 comes before the ESC at 240, so the picture shows the intro still playing.
  // The stop at 2400 bounds a run that does not end by itself.
  const CaptureRun run = RunCapture(dir, block, {"capture 180", "key 240 down ESC", "stop 2400"}, name);
  EXPECT_EQ(run.Report("end"), "program") << "the exit sequence did not end by frame 2400";
  EXPECT_EQ(run.Report("exit_code"), "0");
  EXPECT_GE(std::atoi(run.Report("frames").c_str()), 239) << "it ended before the ESC";
  EXPECT_EQ(run.Report("failed_calls"), "0") << run.Report("failed_call");
  const Image frame = run.Frame(180);
  ASSERT_FALSE(frame.empty());
  // Every fourth pixel is sampled both ways, so one sample stands for 16 pixels: an 800 x 600
  // frame gives 200 x 150 = 30000 samples.
  int lit = 0;
  for (int y = 0; y < frame.height; y += 4)
    for (int x = 0; x < frame.width; x += 4) lit += frame.At(x, y) != 0;
  EXPECT_GT(lit, 1000) << "the frame is dark";

  if (name == "fullscreen") {
    EXPECT_EQ(run.Report("windowed"), "0");
  }
  if (name == "overlay-frame") {
    const std::vector<int> window = Numbers(run.Report("window"));
    // The overlay starts 40 left of and above the window: a window at 100,100 puts it at 60,60.
    // 880 x 680 is 800 x 600 with 40 added on each side.
    EXPECT_EQ(Numbers(run.Report("overlay")), (std::vector<int>{window[0] - 40, window[1] - 40, 880, 680}));
  }
}

INSTANTIATE_TEST_SUITE_P(Every, Example, testing::ValuesIn(ExampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so overlay-frame runs as overlay_frame. Folders differing only in -
                           // and _ would clash.
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(Examples, CoverTheLayersAndModesTheReadmeNames) {
  // The README's table and the folders agree: an example added or removed
  // is said there.
  const std::vector<std::string> names = ExampleNames();
  // Without this floor, an empty list would pass the loop below unchecked.
  EXPECT_GE(names.size(), 24u);
  std::ifstream readme(fs::path(MARQUEE_SOURCE_DIR) / "examples/README.md");
  ASSERT_TRUE(readme);
  const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
  // The bars and backquotes make the name fill a whole table cell, so a mention in prose or inside
  // a longer name does not count.
  for (const std::string& name : names) EXPECT_NE(text.find("| `" + name + "` |"), std::string::npos) << name;
}

}  // namespace
