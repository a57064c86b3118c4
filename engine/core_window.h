// The engine's main window: creating it for either kind of display, its
// window procedure, pumping its messages, and closing it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/host.h"

bool CreateFullScreenWindow(int width, int height);
bool CreateWindowedWindow(int x, int y, int width, int height, const char* title, uint32_t window_style);
// Closes the main window (a device that could not be made, the engine's
// end).
void CloseMainWindow();

// Takes at most one message from the queue, dispatches it and tells what it
// was: a left-button press counts only inside the main window. A close
// request (the window's close command) is reported once.
WindowEvent PumpWindowEvent();
