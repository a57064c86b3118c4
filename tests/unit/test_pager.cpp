// The pager and its letters over the engine stand-in: lines and pages, the
// page cycle, the placement and timing patterns, arrival and removal.
#include <gtest/gtest.h>

#include <climits>

#include "app/element_timers.h"
#include "app/main_settings.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "effects/text/page_letters.h"
#include "effects/text/pager.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/pictures.h"
#include "tests/support/fake_host.h"

namespace {

std::string Lines(int count, const std::string& line = "AB") {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + std::to_string(i) + "\r\n";
  return text;
}

// A pager with the shipped kind of settings over a 640 x 480 screen; its
// timer started, active, the clock at 1000 ms.
void MakePager(const std::string& text, int lines_per_page = 5) {
  ResetBlankEngine();
  ResetFakeHost();
  fake_host.time_ms = 1000;
  const std::string picture = TestPicture(320, 192);
  font1 = BuildGlyphSet(picture.data(), static_cast<int>(picture.size()), 32, 32, 10, 6, 5, 6);
  screen_width = 640;
  screen_height = 480;
  for (ElementTimer& timer : element_timers) timer = ElementTimer{};
  pager = Pager{};
  PagerSettings& s = pager.settings;
  s.lines_per_page = lines_per_page;
  s.line_length = 20;
  s.hold_ms = 5000;
  s.text_x = 100;
  s.text_y = 50;
  s.scale_x_percent = s.scale_y_percent = 100;
  s.letter_spacing = s.line_spacing = 32;
  s.enabled = 1;
  s.in_position_speed = s.in_scale_speed = s.in_rotation_speed = s.in_transparency_speed = 2;
  s.out_position_speed = s.out_scale_speed = s.out_rotation_speed = s.out_transparency_speed = 2;
  s.in_letter_delay_ms = s.out_letter_delay_ms = 50;
  s.start_x = 400;
  s.start_y = 300;
  s.out_x = 400;
  s.out_y = 300;
  s.out_spin = 1;
  s.page_gap_ms = 1000;
  pager.lines = SplitPagerText(text, s.line_length, s.lines_per_page);
  pager.letter_count = BuildPageLetters(0);
  ActivatePager();
}

void RunFrame(uint32_t now_ms) {
  fake_host.time_ms = now_ms;
  ClearLetterBatch();
  UpdatePageLetters(now_ms, 1.0f);
  UpdatePager(now_ms, 1.0f);
}

// Frames of 1/60 s from `from` until the pager reaches `mode`; the time it
// did, or 0 after ten minutes.
uint32_t RunUntil(int mode, uint32_t from) {
  for (int f = 0; f < 36000; ++f) {
    const uint32_t now = from + static_cast<uint32_t>(f * 1000 / 60);
    RunFrame(now);
    if (pager.mode == mode) return now;
  }
  return 0;
}

TEST(PagerText, LinesEndAtCarriageReturnsAndAreCut) {
  EXPECT_EQ(SplitPagerText("ONE\r\nTWO\r\nTAIL", 20, 5), (std::vector<std::string>{"ONE", "TWO"}));
  EXPECT_EQ(SplitPagerText("A LINE OF THIRTY CHARACTERS...\r\n", 20, 5),
            (std::vector<std::string>{"A LINE OF THIRTY CHA"}));
  EXPECT_EQ(SplitPagerText("\r\n\r\nX\r\n", 20, 5), (std::vector<std::string>{"", "", "X"}));
  EXPECT_EQ(SplitPagerText("LONE\rCR\r\n", 20, 5), (std::vector<std::string>{"LONE", "CR"}))
      << "a lone CR eats no character";
  EXPECT_EQ(SplitPagerText("AB\r\n", 0, 5), (std::vector<std::string>{""}));
  EXPECT_EQ(SplitPagerText("AB\r\n", -3, 5), (std::vector<std::string>{""}));
  EXPECT_TRUE(SplitPagerText("AB\r\n", 20, 0).empty()) << "no lines per page: an empty pager";
  EXPECT_TRUE(SplitPagerText("NO RETURN", 20, 5).empty());
}

TEST(PagerText, PagesCycleAndAnIncompletePageIsNeverShown) {
  struct Case {
    int lines;
    int pages;
    std::vector<int> shown;  // the pages in turn
  };
  const Case cases[] = {{21, 4, {0, 1, 2, 3, 0}}, {3, 0, {0, 0, 0}}, {10, 2, {0, 1, 0}}};
  for (const Case& c : cases) {
    MakePager(Lines(c.lines));
    EXPECT_EQ(PageCount(pager), c.pages) << c.lines;
    std::vector<int> shown;
    uint32_t now = 1000;
    for (size_t n = 0; n < c.shown.size(); ++n) {
      shown.push_back(pager.page_index);
      now = RunUntil(kPagerGap, now);
      ASSERT_NE(now, 0u) << c.lines << " lines: page " << n << " never left";
      now = RunUntil(kPagerIn, now);
      ASSERT_NE(now, 0u);
    }
    EXPECT_EQ(shown, c.shown) << c.lines;
  }
}

TEST(PageLetters, ACompletePageWaitsItsHoldTimeThenLeavesLetterByLetter) {
  MakePager(Lines(5));
  EXPECT_EQ(pager.letter_count, 15) << "five lines of three letters";
  const uint32_t complete = RunUntil(kPagerShown, 1000);
  ASSERT_NE(complete, 0u);
  for (const PageLetter& letter : pager.letters) {
    EXPECT_EQ(static_cast<int>(letter.x), letter.target_x);
    EXPECT_EQ(letter.alpha, 255.0f);
    EXPECT_EQ(static_cast<int>(letter.angle), 0);
  }
  EXPECT_EQ(letter_batch.entries.size(), 15u);
  EXPECT_EQ(letter_batch.entries[1].x, 132);
  EXPECT_EQ(letter_batch.entries[3].y, 82);
  const uint32_t leaving = RunUntil(kPagerOut, complete);
  EXPECT_GT(leaving - complete, 5000u);
  EXPECT_LE(leaving - complete, 5000u + 17u);
  // out_timing 0: the first letter leaves 15 letter delays later, the last
  // one 29 delays later (minus the first line's delay of -1 lines: none).
  EXPECT_EQ(pager.letters.front().start_ms - leaving, 15u * 50u);
  EXPECT_EQ(pager.letters.back().start_ms - leaving, 29u * 50u);
  const uint32_t gone = RunUntil(kPagerGap, leaving);
  ASSERT_NE(gone, 0u);
  EXPECT_TRUE(pager.letters.empty());
  EXPECT_EQ(pager.removed_count, 15);
}

TEST(PageLetters, StartAndOutPlacements) {
  // Edges by line: left, top, right, bottom, left.
  MakePager(Lines(5, "XYZ"));
  pager.settings.in_placement = 2;
  BuildPageLetters(0);
  const auto letter = [](int line, int pos) -> const PageLetter& { return pager.letters[line * 4 + pos - 1]; };
  EXPECT_EQ(letter(0, 3).x, -32.0f);
  EXPECT_EQ(letter(0, 3).y, 480.0f - 60.0f);
  EXPECT_EQ(letter(1, 2).x, 64.0f);
  EXPECT_EQ(letter(1, 2).y, -32.0f);
  EXPECT_EQ(letter(2, 1).x, 640.0f);
  EXPECT_EQ(letter(2, 1).y, 20.0f);
  EXPECT_EQ(letter(3, 4).x, 640.0f - 128.0f);
  EXPECT_EQ(letter(3, 4).y, 480.0f);
  EXPECT_EQ(letter(4, 1).x, -32.0f);
  // In place, and from an offset copy of the page.
  pager.settings.in_placement = 1;
  BuildPageLetters(0);
  EXPECT_EQ(pager.letters[5].x, static_cast<float>(pager.letters[5].target_x));
  pager.settings.in_placement = 3;
  pager.settings.start_x = pager.settings.text_x + 200;
  BuildPageLetters(0);
  EXPECT_EQ(pager.letters[5].x, static_cast<float>(pager.letters[5].target_x + 200));

  // Forty letters to the edges, fifteen an edge: left, top, right.
  MakePager(Lines(4, "ABCDEFGH"));  // four lines of nine letters...
  pager.lines.push_back("ABCD");  // ...and four more
  pager.letter_count = BuildPageLetters(0);
  ASSERT_EQ(pager.letter_count, 40);
  pager.settings.out_placement = 2;
  StartPageOut();
  EXPECT_EQ(pager.letters[0].target_x, -100);
  EXPECT_EQ(pager.letters[0].target_y, 480);
  EXPECT_EQ(pager.letters[14].target_y, 480 - 14 * 40);
  EXPECT_EQ(pager.letters[15].target_y, -100);
  EXPECT_EQ(pager.letters[29].target_x, 14 * 42);
  EXPECT_EQ(pager.letters[30].target_x, 650);
  EXPECT_EQ(pager.letters[39].target_y, 9 * 40);
}

TEST(PageLetters, StartTimePatterns) {
  MakePager(Lines(5));
  // Timing 0: letter n moves n letter delays after the page was built.
  EXPECT_EQ(pager.letters[0].start_ms, 1000u + 50u);
  EXPECT_EQ(pager.letters[14].start_ms, 1000u + 15u * 50u);
  // Timing 2: the reverse order.
  pager.settings.in_timing = 2;
  BuildPageLetters(0);
  EXPECT_EQ(pager.letters[0].start_ms, 1000u + 15u * 50u);
  EXPECT_EQ(pager.letters[14].start_ms, 1000u + 50u);
  // Timing 4: by lines from the last one.
  pager.settings.in_timing = 4;
  pager.settings.in_line_delay_ms = 100;
  BuildPageLetters(0);
  EXPECT_EQ(pager.letters[14].start_ms, 1000u + 0u);
  EXPECT_EQ(pager.letters[0].start_ms, 1000u + 400u) << "from the bottom up, the last line at once";
  EXPECT_EQ(pager.letters[3].start_ms, 1000u + 300u);
  // Timing 1 with a negative delay: a range of 0 or less gives 0.
  pager.settings.in_timing = 1;
  pager.settings.in_letter_delay_ms = -50;
  pager.settings.in_line_delay_ms = 0;
  BuildPageLetters(0);
  for (const PageLetter& letter : pager.letters) EXPECT_EQ(letter.start_ms, 1000u);
  // Out timing 0 with 60 letters and delay 50: the first leaves 3,000 ms on.
  MakePager(Lines(5, "ABCDEFGHIJK"));
  ASSERT_EQ(pager.letter_count, 60);
  StartPageOut();
  EXPECT_EQ(pager.letters[0].start_ms, 1000u + 3000u - 0u);
}

TEST(Pager, AHeldSpaceKeySendsEachPageAwayTheFrameItCompletesAndSkipOutRemovesItAtOnce) {
  // Without the key the page stays its hold time.
  MakePager(Lines(5));
  pager.settings.out_trigger = 3;
  const uint32_t complete = RunUntil(kPagerShown, 1000);
  ASSERT_NE(complete, 0u);
  RunFrame(complete + 16);
  EXPECT_EQ(pager.mode, kPagerShown);
  // With it, the page is gone in the frame it completes.
  MakePager(Lines(5));
  pager.settings.out_trigger = 3;
  pager.settings.skip_out = 1;
  fake_host.keys[57] = 0x80;
  EXPECT_EQ(RunUntil(kPagerGap, 1000), complete);
  EXPECT_TRUE(pager.letters.empty());
  EXPECT_EQ(pager.removed_count, 15);
}

TEST(Pager, APageCompletedByALaterClockStillHoldsItsTime) {
  // The page's completion is stamped with the clock read after the frame's
  // time stamp: the hold must not end at once.
  MakePager(Lines(5));
  const uint32_t complete = RunUntil(kPagerShown, 1000);
  pager.mode_time_ms = complete + 5;
  for (uint32_t now : {complete + 2, complete + 16, complete + 5 + 5000}) {
    RunFrame(now);
    EXPECT_EQ(pager.mode, kPagerShown) << now - complete << " ms after the frame that completed it";
  }
  RunFrame(complete + 5 + 5001);
  EXPECT_EQ(pager.mode, kPagerOut) << "the 5 s hold is over";
}

TEST(Pager, WaitsForItsTimerAndItsActivation) {
  MakePager(Lines(5));
  pager.active = 0;
  RunFrame(5000);
  EXPECT_TRUE(letter_batch.entries.empty());
  ActivatePager();
  element_timers[kTimerPager].start_ms = 6000;
  RunFrame(5500);
  EXPECT_TRUE(letter_batch.entries.empty());
  RunFrame(6001);
  EXPECT_EQ(letter_batch.entries.size(), 15u);
}

// A template's screen may be as large as a field holds: the edges the
// letters come from and leave to stay beyond the screen, not wrapped round
// to its other side.
TEST(PageLetters, TheScreenEdgesOfTheLargestScreensStayBeyondThem) {
  MakePager(Lines(4, "ABCDEFGH"));
  pager.lines.push_back("ABCD");
  screen_width = INT_MAX - 5;
  screen_height = INT_MIN + 5;
  pager.settings.in_placement = 2;
  pager.letter_count = BuildPageLetters(0);
  ASSERT_EQ(pager.letter_count, 40);
  EXPECT_EQ(pager.letters[2].y, static_cast<float>(int64_t{INT_MIN} + 5 - 60)) << "left edge, third letter";
  pager.settings.out_placement = 2;
  StartPageOut();
  EXPECT_EQ(pager.letters[14].target_y, INT_MIN) << "left edge, fifteenth letter";
  EXPECT_EQ(pager.letters[30].target_x, INT_MAX) << "right edge";
}

}  // namespace
