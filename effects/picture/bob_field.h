// The bob field (ZO_ANMP): copies of animation 2's sprite moving over an
// area, appended to the letter batch.
#pragma once

#include <cstdint>

void UpdateBobField(uint32_t now_ms, float speed_factor);
