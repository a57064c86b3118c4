// The main loop's program-wide state, which every layer reads (the frame's
// time stamp, the speed factor, the exit sequence), the speed-factor rule
// and the two draw passes.
#pragma once

#include <cstdint>

#include "engine/host.h"
#include "engine/object_list.h"

struct MainLoopState {
  uint32_t now_ms = 0;         // the HostTimeMs clock, taken once per frame at the loop head
  uint32_t loop_start_ms = 0;  // when the pre-roll started, then when the main loop started
  float speed_factor = 1.0f;   // multiplies every per-frame movement; 1: 60 frames per second
  int measured_fps = 0;
  int last_fps = 60;           // the last non-zero measured_fps
  WindowEvent last_event = WindowEvent::None;  // polled in the previous frame
  int diagnostics_on = 0;      // Ctrl+F12
  int mouse_left = 0;          // left button this frame
  int window_mouse_x = 0;      // cursor relative to the main window's outer top-left corner
  int window_mouse_y = 0;

  // The exit sequence.
  Handle fade_sprite = 0;      // near-black, covers the screen; drawn with alpha exit_fade
  float exit_fade = 0.0f;      // 255 from the pre-roll on
  int intro_mode = 0;          // 0 fades from and to black, 1 starts and ends at once
  int fade_mode = -1;          // -1 idle, 0 fading in from black, 1 start without fade-in, 2 fading out
  int fade_skipped = 0;        // 1 once the fade-in has been skipped (fade_mode 1)
  int exit_requested = 0;
  int exit_state = 0;          // 0 running, 1 animation 1 plays back before the fade-out,
                               // 3 fading out, 4 animation 1 plays back after the fade-out
  int fade_layers_on_exit = 0; // animation 1's switch, copied when the main loop starts
};

extern MainLoopState main_loop;

// Measures the frame rate (frame_rate is the engine's FrameRate, asked only
// when needed: it counts the frames in which it is called) and sets
// speed_factor = 60 / rate. An unfocused window keeps the last rate; the
// first second after loop_start_ms keeps the rate it had; a rate of 0
// stops all motion.
void UpdateSpeedFactor(bool window_has_focus, int (*frame_rate)());

// A layer's pass_select: above 0 it is queued before RenderWorld (early),
// below 2 after it (late); 1 is both.
enum class DrawPass { Early, Late };
inline bool InPass(int pass_select, DrawPass pass) {
  return pass == DrawPass::Early ? pass_select > 0 : pass_select < 2;
}

// How much of an alpha is left while the layers fade out with the screen:
// exit_fade is taken off while fade_layers_on_exit is 1 and the exit is
// fading (exit_state 3 or more), not below 0.
float AfterExitFade(float alpha);
