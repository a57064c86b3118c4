// The exit sequence: the fade from black at the start, the exit request
// (ESC or the trainer's last entry), the fade to black or the layer fade,
// the backwards play of animation 1, and the ending each path reaches.
//
// The rules work on main_loop (main_loop_state.h) and show
// (effects/show_frame.h), and reach the layers and the engine only through
// ExitCalls, so that they run without a device; the main loop passes the
// real operations and performs the ending returned.
#pragma once

#include "app/main_loop_state.h"

enum class Ending {
  None,
  EndProgram,          // without the run-after-exit file
  RunAfterExitAndEnd,  // the show's orderly end
};

struct ExitCalls {
  // Animation 1.
  int (*reverse_on_exit)();           // its slot's switch: play it backwards on exit
  int (*animation1_has_sprite)();
  int (*animation1_can_play_back)();  // a sprite that is the opening animation: its play is tracked
  void (*reverse_animation1)();
  // The sign's out_mode: negative once it has left, or when there is none.
  int (*sign_out_mode)();
  void (*activate_pager)();
  // SetDrawOrder (fade_sprite, draw_order), then DrawSprite (fade_sprite, 0, 0, alpha).
  void (*queue_fade_sprite)(int draw_order, int alpha);
  // The longest the layers can make the exit wait (animation 1's play-back
  // and the sign's exit), asked when the exit is requested.
  ExitWait (*layers_exit_wait)();
};

// The pre-roll's black: exit_fade 255.
void BeginPreRollFade();

// The exit state when the main loop starts. intro_mode other than 1 counts
// as 0, and so does a fade_layers_on_exit other than 1.
void BeginExitSequence(int intro_mode, int fade_layers_on_exit);

// Loop head: a close request polled in the previous frame ends the program.
Ending EndOnCloseRequest();

// Loop head: ESC is down, or the trainer's last entry was activated in the
// previous frame; ignored once the exit has been requested.
bool ExitAsked(bool escape_down, int trainer_exit_on_last, int trainer_selected_entry, int trainer_entry_count);

// Starts the exit: at once, fading out, or playing animation 1 back first.
// Sets the sign's alpha to 255 so that the sign can leave.
Ending RequestExit(const ExitCalls& calls);

// The exit's steps that wait for animation 1 (frame step TrackOpening).
Ending ApplyOpeningEvents(const OpeningEvents& events, const ExitCalls& calls);

// One frame of the fade (frame step UpdateExitFade): queues fade_sprite and
// moves exit_fade, fade_mode and exit_state on.
Ending UpdateExitFade(const ExitCalls& calls);

// An exit still running kExitMarginMs after the longest wait its settings
// imply (the layers' waits and the fade to black) ends the show as its
// orderly end would: a template's fields can make the exit wait for ever (a
// sign that never arrives, a strip that never gets back), and ESC must
// always end the show, while a valid ending, however long, is never cut.
// The frames a wait counts go at the mean frame time since the request.
// Frame step, after UpdateExitFade.
constexpr double kExitMarginMs = 10000.0;
Ending ExitDeadline();
