// Every example intro packs and plays: the authoring tool builds its
// manifest, and the capture tool runs it for three seconds without a failed
// device call, showing something.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/wine/harness.h"

namespace fs = std::filesystem;

namespace {

TEST(Examples, EveryExamplePacksAndPlays) {
  REQUIRE_WINE();
  const fs::path examples = fs::path(MARQUEE_SOURCE_DIR) / "examples";
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(examples)) {
    const fs::path manifest = entry.path() / "manifest.toml";
    if (!fs::exists(manifest)) continue;
    ++count;
    const std::string name = entry.path().filename();
    TempDir dir;
    const std::string block = dir.File(name + ".bin");
    int status = 0;
    const std::string output =
        Shell("'" + std::string(std::getenv("MARQUEE_PACK")) + "' build '" + manifest.string() + "' -o '" + block + "'",
              &status);
    ASSERT_EQ(status, 0) << name << ": " << output;
    const CaptureRun run = RunCapture(dir, block, {"capture 180"}, name);
    EXPECT_EQ(run.Report("end"), "frames") << name;
    EXPECT_EQ(run.Report("failed_calls"), "0") << name << ": " << run.Report("failed_call");
    const Image frame = run.Frame(180);
    ASSERT_FALSE(frame.empty()) << name;
    int lit = 0;
    for (int y = 0; y < frame.height; y += 4)
      for (int x = 0; x < frame.width; x += 4) lit += frame.At(x, y) != 0;
    EXPECT_GT(lit, 1000) << name << ": the frame is dark";
  }
  EXPECT_GE(count, 7);
}

}  // namespace
