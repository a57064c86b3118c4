// What every layer shares with the show's timeline: the two draw passes,
// the frame's time stamp and speed factor, the exit sequence's state as the
// layers read it, and what animation 1 tells the exit sequence. The
// timeline (app/) writes these and the layers (effects/) read them, so both
// include this header and neither includes the other's. Platform-free.
#pragma once

#include <cstdint>

// A layer's pass_select: above 0 it is queued before RenderWorld (early),
// below 2 after it (late); 1 is both.
enum class DrawPass { Early, Late };
inline bool InPass(int pass_select, DrawPass pass) {
  return pass == DrawPass::Early ? pass_select > 0 : pass_select < 2;
}

struct ShowFrame {
  uint32_t now_ms = 0;          // the HostTimeMs clock, taken once per frame at the loop head
  float speed_factor = 1.0f;    // multiplies every per-frame movement; 1: 60 frames per second
  float exit_fade = 0.0f;       // the fade sprite's alpha; 255 from the pre-roll on
  int exit_state = 0;           // 0 running, 1 animation 1 plays back before the fade-out,
                                // 3 fading out, 4 animation 1 plays back after the fade-out
  int exit_requested = 0;
  int fade_layers_on_exit = 0;  // animation 1's switch, copied when the main loop starts
  int mouse_left = 0;           // the left button this frame
  int window_mouse_x = 0;       // the cursor from the main window's outer top-left corner
  int window_mouse_y = 0;
};

extern ShowFrame show;

// How much of an alpha is left while the layers fade out with the screen:
// exit_fade is taken off while fade_layers_on_exit is 1 and the exit is
// fading (exit_state 3 or more), not below 0.
float AfterExitFade(float alpha);

struct ElementTimer;
// The alpha a shown layer is drawn with: `alpha`, lowered by the exit fade
// when the layers fade out; while its timer fades it in, the fade-in's value
// instead (which grows by step x speed_factor and stops at `alpha`).
float LayerAlpha(float alpha, ElementTimer& timer, float step);

// What animation 1's tracking saw in this frame.
struct OpeningEvents {
  bool opening_finished = false;  // the opening animation stands on its last frame (exit_state 0)
  bool played_back = false;       // the backwards play reached the first frame (exit_state 1 or 4)
};

// The longest a layer can make the exit sequence wait, by its settings as
// they stand when the exit is requested: real time, and frames on top of it
// (a strip takes at most one step a frame, however short its frames).
struct ExitWait {
  double ms = 0.0;
  double frames = 0.0;
};
