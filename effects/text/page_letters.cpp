#include "effects/text/page_letters.h"

// No page is built yet: no letter moves.
void UpdatePageLetters(uint32_t, float) {}
