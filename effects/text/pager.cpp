#include "effects/text/pager.h"

Pager pager;

void ActivatePager() { pager.active = pager.enabled; }

// No pager text is read yet: there is no page to cycle.
void UpdatePager(uint32_t, float) {}
