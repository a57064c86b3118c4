// The timed elements: reading ZO_STTM, the start and the fade-in rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/element_timers.h"
#include "tests/support/test_block.h"

namespace {

// The slot holds sixteen delays at offsets 8 to 68, then thirteen switches packed without gaps
// from 72 to 120. Elements 7, 9 and 15 have no switch, so from the eighth on a switch's place is
// no longer its element's number: the one at 100 belongs to element 8 and holds 108.
TEST(ReadStartTimes, DelaysByIndexAndTheThirteenSwitchesOfTheirElements) {
  TestBlock block;
  for (int i = 0; i < 16; ++i) block.PutInt(SlotId::ZO_STTM, 8 + 4 * i, 1000 + i);
  // Each switch holds its element's number, so that a shifted read shows.
  const int switch_elements[] = {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14};
  for (int k = 0; k < 13; ++k) block.PutInt(SlotId::ZO_STTM, 72 + 4 * k, 100 + switch_elements[k]);
  block.Use();
  ReadStartTimes();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(element_timers[i].start_delay_ms, 1000 + i) << i;
    // The delay is kept twice because the end of a fade-in sets delay_ms to 0, while
    // start_delay_ms stays for the next start.
    EXPECT_EQ(element_timers[i].delay_ms, 1000 + i) << i;
    const bool has_switch = i != 7 && i != 9 && i != 15;
    EXPECT_EQ(element_timers[i].fade_in, has_switch ? 100 + i : 0) << i;
  }
}

TEST(ElementTimer, ShownStrictlyAfterStartPlusDelay) {
  struct Case {
    int32_t delay;
    uint32_t start_at, now;
    bool shown;
  };
  // The end of the wait is reckoned modulo 2^32. 0xFFFFFF00 plus 500 (0x1F4) comes to 0xF4, so
  // 0xF5 is the first time shown; with 1000 (0x3E8) it comes to 0x2E8, and 0x2E9 is the first.
  const Case cases[] = {
      {0, 5000, 5000, false},  {0, 5000, 5001, true},          {2000, 5000, 7000, false},
      {2000, 5000, 7001, true}, {500, 0xFFFFFF00u, 0x000000F5u, true},  // the clock wrapped past the start
      // Started just before the clock's wrap: shown before and after it,
      // and a delay that ends after the wrap is still waited for.
      {0, 0xFFFFFF00u, 0xFFFFFF80u, true}, {0, 0xFFFFFF00u, 0x00000010u, true},
      {1000, 0xFFFFFF00u, 0xFFFFFF10u, false}, {1000, 0xFFFFFF00u, 0x00000010u, false},
      {1000, 0xFFFFFF00u, 0x000002E9u, true},
  };
  for (const Case& c : cases) {
    ElementTimer timer;
    timer.start_delay_ms = c.delay;
    // A leftover alpha, to show that Start clears it.
    timer.fade_alpha = 99.0f;
    timer.Start(c.start_at);
    EXPECT_EQ(timer.fade_alpha, 0.0f);
    EXPECT_EQ(timer.IsShown(c.now), c.shown) << c.delay << " " << c.now;
  }
}

TEST(ElementTimer, AShownElementStaysShownHowLongTheShowRuns) {
  ElementTimer timer;
  timer.start_delay_ms = 1000;
  timer.Start(5000);
  EXPECT_FALSE(timer.IsShown(6000));
  // The last time wraps round to 5999, which is before the wait ends at 6000. The clock alone
  // would say "not shown", so the timer has to remember that it was shown at 6001, and the order
  // of these times matters.
  for (uint32_t now : {6001u, 6001u + 0x7FFFFFFFu, 6001u + 0x80000000u, 6000u + 0xFFFFFFFFu})
    EXPECT_TRUE(timer.IsShown(now)) << now;
  timer.Start(5000);
  EXPECT_FALSE(timer.IsShown(6000)) << "started again, it waits again";
}

