// The main loop's own program-wide state (what the layers read of the frame
// is in effects/show_frame.h) and the speed-factor rule.
#pragma once

#include <cstdint>

#include "effects/show_frame.h"
#include "engine/host.h"
#include "engine/object_list.h"

struct MainLoopState {
  uint32_t loop_start_ms = 0;  // when the pre-roll started, then when the main loop started
  int measured_fps = 0;
  int last_fps = 60;           // the last non-zero measured_fps
  WindowEvent last_event = WindowEvent::None;  // polled in the previous frame
  int diagnostics_on = 0;      // Ctrl+F12

  // The exit sequence (with show.exit_fade, exit_state, exit_requested and
  // fade_layers_on_exit).
  Handle fade_sprite = 0;      // near-black, covers the screen; drawn with alpha exit_fade
  int intro_mode = 0;          // 0 fades from and to black, 1 starts and ends at once
  int fade_mode = -1;          // -1 idle, 0 fading in from black, 1 start without fade-in, 2 fading out
  int fade_skipped = 0;        // 1 once the fade-in has been skipped (fade_mode 1)
  uint32_t exit_requested_ms = 0;  // show.now_ms when the exit was requested
  ExitWait exit_wait;              // the longest the exit can take, taken then (ExitDeadline)
  double exit_frames = 0.0;        // frames since then
};

extern MainLoopState main_loop;

// Measures the frame rate (frame_rate is the engine's FrameRate, asked only
// when needed: it counts the frames in which it is called) and sets
// show.speed_factor = 60 / rate. An unfocused window keeps the last rate;
// the first second after loop_start_ms keeps the rate it had; a rate of 0
// stops all motion.
void UpdateSpeedFactor(bool window_has_focus, int (*frame_rate)());
