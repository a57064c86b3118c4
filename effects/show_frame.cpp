#include "effects/show_frame.h"

ShowFrame show;

float AfterExitFade(float alpha) {
  if (show.fade_layers_on_exit != 1 || show.exit_state < 3) return alpha;
  const float left = alpha - show.exit_fade;
  return left < 0.0f ? 0.0f : left;
}
