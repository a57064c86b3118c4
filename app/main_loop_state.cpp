#include "app/main_loop_state.h"

MainLoopState main_loop;

void UpdateSpeedFactor(bool window_has_focus, int (*frame_rate)()) {
  MainLoopState& m = main_loop;
  if (!window_has_focus)
    m.measured_fps = m.last_fps;
  else if (m.now_ms - m.loop_start_ms > 1000)
    m.measured_fps = frame_rate();
  if (m.measured_fps != 0) {
    m.speed_factor = 60.0f / static_cast<float>(m.measured_fps);
    m.last_fps = m.measured_fps;
  } else {
    m.speed_factor = 0.0f;
  }
}

float AfterExitFade(float alpha) {
  if (main_loop.fade_layers_on_exit != 1 || main_loop.exit_state < 3) return alpha;
  const float left = alpha - main_loop.exit_fade;
  return left < 0.0f ? 0.0f : left;
}
