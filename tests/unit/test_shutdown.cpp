// The end of the program: every thread it started is stopped before
// anything is released, the music and the overlay go before the engine,
// and what a thread that does not stop may still use is left alone while
// the process still ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_settings.h"
#include "tests/support/fake_host.h"
#include "tests/support/headless_show.h"
#include "tests/support/test_block.h"

namespace fs = std::filesystem;

namespace {

using Events = std::vector<std::string>;

TEST(Shutdown, StopsEveryThreadFirstAndReleasesOnlyWhatNoThreadStillUses) {
  // The shipped intro plays music and shows the overlay in its window.
  const std::vector<uint8_t> block = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "content/manifest.toml");
  ASSERT_FALSE(block.empty());
  const struct Case {
    const char* name;
    bool feeder_stops;
    bool follower_stops;
    Events events;
  } cases[] = {
      {"every thread stops", true, true,
       {"feeder stopped", "stream closed", "follower stopped", "engine ended", "process ended"}},
      {"the feeder hangs", false, true, {"follower stopped", "process ended"}},
      {"the follower hangs", true, false, {"feeder stopped", "stream closed", "process ended"}},
  };
  for (const Case& c : cases) {
    HeadlessOptions options;
    options.frames = 2000;
    options.escape_frame = 200;
    options.feeder_stops = c.feeder_stops;
    options.follower_stops = c.follower_stops;
    const HeadlessResult run = RunHeadlessShow(block.data(), options);
    EXPECT_TRUE(run.ended) << c.name;
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(fake_host.events, c.events) << c.name;
  }
}

TEST(Shutdown, AShowThatEndsBeforeItsWindowStillEndsTheEngine) {
  std::vector<uint8_t> block = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "content/manifest.toml");
  ASSERT_FALSE(block.empty());
  const uint32_t size_at = LayoutOf(SlotId::ZOMK_ST).block_offset + 12;
  std::fill(block.begin() + size_at, block.begin() + size_at + 8, 0);  // width and height 0
  const HeadlessResult run = RunHeadlessShow(block.data(), HeadlessOptions{});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.frames, 0);
  EXPECT_EQ(fake_host.events, (Events{"engine ended", "process ended"}));
}

}  // namespace
