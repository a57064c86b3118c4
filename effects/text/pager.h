// The pager (ZOMK_PG): a longer text shown a page at a time. The letters of
// a page fly into place (page_letters.h), the page stays, the letters fly
// away, a gap follows, then the next page; after the last page the first
// comes again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object_list.h"

struct PagerSettings {
  int32_t lines_per_page = 0;
  int32_t line_length = 0;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  int32_t hold_ms = 0;
  int32_t text_x = 0;
  int32_t text_y = 0;
  int32_t scale_x_percent = 0;
  int32_t scale_y_percent = 0;
  int32_t letter_spacing = 0;
  int32_t line_spacing = 0;
  int32_t line_gap = 0;
  int32_t enabled = 0;
  int32_t in_position_speed = 0;
  int32_t in_scale_speed = 0;
  int32_t in_rotation_speed = 0;
  int32_t in_transparency_speed = 0;
  int32_t in_letter_delay_ms = 0;
  int32_t in_line_delay_ms = 0;
  int32_t out_position_speed = 0;
  int32_t out_scale_speed = 0;
  int32_t out_rotation_speed = 0;
  int32_t out_transparency_speed = 0;
  int32_t out_letter_delay_ms = 0;
  int32_t out_line_delay_ms = 0;
  int32_t start_x = 0;
  int32_t start_y = 0;
  int32_t start_alpha = 0;
  int32_t start_scale_x_percent = 0;
  int32_t start_scale_y_percent = 0;
  int32_t start_angle = 0;  // -1: a random angle per letter
  int32_t in_timing = 0;
  int32_t in_placement = 0;
  int32_t out_x = 0;
  int32_t out_y = 0;
  int32_t out_alpha = 0;
  int32_t out_scale_x_percent = 0;
  int32_t out_scale_y_percent = 0;
  int32_t out_spin = 0;
  int32_t out_timing = 0;
  int32_t out_placement = 0;
  int32_t font = 0;  // 0 Font1, any other Font2
  int32_t page_gap_ms = 0;
  int32_t out_trigger = 0;  // 1 left button, 2 right button, 3 space also send a page away
  int32_t skip_out = 0;
  int32_t pager_text_length = 0;
};

// One letter of the current page and its targets.
struct PageLetter {
  Handle sprite = 0;
  float x = 0.0f;
  float y = 0.0f;
  float scale_x = 0.0f;  // percent
  float scale_y = 0.0f;
  float alpha = 0.0f;
  float angle = 0.0f;    // degrees
  int32_t target_x = 0;
  int32_t target_y = 0;
  int32_t target_scale_x = 0;
  int32_t target_scale_y = 0;
  int32_t target_alpha = 0;
  int32_t line = 0;      // the line's index in the whole text
  uint32_t start_ms = 0; // moves once the clock is past it
  int32_t line_slot = 0; // the line's index on the page, minus 1
};

enum PagerMode : int {
  kPagerIn = 0,
  kPagerShown = 1,
  kPagerOut = 2,
  kPagerGap = 3,
  kPagerNextPage = 4,
};

struct Pager {
  PagerSettings settings;
  std::vector<std::string> lines;
  int page_index = 0;
  int letter_count = 0;
  int mode = kPagerIn;
  uint32_t mode_time_ms = 0;
  int removed_count = 0;
  bool user_trigger = false;
  int active = 0;  // set by ActivatePager; the pager runs only while active
  std::vector<PageLetter> letters;
  // The current speeds: the in-speeds while a page comes in, the out-speeds
  // while it leaves.
  float position_speed = 0.0f;
  float scale_speed = 0.0f;
  float rotation_speed = 0.0f;
  float transparency_speed = 0.0f;
};

extern Pager pager;

// Reads ZOMK_PG, splits its text into lines and builds the first page.
void LoadPager();

// Lines end at CR (an LF right after it is skipped), each cut to
// line_length; text after the last CR is dropped. No lines at all when
// lines_per_page is 0 or less.
std::vector<std::string> SplitPagerText(const std::string& text, int32_t line_length, int32_t lines_per_page);

// Whole pages in the text (an incomplete last page is never shown).
int PageCount(const Pager& p);

// Lets the pager run (active = enabled): when the fade from black ends, or
// when the opening animation reaches its last frame. The pager still waits
// for its element timer.
void ActivatePager();

// The page cycle, after the page's letters (page_letters.h).
void UpdatePager(uint32_t now_ms, float speed_factor);

// Whether the pager's letters run this frame: it has lines, is active, has
// letters, and its element timer has started.
bool PagerRuns(uint32_t now_ms);
