// The shipped intro and the examples run headless through the program's own
// start-up, pre-roll and main loop: every layer is made, frames go by, and
// ESC ends the show through its exit sequence.
#include <gtest/gtest.h>

#include <filesystem>

#include "effects/text/pager.h"
#include "tests/support/headless_show.h"
#include "tests/support/test_block.h"

namespace fs = std::filesystem;

namespace {

TEST(HeadlessShow, TheShippedIntroPlaysAndEndsThroughItsExitSequence) {
  const std::vector<uint8_t> block = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "content/manifest.toml");
  ASSERT_FALSE(block.empty());
  HeadlessOptions options;
  options.frames = 2000;
  options.escape_frame = 900;
  const HeadlessResult run = RunHeadlessShow(block.data(), options);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_GT(run.frames, 900) << "the exit sequence takes its time";
  EXPECT_LT(run.frames, 1100);
  EXPECT_GT(run.most_letters, 50u) << "the scroller, the page and the bobs were in the batch";
  EXPECT_EQ(pager.active, 1);
}

TEST(HeadlessShow, EveryExampleRunsAndEnds) {
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(MARQUEE_SOURCE_DIR) / "examples")) {
    if (!fs::exists(entry.path() / "manifest.toml")) continue;
    const std::vector<uint8_t> block = BlockOfManifestFile(entry.path() / "manifest.toml");
    HeadlessOptions options;
    options.frames = 1500;
    options.escape_frame = 500;
    const HeadlessResult run = RunHeadlessShow(block.data(), options);
    EXPECT_TRUE(run.ended) << entry.path().filename();
    EXPECT_EQ(run.exit_code, 0) << entry.path().filename();
  }
}

TEST(HeadlessShow, AnEndingLongerThanHalfAMinuteIsNotCutAndAStuckOneEnds) {
  // The play-back example's ring, made a strip of 2,400 one-pixel frames:
  // played back one a frame, it takes 40 s after the ESC.
  TestBlock strip;
  strip.bytes = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "examples/ending-playback/manifest.toml");
  ASSERT_FALSE(strip.bytes.empty());
  const int32_t fields[] = {1, 1, 2400, 400};  // frame_width, frame_height, frame_count, speed
  for (int i = 0; i < 4; ++i) strip.PutInt(SlotId::ZOMK_AN, 28 + 4 * i, fields[i]);
  HeadlessOptions options;
  options.frames = 4000;
  options.escape_frame = 300;
  HeadlessResult run = RunHeadlessShow(strip.bytes.data(), options);
  EXPECT_TRUE(run.ended);
  EXPECT_GT(run.frames, 300 + 2400) << "played back to its first frame, then faded";
  EXPECT_LT(run.frames, 300 + 2400 + 100);

  // A sign resting beyond what a float can step never leaves: the exit
  // ends 10 s after the longest wait the settings allow for.
  TestBlock sign;
  sign.bytes = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "examples/sign-across/manifest.toml");
  ASSERT_FALSE(sign.bytes.empty());
  sign.PutInt(SlotId::ZO_SIGN, 12, -(1 << 30));  // x, leaving to the right
  run = RunHeadlessShow(sign.bytes.data(), options);
  EXPECT_TRUE(run.ended);
  EXPECT_GT(run.frames, 300 + 600) << "not before the 10 s";
  EXPECT_LT(run.frames, 300 + 2000);
}

}  // namespace

namespace {

TEST(HeadlessShow, AScreenAsWideAsAFieldHoldsDrawsOnlyWhatASurfaceCanShow) {
  // The scroller's letters and the border's tiles repeat along the screen:
  // a width of 2^31 - 1 once made billions of them a frame.
  std::vector<uint8_t> block = BlockOfManifestFile(fs::path(MARQUEE_SOURCE_DIR) / "content/manifest.toml");
  ASSERT_FALSE(block.empty());
  const uint32_t width_at = LayoutOf(SlotId::ZOMK_ST).block_offset + 12;
  for (int i = 0; i < 4; ++i) block[width_at + i] = i < 3 ? 0xFF : 0x7F;
  HeadlessOptions options;
  options.frames = 700;
  options.escape_frame = 400;
  const HeadlessResult run = RunHeadlessShow(block.data(), options);
  EXPECT_TRUE(run.ended) << run.frames << " " << run.exit_code;
  EXPECT_LT(run.most_letters, 20000u);
  EXPECT_LT(run.most_draws, 20000u);
}

}  // namespace
