#include "effects/picture/sign.h"

Sign sign;

void PrepareSign() {
  // A sign that is never drawn never moves, so the exit would wait for it
  // for ever.
  if (sign.picture_length <= 0 || sign.sprite == 0 || sign.pass_select >= 2) sign.out_mode = -1;
}

// No sign picture is loaded yet: nothing to move or draw.
void DrawSign(uint32_t, float, int) {}
