// Decisions of the loop head that need no window: whether a click drags the
// window, and the Ctrl+F12 toggle of the diagnostics.
#pragma once

#include "engine/host.h"

// A left-button press in the window drags it, in windowed mode with
// drag_window 1.
bool WantsWindowDrag(WindowEvent event, int fullscreen, int drag_window);

// Ctrl+F12 toggles main_loop.diagnostics_on. key_down and key_hit are the
// engine's KeyDown and KeyHit; F12's hit is asked only while left Ctrl is
// down, so holding both toggles once.
void ToggleDiagnosticsOnCtrlF12(int (*key_down)(int code), int (*key_hit)(int code));
