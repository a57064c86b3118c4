#include "app/exit_sequence.h"

#include <cmath>

#include "app/element_timers.h"

namespace {

// The fade to black: 255 in steps of 5 a frame at 60 frames a second.
constexpr double kFadeOutMs = 255.0 / 5.0 * 1000.0 / 60.0;
// The longest wait the clock's difference can measure.
constexpr double kLongestWaitMs = 2147483647.0;

void StartFadeOut() {
  main_loop.fade_mode = 2;
  show.exit_fade = 0.0f;
  show.exit_state = 3;
}

// Animation 1 is back at its first frame: before the fade-out the screen
// now fades; after it the show is over.
Ending AnimationPlayedBack() {
  if (show.exit_state == 1) StartFadeOut();
  if (show.exit_state == 4) return Ending::RunAfterExitAndEnd;
  return Ending::None;
}

// Plays animation 1 back in exit state 1 or 4. Only an opening animation
// with a picture is tracked back to its first frame; any other would hold
// the exit in that state for ever, so its play counts as over at once.
Ending PlayAnimation1Back(int exit_state, const ExitCalls& calls) {
  calls.reverse_animation1();
  show.exit_state = exit_state;
  if (!calls.animation1_can_play_back()) return AnimationPlayedBack();
  return Ending::None;
}

}  // namespace

void BeginPreRollFade() { show.exit_fade = 255.0f; }

void BeginExitSequence(int intro_mode, int fade_layers_on_exit) {
  MainLoopState& m = main_loop;
  m.intro_mode = intro_mode == 1 ? 1 : 0;
  // Only 1 switches the layer fade on. Read as given, another value sent
  // the exit down the layer fade and then waited for a play-back end that
  // only the value 1 reports.
  show.fade_layers_on_exit = fade_layers_on_exit == 1 ? 1 : 0;
  show.exit_state = 0;
  m.fade_mode = m.intro_mode;
  show.exit_requested = 0;
  m.fade_skipped = 0;
}

Ending EndOnCloseRequest() {
  return main_loop.last_event == WindowEvent::CloseRequest ? Ending::EndProgram : Ending::None;
}

bool ExitAsked(bool escape_down, int trainer_exit_on_last, int trainer_selected_entry, int trainer_entry_count) {
  if (show.exit_requested != 0) return false;
  // selected_entry is -1 in every frame without an activation, which must
  // not pass for the last entry of a menu without entries.
  const bool last_entry = trainer_exit_on_last == 1 && trainer_selected_entry >= 0 &&
                          trainer_selected_entry == trainer_entry_count - 1;
  return escape_down || last_entry;
}

Ending RequestExit(const ExitCalls& calls) {
  MainLoopState& m = main_loop;
  Ending ending = Ending::None;
  if (calls.reverse_on_exit() == 0) {
    if (m.intro_mode == 1) return Ending::RunAfterExitAndEnd;
    StartFadeOut();
  } else if (show.fade_layers_on_exit == 0) {
    ending = PlayAnimation1Back(1, calls);
  } else {
    StartFadeOut();
  }
  element_timers[kTimerSign].fade_alpha = 255.0f;
  show.exit_requested = 1;
  m.exit_requested_ms = show.now_ms;
  m.exit_wait = calls.layers_exit_wait();
  m.exit_wait.ms += kFadeOutMs + kExitMarginMs;
  m.exit_frames = 0.0;
  return ending;
}

Ending ApplyOpeningEvents(const OpeningEvents& events, const ExitCalls& calls) {
  if (events.opening_finished && show.exit_state == 0) calls.activate_pager();
  if (events.played_back) return AnimationPlayedBack();
  return Ending::None;
}

Ending UpdateExitFade(const ExitCalls& calls) {
  MainLoopState& m = main_loop;
  if (m.fade_mode < 0) return Ending::None;

  // Over everything, or, while the layers fade themselves, under every
  // sprite: then it darkens only the world and the background.
  calls.queue_fade_sprite(show.fade_layers_on_exit == 0 ? 1 : 0, static_cast<int>(std::lround(show.exit_fade)));

  bool became_idle = false;
  if (m.fade_mode == 0) show.exit_fade -= 1.0f * show.speed_factor;
  if (m.fade_mode == 2 && calls.sign_out_mode() < 0) show.exit_fade += 5.0f * show.speed_factor;
  if (m.fade_mode == 1) {
    show.exit_fade -= 300.0f;
    m.fade_skipped = 1;
    m.fade_mode = -1;
    became_idle = true;
  }
  if (m.fade_mode == 0 && show.exit_fade <= 0.0f) {
    m.fade_mode = -1;
    show.exit_fade = 0.0f;
    became_idle = true;
  }
  if (m.fade_mode == 2 && show.exit_fade >= 255.0f) {
    if (show.fade_layers_on_exit == 0) return Ending::RunAfterExitAndEnd;
    show.exit_fade = 255.0f;
    if (show.exit_state == 3) {
      const Ending ending = PlayAnimation1Back(4, calls);
      if (ending != Ending::None) return ending;
    }
  }
  if (became_idle && (m.fade_skipped == 0 || !calls.animation1_has_sprite())) calls.activate_pager();
  return Ending::None;
}

Ending ExitDeadline() {
  MainLoopState& m = main_loop;
  if (show.exit_requested == 0) return Ending::None;
  m.exit_frames += 1.0;
  const double elapsed = show.now_ms - m.exit_requested_ms;
  const double wait = m.exit_wait.ms + m.exit_wait.frames * elapsed / m.exit_frames;
  return elapsed > std::fmin(wait, kLongestWaitMs) ? Ending::RunAfterExitAndEnd : Ending::None;
}
