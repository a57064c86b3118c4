// The engine's main window: creating it for either kind of display, its
// window procedure, and pumping its messages.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/host.h"

bool CreateFullScreenWindow(int width, int height);
bool CreateWindowedWindow(int x, int y, int width, int height, const char* title, uint32_t window_style);

// Takes at most one message from the queue, dispatches it and tells what it
// was: a left-button press counts only inside the main window. A close
// request (the window's close command) is reported once.
WindowEvent PumpWindowEvent();
