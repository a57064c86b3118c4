/*
 * Decides from its arguments whether a click drags the window, and flips main_loop.diagnostics_on
 * between 0 and 1 on Ctrl+F12.
 */
#include "app/loop_head.h"

#include "app/main_loop_state.h"
#include "engine/input.h"

bool WantsWindowDrag(WindowEvent event, int fullscreen, int drag_window) {
  return fullscreen == 0 && drag_window == 1 && event == WindowEvent::LeftButtonDown;
}

void ToggleDiagnosticsOnCtrlF12(int (*key_down)(int code), int (*key_hit)(int code)) {
  if (key_down(kKeyLeftCtrl) && key_hit(kKeyF12)) main_loop.diagnostics_on = 1 - main_loop.diagnostics_on;
}
