#include "effects/text/scrollers.h"

// No scroller is built yet: nothing moves and no letter is appended.
void UpdateScrollerWave(int, float) {}

void UpdateScroller(int, uint32_t, float) {}
