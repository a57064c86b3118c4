// The two frame-strip animations: animation 1 (ZOMK_AN), which can be the
// show's opening animation and be played backwards on exit, and animation 2
// (ZOANIM2), which is also the bob field's picture.
#pragma once

#include <cstdint>

#include "effects/show_frame.h"
#include "engine/object_list.h"

struct Animation {
  int32_t picture_length = 0;       // 0 or less: no animation
  int32_t x = 0;
  int32_t y = 0;
  int32_t scale_x_percent = 0;
  int32_t scale_y_percent = 0;
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  int32_t frame_count = 0;
  int32_t frame_delay_ms = 0;       // given to the engine as the animation's speed
  int32_t rotation_deg = 0;
  int32_t blend_src = 0;
  int32_t blend_dst = 0;
  int32_t pass_select = 0;
  int32_t alpha = 0;
  int32_t direction = 0;
  int32_t opening = 0;              // animation 1: 1 = the opening animation
  int32_t reverse_on_exit = 0;      // animation 1: played backwards on exit
  int32_t fade_layers_on_exit = 0;  // animation 1: the layers fade out on exit
  Handle sprite = 0;                // 0: no animation
  int hold_frame = -1;              // animation 1: the frame it is pinned at; -1: not pinned
  int last_seen_frame = -1;         // animation 1: its frame at the last tracking
};

extern Animation animation1;
extern Animation animation2;

// Start-up: reads both slots and makes animation 1's sprite, then
// animation 2's.
void LoadAnimations();

// After the element timers have started: the opening animation neither
// waits for its timer nor fades in.
void PrepareOpening();

// Queues animation 1 (ordinary or opening) and animation 2 for the pass.
void DrawAnimations(DrawPass pass, uint32_t now_ms);

// Once per frame in the late pass: the opening animation stops on its last
// frame, and the backwards play of the exit on its first.
OpeningEvents TrackOpening(int exit_state);

// Plays animation 1 backwards from its last frame.
void ReverseAnimation1();

// Whether animation 1's play is tracked: a sprite that is the opening
// animation and can advance.
int Animation1CanPlayBack();

// The longest animation 1's play back to its first frame can take: a step
// takes a frame at most, and 1000 / speed ms beyond it at a speed below the
// frame rate. Only the frames that lie in the picture count (a strip that
// names more shows nothing past them); nothing when it is not tracked or
// not played back on exit.
ExitWait Animation1PlayBackWait();
