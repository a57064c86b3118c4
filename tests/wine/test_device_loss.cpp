// A device lost for a long time: the show keeps running while nothing is
// shown, the memory stays flat, and the first frame after the reset is
// the same as that frame of a run without the loss. The hold here is
// 1,800 frames (half a minute of virtual time); tests/bench/device_lost_hour.sh
// holds it for an hour.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/wine/harness.h"

namespace {

constexpr int kLostFrom = 200;
constexpr int kLostFrames = 1800;
constexpr int kFirstWhole = kLostFrom + kLostFrames + 1;  // the reset comes in the frame after the loss
// The most the private bytes may grow from early in the hold to its end.
constexpr long kGrowthBoundKb = 512;

struct MemorySample {
  int frame = 0;
  long working_set_kb = 0;
  long private_kb = 0;
};

std::vector<MemorySample> MemorySamples(const CaptureRun& run) {
  std::vector<MemorySample> samples;
  for (const std::string& line : run.ReportAll("memory")) {
    std::istringstream words(line);
    MemorySample sample;
    if (words >> sample.frame >> sample.working_set_kb >> sample.private_kb) samples.push_back(sample);
  }
  return samples;
}

TEST(DeviceLoss, AShowLostForLongKeepsItsMemoryAndComesBackWhole) {
  REQUIRE_WINE();
  TempDir dir;
  const std::string block = dir.File("show.bin");
  int status = 0;
  const std::string output = Shell("'" + std::string(std::getenv("MARQUEE_PACK")) + "' build '" +
                                       std::string(MARQUEE_SOURCE_DIR) + "/tests/wine/shows/device_lost.toml' -o '" +
                                       block + "' 2>&1",
                                   &status);
  ASSERT_EQ(status, 0) << output;
  const std::string first_whole = std::to_string(kFirstWhole);
  const CaptureRun lost = RunCapture(
      dir, block,
      {"lose " + std::to_string(kLostFrom) + " " + std::to_string(kLostFrames), "capture " + first_whole,
       "memory " + std::to_string(kLostFrom - 1) + " " + std::to_string(kLostFrom + 300) + " " +
           std::to_string(kLostFrom + kLostFrames / 2) + " " + std::to_string(kLostFrom + kLostFrames - 1) + " " +
           first_whole},
      "lost");
  const CaptureRun kept = RunCapture(dir, block, {"capture " + first_whole}, "kept");

  EXPECT_EQ(lost.Report("end"), "frames");
  EXPECT_EQ(lost.Report("unshown_frames"), std::to_string(kLostFrames + 1));
  EXPECT_EQ(lost.Report("reset_result"), "0x00000000");
  EXPECT_EQ(lost.Report("failed_calls"), "0") << lost.Report("failed_call");
  EXPECT_EQ(kept.Report("failed_calls"), "0") << kept.Report("failed_call");

  const std::vector<MemorySample> memory = MemorySamples(lost);
  ASSERT_EQ(memory.size(), 5u);
  EXPECT_LE(memory[3].private_kb - memory[1].private_kb, kGrowthBoundKb)
      << "private bytes at frame " << memory[1].frame << ": " << memory[1].private_kb << " KiB, at "
      << memory[3].frame << ": " << memory[3].private_kb << " KiB";
  EXPECT_LE(memory[3].working_set_kb - memory[1].working_set_kb, kGrowthBoundKb);

  const Image after = lost.Frame(kFirstWhole), same = kept.Frame(kFirstWhole);
  ASSERT_FALSE(after.empty());
  ASSERT_FALSE(same.empty());
  EXPECT_EQ(after.width, 320);
  EXPECT_TRUE(after.rgb == same.rgb) << "the first frame after the reset differs from that frame without the loss";
}

}  // namespace
