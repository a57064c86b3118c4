// The frame-cost clock and the rounding that keeps the per-frame work
// cheap.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/frame_cost.h"
#include "engine/rounding.h"

namespace {

TEST(Rounding, RoundsHalvesAwayFromZeroAsLroundDoes) {
  const float values[] = {0.0f,   -0.0f,  0.49999997f, 0.5f,    1.5f,     2.5f,      -0.5f,     -1.5f,   -2.5f,
                          2.4999998f, 7.75f, -7.25f,   1e6f + 0.5f, 4194303.5f, 4194304.5f, -4194303.5f, 8388607.5f,
                          8388608.0f, -8388607.5f, 123456.5f, 3e9f, -3e9f};
  for (const float v : values) EXPECT_EQ(RoundHalfAway(v), std::lround(v)) << v;
  for (int i = -4000; i <= 4000; ++i) {
    const float v = static_cast<float>(i) / 8.0f;
    EXPECT_EQ(RoundHalfAway(v), std::lround(v)) << v;
  }
  // Every half, and its neighbours, around the edge of the quick way
  // (4194303) and of 2^22; then floats of every size, spread over all
  // bit patterns below 2^30.
  for (int i = 4194290; i <= 4194320; ++i) {
    for (const float half : {static_cast<float>(i) + 0.5f, -(static_cast<float>(i) + 0.5f)}) {
      for (const float v : {std::nextafter(half, -1e9f), half, std::nextafter(half, 1e9f)})
        EXPECT_EQ(RoundHalfAway(v), std::lround(v)) << v;
    }
  }
  int wrong = 0;
  for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 4099) {
    const float v = std::bit_cast<float>(static_cast<uint32_t>(bits));
    if (!(std::fabs(v) < 1073741824.0f)) continue;
    if (RoundHalfAway(v) != std::lround(v) && ++wrong <= 5) ADD_FAILURE() << v;
  }
  EXPECT_EQ(wrong, 0);
}

// Runs one frame of three steps; the second makes two device calls, one
// nested in the other.
void Frame(bool end_it) {
  BeginFrameSteps();
  EndFrameStep("first");
  BeginDeviceTime();
  BeginDeviceTime();
  EndDeviceTime(0);
  EndDeviceTime(0);
  BeginDeviceTime();
  EndDeviceTime(0);
  EndFrameStep("second");
  BeginHostWork();
  EndHostWork();
  EndFrameStep("third");
  if (end_it) EndFrameSteps();
}

TEST(FrameCost, CountsWholeFramesOnlyWhileWantedAndEachOutermostDeviceCallOnce) {
  frame_cost = FrameCost{};
  Frame(true);
  EXPECT_EQ(frame_cost.frames, 0) << "off: nothing is measured";
  EXPECT_TRUE(frame_cost.steps.empty());

  frame_cost.wanted = true;
  Frame(true);
  Frame(true);
  Frame(false);  // the run ended inside this frame
  frame_cost.wanted = false;
  Frame(true);
  EXPECT_FALSE(frame_cost.on);
  ASSERT_EQ(frame_cost.frames, 2);
  ASSERT_EQ(frame_cost.steps.size(), 3u);
  EXPECT_STREQ(frame_cost.steps[1].name, "second");
  EXPECT_EQ(frame_cost.steps[0].calls, 0);
  EXPECT_EQ(frame_cost.steps[1].calls, 4) << "two outermost calls a frame";
  EXPECT_GT(frame_cost.steps[1].device, 0);
  EXPECT_EQ(frame_cost.steps[2].device, 0);
  for (const StepCost& step : frame_cost.steps) {
    EXPECT_GE(step.total, step.device) << step.name;
    const StepMilliseconds ms = MeanStepMilliseconds(step);
    EXPECT_LT(ms.own + ms.device, 1.0) << step.name;
  }
  frame_cost = FrameCost{};
}

}  // namespace
