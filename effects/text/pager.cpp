/*
 * Reads the pager's settings and text and steps it through its cycle of pages. LoadPager builds
 * page 0 at once; later UpdatePager turns a shown page into a leaving one and a gap into the next
 * page, while UpdatePageLetters makes the changes from in to shown and from out to gap. Both share
 * the global pager's mode, mode_time_ms and letter_count. The cycle stands still until
 * ActivatePager sets active from a nonzero enabled setting.
 */
#include "effects/text/pager.h"

#include "app/element_timers.h"
#include "app/template_slots.h"
#include "effects/text/page_letters.h"
#include "engine/host.h"
#include "engine/input.h"

Pager pager;

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;

void ReadSettings(SlotCursor& cursor, PagerSettings& s) {
  // This is the order of the stored values: moving an entry changes which value it receives. The
  // text length comes last, and LoadPager reads the text next with the same cursor.
  int32_t* fields[] = {
      &s.lines_per_page,        &s.line_length,           &s.reserved1,           &s.reserved2,
      &s.hold_ms,               &s.text_x,                &s.text_y,              &s.scale_x_percent,
      &s.scale_y_percent,       &s.letter_spacing,        &s.line_spacing,        &s.line_gap,
      &s.enabled,               &s.in_position_speed,     &s.in_scale_speed,      &s.in_rotation_speed,
      &s.in_transparency_speed, &s.in_letter_delay_ms,    &s.in_line_delay_ms,    &s.out_position_speed,
      &s.out_scale_speed,       &s.out_rotation_speed,    &s.out_transparency_speed, &s.out_letter_delay_ms,
      &s.out_line_delay_ms,     &s.start_x,               &s.start_y,             &s.start_alpha,
      &s.start_scale_x_percent, &s.start_scale_y_percent, &s.start_angle,         &s.in_timing,
      &s.in_placement,          &s.out_x,                 &s.out_y,               &s.out_alpha,
      &s.out_scale_x_percent,   &s.out_scale_y_percent,   &s.out_spin,            &s.out_timing,
      &s.out_placement,         &s.font,                  &s.page_gap_ms,         &s.out_trigger,
      &s.skip_out,              &s.pager_text_length,
  };
  for (int32_t* field : fields) *field = cursor.NextInt();
}

// Milliseconds from `since` to `now`, signed: a stamp taken later than the
// frame's time stamp gives a small negative value, not a huge one.
int32_t Elapsed(uint32_t now, uint32_t since) { return static_cast<int32_t>(now - since); }

bool TriggerDown(int32_t out_trigger) {
  return (out_trigger == 1 && MouseDown(0)) || (out_trigger == 2 && MouseDown(1)) ||
         (out_trigger == 3 && KeyDown(kKeySpace));
}

}  // namespace

std::vector<std::string> SplitPagerText(const std::string& text, int32_t line_length, int32_t lines_per_page) {
  std::vector<std::string> lines;
  if (lines_per_page <= 0) return lines;
  // With a line_length of 3, "ABCDE\r\nFG\rH" gives ABC and FG. A limit of 0 or less still yields
  // the lines, but empty.
  const size_t keep = line_length > 0 ? static_cast<size_t>(line_length) : 0;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kCarriageReturn) {
      line += text[i];
      continue;
    }
    lines.push_back(line.substr(0, keep));
    line.clear();
    if (i + 1 < text.size() && text[i + 1] == kLineFeed) ++i;
  }
  return lines;
}

int PageCount(const Pager& p) {
  if (p.settings.lines_per_page <= 0) return 0;
  return static_cast<int>(p.lines.size() / static_cast<size_t>(p.settings.lines_per_page));
}

void LoadPager() {
  SlotCursor cursor(SlotId::ZOMK_PG);
  ReadSettings(cursor, pager.settings);
  const std::string text = cursor.CountedText(pager.settings.pager_text_length);
  pager.lines = SplitPagerText(text, pager.settings.line_length, pager.settings.lines_per_page);
  pager.letter_count = BuildPageLetters(0);
}

void ActivatePager() { pager.active = pager.settings.enabled; }

// The letter list is empty during the gap, so this is false then and UpdatePager has to time the
// gap outside this check.
bool PagerRuns(uint32_t now_ms) {
  return !pager.lines.empty() && pager.active != 0 && !pager.letters.empty() &&
         element_timers[kTimerPager].IsShown(now_ms);
}

void UpdatePager(uint32_t now_ms, float) {
  Pager& p = pager;
  const PagerSettings& s = p.settings;
  if (PagerRuns(now_ms)) {
    if (p.mode == kPagerShown && TriggerDown(s.out_trigger)) p.user_trigger = true;
    if (p.user_trigger) {
      p.user_trigger = false;
      StartPageOut();
      p.removed_count = 0;
      p.mode = kPagerOut;
      if (s.skip_out != 0) {
        // Counts all letters as removed and empties the list. UpdatePageLetters then has nothing
        // to run, so the gap must be started here.
        p.removed_count = p.letter_count;
        p.letters.clear();
        p.mode = kPagerGap;
        p.mode_time_ms = HostTimeMs();
      }
    }
    // A trigger handled above has already left the shown mode, so the page is not sent away twice
    // in one call.
    if (p.mode == kPagerShown && Elapsed(now_ms, p.mode_time_ms) > s.hold_ms) {
      StartPageOut();
      p.removed_count = 0;
      p.mode = kPagerOut;
    }
  }
  if (p.active == 0) return;
  if (p.mode == kPagerGap && Elapsed(now_ms, p.mode_time_ms) > s.page_gap_ms) p.mode = kPagerNextPage;
  if (p.mode == kPagerNextPage) {
    p.page_index += 1;
    // Ten lines at 4 a page make 2 pages, so index 2 returns to 0. With fewer lines than a page
    // holds, the count is 0 and page 0 is built again from the lines there are.
    if (p.page_index >= PageCount(p)) p.page_index = 0;
    p.letter_count = BuildPageLetters(p.page_index);
    p.mode = kPagerIn;
  }
}
