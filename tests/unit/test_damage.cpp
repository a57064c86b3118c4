// Damaged templates (tools/damage): each kind of damage changes the block
// the same way from the same seed, and the shipped intro and every example,
// damaged every way, run headless through start-up, frames and an ESC to
// their end. The layer report names the layers that run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "app/layer_report.h"
#include "tests/support/headless_show.h"
#include "tests/support/test_block.h"
#include "tools/damage/damage.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Manifests() {
  std::vector<fs::path> manifests{fs::path(MARQUEE_SOURCE_DIR) / "content/manifest.toml"};
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(MARQUEE_SOURCE_DIR) / "examples"))
    if (fs::exists(entry.path() / "manifest.toml")) manifests.push_back(entry.path() / "manifest.toml");
  return manifests;
}

DamageSources Effects() {
  DamageSources sources;
  for (const char* name : {"phong.fx", "noise_texture.fx"}) {
    std::ifstream in(fs::path(MARQUEE_SOURCE_DIR) / "tests/hlsl/corpus" / name);
    sources.effects.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return sources;
}

TEST(Damage, EveryKindChangesTheBlockAndRepeatsFromItsSeed) {
  const std::vector<uint8_t> good = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "content/manifest.toml");
  ASSERT_FALSE(good.empty());
  const DamageSources sources = Effects();
  for (int k = 0; k < kDamageKinds; ++k) {
    const auto kind = static_cast<DamageKind>(k);
    for (uint32_t seed = 0; seed < 5; ++seed) {
      std::vector<uint8_t> a = good, b = good;
      std::mt19937 rng_a(seed), rng_b(seed);
      const std::string done = DamageBlock(a, kind, rng_a, sources);
      EXPECT_EQ(DamageBlock(b, kind, rng_b, sources), done);
      EXPECT_EQ(a, b) << DamageKindName(kind) << " " << seed;
      EXPECT_FALSE(done.empty());
      // A field set to the value it had already is the one damage that
      // may leave the block as it was.
      if (kind != DamageKind::kFieldValue) {
        EXPECT_NE(a, good) << DamageKindName(kind) << " " << seed << ": " << done;
      }
      for (int i = 0; i < kSlotCount; ++i)
        EXPECT_EQ(0, std::memcmp(a.data() + LayoutOf(SlotAt(i)).block_offset, LayoutOf(SlotAt(i)).tag, kSlotTagSize))
            << "the tags stay in place";
    }
  }
}

TEST(Damage, TheModelAndEffectDamagesFindTheirPayloads) {
  const std::vector<uint8_t> good = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "content/manifest.toml");
  const DamageSources sources = Effects();
  for (uint32_t seed = 0; seed < 20; ++seed) {
    std::vector<uint8_t> block = good;
    std::mt19937 rng(seed);
    EXPECT_NE(DamageBlock(block, DamageKind::kModelChunks, rng, sources).find("3DS chunk at"), std::string::npos);
    block = good;
    EXPECT_NE(DamageBlock(block, DamageKind::kEffectCut, rng, sources).find(" cut at "), std::string::npos);
  }
}

TEST(Damage, EveryDamagedTemplateStartsRunsAndEndsThroughItsExitSequence) {
  const DamageSources sources = Effects();
  // MARQUEE_DAMAGE_COUNT asks for more a template (under a sanitizer, say).
  const char* asked = std::getenv("MARQUEE_DAMAGE_COUNT");
  const int count = asked ? std::max(1, std::atoi(asked)) : 5 * kDamageKinds;
  // Damaged templates that once crashed the player or held its exit for
  // ever (a width of 1.9 billion pixels, a layer-fade switch of 0xFFFF0000,
  // a strip of 2^31 - 1 frames to play back), run whatever the count.
  const std::set<std::pair<std::string, int>> found = {{"content", 420}, {"ending-layers", 139}, {"ending-layers", 247}};
  int runs = 0;
  for (const fs::path& manifest : Manifests()) {
    const std::vector<uint8_t> good = BlockOfManifestFile(manifest);
    ASSERT_FALSE(good.empty());
    const std::string name = manifest.parent_path().filename().string();
    for (int i = 0; i < std::max(count, 420 + 1); ++i) {
      if (i >= count && !found.count({name, i})) continue;
      std::vector<uint8_t> block = good;
      const std::string done = DamageTemplate(block, name, i, sources);
      HeadlessOptions options;
      // ESC after the pre-roll; the exit is over 10 s after the longest wait
      // the settings imply, a minute at most for these (README).
      options.frames = 300 + 4560;
      options.escape_frame = 300;
      const HeadlessResult run = RunHeadlessShow(block.data(), options);
      const std::string what = name + " " + std::to_string(i) + " " + done;
      EXPECT_TRUE(run.ended) << what;
      EXPECT_EQ(run.exit_code, 0) << what;
      ++runs;
    }
  }
  EXPECT_GE(runs, 8 * count);
}

TEST(LayerReport, NamesTheLayersThatRun) {
  const std::vector<uint8_t> block = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "content/manifest.toml");
  HeadlessOptions options;
  options.frames = 600;  // past the pre-roll: the music plays
  RunHeadlessShow(block.data(), options);
  const std::string lines = LayerReportLines();
  const std::string on = lines.substr(0, lines.find('\n'));
  for (const char* layer : {" logo", " font1", " music", " pager", " scroller1", " object3d", " bob_field"})
    EXPECT_NE(on.find(layer), std::string::npos) << layer << " in: " << lines;
  EXPECT_NE(lines.find("\nlayers_off "), std::string::npos);
  ResetShowState();
  EXPECT_EQ(LayerReportLines().substr(0, 12), "layers_on -\n");
}

}  // namespace
