/*
 * Turns the measured frame rate into the factor that scales motion to a 60 fps pace.
 */
#include "app/main_loop_state.h"

MainLoopState main_loop;

void UpdateSpeedFactor(bool window_has_focus, int (*frame_rate)()) {
  MainLoopState& m = main_loop;
  if (!window_has_focus)
    m.measured_fps = m.last_fps;
  else if (show.now_ms - m.loop_start_ms > 1000)
    m.measured_fps = frame_rate();
  if (m.measured_fps != 0) {
    // 120 fps gives 0.5, 30 fps gives 2.
    show.speed_factor = 60.0f / static_cast<float>(m.measured_fps);
    m.last_fps = m.measured_fps;
  } else {
    show.speed_factor = 0.0f;
  }
}
