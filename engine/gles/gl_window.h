// The main window of the second engine through GLFW: a desktop window
// natively, the page's canvas in a browser. Keys arrive as DirectInput
// scan codes, so that the program's key numbers mean the same keys
// everywhere. Private to the second engine and its hosts.
#pragma once

#include <cstdint>

#include "engine/core.h"
#include "engine/host.h"

void SetGlSwapInterval(int interval);
// The desktop's size in pixels (in a browser the page's viewport); false
// where it cannot be had.
bool GlDesktopSize(int* width, int* height);
WindowRect GlWindowRect();
void SetGlWindowOnTop();
void CloseGlWindow();

// Input as the window has seen it: 256 scan-code bytes (0x80 down), four
// mouse buttons, the cursor in desktop pixels, the focus.
struct GlInput {
  uint8_t keys[256] = {};
  uint8_t buttons[4] = {};
  int cursor_x = 0;
  int cursor_y = 0;
  bool focused = true;
};
extern GlInput gl_input;

// Takes the window system's events (without waiting) and gives the next
// one the program should see.
WindowEvent PollGlWindowEvent();

// The DirectInput scan code of a GLFW key; 0 for one it lacks.
int ScanCodeOfGlfwKey(int key);
