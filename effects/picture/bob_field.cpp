#include "effects/picture/bob_field.h"

// No bob field is set up yet: no bob is appended.
void UpdateBobField(uint32_t, float) {}
