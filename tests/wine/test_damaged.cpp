// A sample of damaged templates (tools/damage: every kind of damage on the
// shipped intro, two on examples) through the capture tool: each starts,
// renders, takes the ESC after the pre-roll and ends through its exit
// sequence, with exit code 0. The layers that stayed off are printed. The
// whole corpus runs with tools/damaged.sh.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "tests/wine/harness.h"
#include "tools/damage/damage.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
  const char* source;  // the shipped intro ("content") or an example
  int index;           // the damaged template's number (its kind is index % kDamageKinds)
};

const Sample kSamples[] = {{"content", 0}, {"content", 1}, {"content", 2}, {"content", 3},
                           {"content", 4}, {"content", 5}, {"content", 6}, {"content", 7},
                           {"content", 8}, {"content", 9}, {"trainer-keys", 14}, {"ending-layers", 19}};

void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.source << " " << sample.index; }

class DamagedTemplate : public testing::TestWithParam<Sample> {};

TEST_P(DamagedTemplate, StartsRendersAndEndsThroughItsExitSequence) {
  REQUIRE_WINE();
  const Sample sample = GetParam();
  const fs::path top = MARQUEE_SOURCE_DIR;
  const fs::path manifest =
      std::string(sample.source) == "content" ? top / "content/manifest.toml" : top / "examples" / sample.source / "manifest.toml";
  TempDir dir;
  const std::string good = dir.File("good.bin");
  int status = 0;
  const std::string output = Shell("'" + std::string(std::getenv("MARQUEE_PACK")) + "' build '" + manifest.string() +
                                       "' -o '" + good + "'", &status);
  ASSERT_EQ(status, 0) << output;
  std::ifstream in(good, std::ios::binary);
  std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DamageSources sources;
  for (const char* effect : {"phong.fx", "noise_texture.fx"}) {
    std::ifstream text(top / "tests/hlsl/corpus" / effect);
    sources.effects.emplace_back(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
  }
  const std::string done = DamageTemplate(block, sample.source, sample.index, sources);
  const std::string damaged = dir.File("damaged.bin");
  std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(block.data()),
                                                 static_cast<std::streamsize>(block.size()));
  const CaptureRun run = RunCapture(dir, damaged, {"key 240 down ESC", "stop 4800"});
  std::printf("%s-%03d %s\n  layers_off %s\n", sample.source, sample.index, done.c_str(), run.Report("layers_off").c_str());
  EXPECT_EQ(run.Report("end"), "program") << done << ": the exit sequence did not end by frame 4800";
  EXPECT_EQ(run.Report("exit_code"), "0") << done;
  EXPECT_GE(std::atoi(run.Report("frames").c_str()), 239) << done << ": it ended before the ESC";
  EXPECT_EQ(run.status, 0) << done;
}

INSTANTIATE_TEST_SUITE_P(Sample, DamagedTemplate, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<Sample>& info) {
                           std::string name = std::string(info.param.source) + "_" + std::to_string(info.param.index);
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
