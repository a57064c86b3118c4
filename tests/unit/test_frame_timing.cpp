// Frame time, frame rate and the sync modes.
#include <gtest/gtest.h>

#include "engine/frame_timing.h"

namespace {

// Counter values are in units of 100 ns, so 250000 is 25 ms. The start lies above the 32-bit
// range.
constexpr uint64_t kStart = 5000000000ull;

TEST(FrameTiming, FirstFrameTimeIsOneSixtiethBeforeAnyFrame) {
  FrameTiming timing;
  // A stale value is planted so that the test proves the start overwrites it.
  timing.frame_seconds = 0.5f;
  StartFrameTiming(timing, kStart);
  EXPECT_FLOAT_EQ(timing.frame_seconds, 1.0f / 60.0f);
  EXPECT_EQ(timing.fps_value, 0);
  MeasureFrame(timing, kStart + 250000);  // 25 ms
  EXPECT_FLOAT_EQ(timing.frame_seconds, 0.025f);
}

// 37 frames add up to about 0.493 s and 38 to about 0.507 s, the first sum past half a second. The
// rate is the frame count doubled, 2 x 38 = 76, not 75.
TEST(FrameTiming, SteadySeventyFivePerSecondGivesSeventySixAtTheThirtyEighthFrame) {
  FrameTiming timing;
  StartFrameTiming(timing, kStart);
  uint64_t counter = kStart;
  for (int frame = 1; frame <= 37; ++frame) {
    counter += 133333;  // 13.3 ms
    MeasureFrame(timing, counter);
    EXPECT_EQ(UpdateFrameRate(timing), 0) << "frame " << frame;
  }
  counter += 133333;
  MeasureFrame(timing, counter);
  EXPECT_EQ(UpdateFrameRate(timing), 76);
  // The value holds until the next half second is counted.
  MeasureFrame(timing, counter += 133333);
  EXPECT_EQ(UpdateFrameRate(timing), 76);
}

TEST(FrameTiming, RateIsRefreshedOnlyPastHalfASecond) {
  FrameTiming timing;
  StartFrameTiming(timing, kStart);
  // 0.25 is exact in binary, so two frames sum to exactly 0.5. The third passes it, and 3 frames
  // doubled give 6.
  timing.frame_seconds = 0.25f;
  EXPECT_EQ(UpdateFrameRate(timing), 0);
  EXPECT_EQ(UpdateFrameRate(timing), 0);  // exactly 0.5 s: not yet
  EXPECT_EQ(UpdateFrameRate(timing), 6);
}

TEST(SyncMode, ModesAskForIntervalsOrSwitchTimeScaling) {
  struct Case {
    int mode;
    PresentInterval interval;
    int time_scaling_after;
  };
  // The rows share one timing, so their order matters: mode 3 must clear the scaling that mode 2
  // switched on, and -1 must keep the 1 left by the row before.
  const Case cases[] = {
      {0, PresentInterval::Immediate, 0}, {1, PresentInterval::One, 0},  {2, PresentInterval::Unchanged, 1},
      {3, PresentInterval::Unchanged, 0}, {4, PresentInterval::Unchanged, 1}, {-1, PresentInterval::Unchanged, 1},
  };
  FrameTiming timing;
  timing.time_scaling = 0;
  for (const Case& c : cases) {
    if (c.mode == 4) timing.time_scaling = 1;  // other values leave it as it is
    EXPECT_EQ(ApplySyncMode(timing, c.mode), c.interval) << "mode " << c.mode;
    EXPECT_EQ(timing.time_scaling, c.time_scaling_after) << "mode " << c.mode;
  }
}

}  // namespace
