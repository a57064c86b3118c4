// The scrollers over the engine stand-in: letter slots, the speed codes and
// the pause, the blank slot, the wave phase of modes 6 and 7, and settings
// that would divide by zero or index outside the tables.
#include <gtest/gtest.h>

#include <cmath>

#include "app/element_timers.h"
#include "app/main_settings.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "effects/text/scrollers.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/pictures.h"
#include "tests/support/fake_host.h"

namespace {

constexpr int kGlyphSize = 32;

// Font1 and Font2 with 32-pixel glyphs, scroller `number` with `text`, both
// timers started long ago.
Scroller& MakeScroller(int number, const std::string& text, int mode = 0, int scale_x = 100) {
  ResetBlankEngine();
  ResetFakeHost();
  const std::string picture = TestPicture(320, 192);
  font1 = BuildGlyphSet(picture.data(), static_cast<int>(picture.size()), kGlyphSize, kGlyphSize, 10, 6, 5, 6);
  font2 = font1;
  Scroller& s = scrollers[number - 1];
  s = Scroller{};
  s.settings.y = 100;
  s.settings.scale_x_percent = scale_x;
  s.settings.scale_y_percent = 100;
  s.settings.mode = mode;
  s.settings.enabled = 1;
  s.settings.table_amplitude = 50;
  s.settings.table_angle_step = 4;
  BuildWaveTables();
  s.text = text;
  screen_width = 320;
  SetupScroller(number);
  for (ElementTimer& timer : element_timers) timer = ElementTimer{};
  fake_host.time_ms = 10000;
  return s;
}

// One frame at 60 frames per second: the letters this frame appends.
std::vector<BatchEntry> Frame(int number, uint32_t now_ms, float speed_factor = 1.0f) {
  fake_host.time_ms = now_ms;
  ClearLetterBatch();
  UpdateScrollerWave(number, speed_factor);
  UpdateScroller(number, now_ms, speed_factor);
  return letter_batch.entries;
}

int GlyphOf(Handle sprite) {
  for (int c = 0; c < kGlyphCount; ++c)
    if (font1.glyphs[c].sprite == sprite && sprite != 0) return c;
  return -1;
}

TEST(Scrollers, LetterSpacingAndSlotsComeFromTheGlyphWidth) {
  Scroller& s = MakeScroller(1, "AB", 0, 50);
  screen_width = 1920;
  SetupScroller(1);
  EXPECT_EQ(s.settings.letter_spacing, 16);
  EXPECT_EQ(s.slot_count, 121);
  // Font 2 and above: the slot's own spacing.
  s.settings.font = 2;
  s.settings.letter_spacing = 40;
  SetupScroller(1);
  EXPECT_EQ(s.settings.letter_spacing, 40);
  EXPECT_EQ(s.slot_count, 49);
}

TEST(Scrollers, TheLineScrollsAndSlotZeroShowsTheBlankOnceAround) {
  Scroller& s = MakeScroller(1, "ABCD");
  // Slots 0..10 over a 320-pixel screen of 32-pixel letters; slot 10
  // (x 320) is off the screen.
  std::vector<BatchEntry> letters = Frame(1, 20000);
  ASSERT_EQ(letters.size(), 10u);
  EXPECT_EQ(GlyphOf(letters[0].sprite), 33);  // A
  EXPECT_EQ(GlyphOf(letters[3].sprite), 36);  // D
  EXPECT_EQ(GlyphOf(letters[4].sprite), 33);  // and A again
  EXPECT_EQ(letters[1].x, 32);
  EXPECT_EQ(letters[1].y, 100);
  // Two pixels a frame: after 16 frames slot 0 is at -32, after 17 the
  // line has moved on by one letter.
  for (int f = 0; f < 17; ++f) letters = Frame(1, 20000);
  EXPECT_EQ(s.start_index, 2);
  EXPECT_EQ(GlyphOf(letters[0].sprite), 34);  // B
  for (int f = 0; f < 16 * 2; ++f) letters = Frame(1, 20000);
  EXPECT_EQ(s.start_index, 0) << "the text's last character would come into slot 0";
  EXPECT_EQ(GlyphOf(letters[0].sprite), 0) << "scroller 1 draws glyph 0 in the blank slot";
  EXPECT_EQ(GlyphOf(letters[1].sprite), 33);

  MakeScroller(2, "ABCD").start_index = 0;
  letters = Frame(2, 20000);
  EXPECT_EQ(GlyphOf(letters[0].sprite), 33) << "scroller 2 draws nothing there";
  EXPECT_EQ(letters[0].x, 32);
}

TEST(Scrollers, SpeedCodesAndThePauseActWhenTheyEnterTheLastSlot) {
  struct Case {
    char code;
    int speed;
  };
  const Case cases[] = {{'[', 2}, {'\\', 4}, {']', 6}, {'^', 8}, {'_', 12}};
  for (const Case& c : cases) {
    // Slot 11, the last, holds the twelfth character.
    Scroller& s = MakeScroller(1, std::string("ABCDEFGHIJK") + c.code + "L");
    s.scroll_speed = 99;
    Frame(1, 20000);
    EXPECT_EQ(s.scroll_speed, c.speed) << c.code;
    EXPECT_FLOAT_EQ(s.scroll_offset, -static_cast<float>(c.speed)) << c.code;
    // Once per appearance.
    s.scroll_speed = 99;
    Frame(1, 20000);
    EXPECT_EQ(s.scroll_speed, 99) << c.code;
  }
  // A backtick stops the line for 5 seconds from the moment it acts.
  Scroller& s = MakeScroller(1, "ABCDEFGHIJK`L");
  Frame(1, 20000);
  const float offset = s.scroll_offset;
  EXPECT_FLOAT_EQ(offset, 0.0f);
  Frame(1, 24999);
  EXPECT_FLOAT_EQ(s.scroll_offset, offset);
  Frame(1, 25000);
  EXPECT_FLOAT_EQ(s.scroll_offset, offset - 2.0f);
}

TEST(Scrollers, ATextWithNoPauseIsNeverPausedWhateverTheClock) {
  Scroller& s = MakeScroller(1, "ABC");
  element_timers[kTimerScroller1].Start(0x80000000u);  // the show started with the clock past 2^31 ms
  Frame(1, 0x80000100u);
  EXPECT_FLOAT_EQ(s.scroll_offset, -2.0f);
}

TEST(Scrollers, Modes6And7ConfineThePhase) {
  struct Case {
    int mode;
    float low, high;  // where the phase stays after its first turn
  };
  const Case cases[] = {{6, 180.0f, 360.0f}, {7, 0.0f, 180.0f}};
  for (const Case& c : cases) {
    Scroller& s = MakeScroller(1, "A", c.mode);
    s.settings.wave_speed = 7.0f;
    for (int f = 0; f < 60; ++f) UpdateScrollerWave(1, 1.0f);
    for (int f = 0; f < 500; ++f) {
      UpdateScrollerWave(1, 1.0f);
      ASSERT_GT(s.wave_phase, c.low) << c.mode;
      ASSERT_LE(s.wave_phase, c.high + 7.0f) << c.mode;
    }
    // A huge speed does not leave the range either.
    s.settings.wave_speed = 1e9f;
    UpdateScrollerWave(1, 1.0f);
    EXPECT_GT(s.wave_phase, c.low) << c.mode;
    EXPECT_LE(s.wave_phase, c.high) << c.mode;
  }
}

TEST(Scrollers, APhaseNoRuleConfinesStaysWithinOneTurnAndKeepsItsSine) {
  struct Case {
    int mode;
    float speed;
  };
  // Steps of 7.5 degrees add up exactly, so that the phase reduced by whole
  // turns gives the very sine of the phase that only grew.
  const Case cases[] = {{6, -7.5f}, {7, -7.5f}, {8, 7.5f}, {8, -7.5f}, {-1, -7.5f}, {100, 7.5f}};
  for (const Case& c : cases) {
    Scroller& s = MakeScroller(1, "A", c.mode);
    s.settings.wave_speed = c.speed;
    double grown = 0.0;
    for (int f = 0; f < 1000; ++f) {
      UpdateScrollerWave(1, 1.0f);
      ASSERT_NEAR(s.wave_value, std::sin(grown * 3.14159265358979 / 180.0), 1e-4) << c.mode << " " << c.speed;
      grown += c.speed;
      ASSERT_LE(std::fabs(s.wave_phase), 360.0f) << c.mode << " " << c.speed << ", frame " << f;
    }
    // After days of running, a phase that only grew could no longer take a
    // step of a few degrees: the wave froze.
    s.wave_phase = c.speed > 0 ? 134217728.0f : -134217728.0f;
    UpdateScrollerWave(1, 1.0f);
    const float first = s.wave_phase;
    UpdateScrollerWave(1, 1.0f);
    EXPECT_FLOAT_EQ(s.wave_phase - first, c.speed) << c.mode << " " << c.speed;
  }
}

TEST(Scrollers, SettingsThatWouldDivideByZeroOrLeaveTheTablesAreHarmless) {
  // No letter spacing: the scroller is off.
  Scroller& flat = MakeScroller(1, "ABC", 0, 0);
  EXPECT_TRUE(flat.off);
  EXPECT_TRUE(Frame(1, 20000).empty());

  // Table steps far outside 0..360 and a zero divisor keep the index in the
  // tables and the angle at 0.
  for (int step : {0, 361, -5, 2147483647, -2147483647}) {
    Scroller& s = MakeScroller(1, "ABCDEFGHIJKL", 4);
    s.settings.table_step = step;
    s.settings.rotation_divisor = 0;
    for (int f = 0; f < 50; ++f) {
      const std::vector<BatchEntry> letters = Frame(1, 20000, 3.0f);
      ASSERT_GE(s.table_index, 0) << step;
      ASSERT_LE(s.table_index, 720) << step;
      for (const BatchEntry& letter : letters) ASSERT_EQ(letter.angle_deg, 0.0f) << step;
    }
  }
}

TEST(Scrollers, ALowFrameRateTakesOffEveryLetterTheLinePassed) {
  Scroller& s = MakeScroller(1, "ABCDEFGHIJKLMNOP");
  s.scroll_speed = 12;
  Frame(1, 20000, 10.0f);  // 120 pixels in one frame: three whole letters and a part
  EXPECT_EQ(s.start_index, 4);
  EXPECT_FLOAT_EQ(s.scroll_offset, -24.0f);
}

}  // namespace
