/*
 * Holds the frame state and picks a layer's drawing alpha: an active fade-in timer decides alone,
 * otherwise the exit fade is subtracted.
 */
#include "effects/show_frame.h"

#include "app/element_timers.h"

ShowFrame show;

float AfterExitFade(float alpha) {
  if (show.fade_layers_on_exit != 1 || show.exit_state < 3) return alpha;
  const float left = alpha - show.exit_fade;
  return left < 0.0f ? 0.0f : left;
}

float LayerAlpha(float alpha, ElementTimer& timer, float step) {
  if (timer.delay_ms > 0 && timer.fade_in == 1) return timer.DrawAlpha(alpha, show.speed_factor, step);
  return AfterExitFade(alpha);
}
