// The sign (ZO_SIGN): a small picture that enters when its start time has
// come and leaves when the show is ended; the exit fade waits for it. Drawn
// in the late pass only.
//
// Its alpha is the fade_alpha of element timer 7 (element_timers.h): the
// timers' start sets it to 0 and the exit request to 255.
#pragma once

#include <cstdint>

#include "engine/object_list.h"

struct Sign {
  int32_t picture_length = 0;
  int32_t slot_x = 0;
  int32_t slot_y = 0;
  int32_t in_mode = 0;        // -1 once the entrance has ended
  int32_t out_mode = 0;       // -1 once the sign has left, -2 when it had no exit movement
  int32_t blend_src = 0;
  int32_t blend_dst = 0;
  int32_t pass_select = 0;    // 2 or more: never drawn
  int32_t alpha = 0;          // read, no effect
  Handle sprite = 0;          // 0: no sign
  float x = 0.0f;
  float y = 0.0f;
  float in_target_x = 0.0f;
  float in_target_y = 0.0f;
  float out_target_x = 0.0f;
  float out_target_y = 0.0f;
};

extern Sign sign;

// Start-up: reads ZO_SIGN and makes the sign's sprite.
void LoadSign();

// Once after the element timers have started: the movements' start
// positions and targets. A sign that is never drawn (no picture, one that
// did not load, or pass_select 2 or more) has nothing to do on exit.
void PrepareSign();

// The late-pass draw with the entrance and, once exit_requested is 1, the
// exit movement (evaluated first).
void DrawSign(uint32_t now_ms, float speed_factor, int exit_requested);

// The longest the sign can take to leave from now (in ms): the wait for its
// start time (at most 30 s), then its exit at the slowest it can go (an
// entrance still running works against it). The way counted is at most
// twice the screen and the sign across: a sign resting farther out is not
// seen there, and one beyond what a float can step would never arrive.
double SignExitWaitMs(uint32_t now_ms);
