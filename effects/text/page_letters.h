// The letters of the pager's current page and their fly-in and fly-out.
#pragma once

#include <cstdint>

// Moves the page's letters and appends them to the letter batch.
void UpdatePageLetters(uint32_t now_ms, float speed_factor);
