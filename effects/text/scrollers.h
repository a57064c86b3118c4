// The two sine scrollers (ZOMK_S1, ZOMK_S2 and their texts in ZOMK_TX).
#pragma once

#include <cstdint>

// scroller: 1 or 2.
void UpdateScrollerWave(int scroller, float speed_factor);
// Moves the scroller's text and appends its letters to the letter batch.
void UpdateScroller(int scroller, uint32_t now_ms, float speed_factor);