TEST(ElementTimer, FadeInRule) {
  struct Case {
    const char* name;
    int32_t delay;
    int32_t fade_in;
    float full_alpha;
    float speed_factor;
    float step;
    int capped_at;  // the draw in which the fade-in ends (delay then reads 0); 0: never fades
  };
  // A fade-in ends in the first draw that passes the full alpha, not in the one that reaches it.
  // Step 2 gives 254 after 127 draws and passes 255 in the 128th; step 5 gives exactly 255 in the
  // 51st and ends in the 52nd. At 50 fps a draw adds 2.4: 254.4 after 106, so it ends in the
  // 107th.
  const Case cases[] = {
      {"no delay never fades", 0, 1, 255, 1, kFadeInStep, 0},
      {"no switch never fades", 3000, 0, 255, 1, kFadeInStep, 0},
      {"step 2 passes 255 in the 128th draw", 3000, 1, 255, 1, kFadeInStep, 128},
      {"picture sprites, step 5: 255 is reached, then passed", 3000, 1, 255, 1, kPictureFadeInStep, 52},
      {"capped at the element's own alpha", 3000, 1, 100, 1, kFadeInStep, 51},
      {"120 fps: half a step per draw", 3000, 1, 255, 0.5f, kFadeInStep, 256},
      {"50 fps", 3000, 1, 255, 1.2f, kFadeInStep, 107},
  };
  for (const Case& c : cases) {
    ElementTimer timer;
    timer.start_delay_ms = c.delay;
    timer.delay_ms = c.delay;
    timer.fade_in = c.fade_in;
    timer.Start(0);
    // The three draws past the end check that the alpha stays at its cap and the delay at 0.
    const int draws = c.capped_at == 0 ? 300 : c.capped_at + 3;
    for (int n = 1; n <= draws; ++n) {
      const float alpha = timer.DrawAlpha(c.full_alpha, c.speed_factor, c.step);
      if (c.capped_at == 0) {
        ASSERT_EQ(alpha, c.full_alpha) << c.name << ", draw " << n;
        ASSERT_EQ(timer.delay_ms, c.delay) << c.name;
        continue;
      }
      const float expected = std::min(static_cast<float>(n) * c.step * c.speed_factor, c.full_alpha);
      // Near and not equal, since steps such as 2.4 have no exact float and may be off by a little
      // more with every draw.
      ASSERT_NEAR(alpha, expected, 1e-2f) << c.name << ", draw " << n;
      ASSERT_EQ(timer.delay_ms, n >= c.capped_at ? 0 : c.delay) << c.name << ", draw " << n;
    }
  }
}

TEST(ElementTimer, StartedTimersBeginTransparentAndTheOpeningAnimationSkipsItsFadeIn) {
  for (int i = 0; i < kTimedElementSlots; ++i) {
    element_timers[i] = ElementTimer{};
    element_timers[i].start_delay_ms = 100 * i;
    element_timers[i].delay_ms = 100 * i;
    element_timers[i].fade_in = 1;
    element_timers[i].fade_alpha = 77.0f;
  }
  StartElementTimers(50000);
  for (int i : {0, 7, 8, 10, 14}) {
    // start_ms already includes the delay: element 14 gets 50000 + 1400 = 51400.
    EXPECT_EQ(element_timers[i].start_ms, 50000u + 100 * i) << i;
    EXPECT_EQ(element_timers[i].fade_alpha, 0.0f) << i << ": the sign's alpha too";
  }
  EXPECT_EQ(element_timers[9].fade_alpha, 77.0f) << "no element";

  ElementTimer& opening = element_timers[kTimerAnim1];
  opening.start_delay_ms = opening.delay_ms = 3000;
  // Leaves the timer as a finished fade-in does, with no delay, so the first draw has the full 200
  // and not the 2 of a first step.
  ClearFadeIn(opening);
  EXPECT_EQ(opening.DrawAlpha(200.0f, 1.0f, kFadeInStep), 200.0f);
  EXPECT_EQ(opening.delay_ms, 0);
}

}  // namespace
