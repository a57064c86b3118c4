// The pager (ZOMK_PG): pages of text whose letters fly in, stay and fly out.
#pragma once

#include <cstdint>

struct Pager {
  int32_t enabled = 0;  // from the slot
  int active = 0;       // set by ActivatePager; the pager runs only while active
};

extern Pager pager;

// Lets the pager run (active = enabled): when the fade from black ends, or
// when the opening animation reaches its last frame. The pager still waits
// for its element timer.
void ActivatePager();

// The page cycle, after the page's letters (page_letters.h).
void UpdatePager(uint32_t now_ms, float speed_factor);
