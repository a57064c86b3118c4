// A stand-in for the engine's main window and layered windows, for running
// the overlay's rules natively: the main window lies where the test puts
// it, pictures are TestPicture texts, and the layered window's place is
// recorded.
#pragma once

#include <string>

#include "engine/core.h"
#include "engine/object_list.h"

struct BlankWindows {
  WindowRect main_window{100, 50, 640, 480};
  bool layered_window_opens = true;  // whether OpenLayeredWindow succeeds
  int decodes = 0;                   // DecodeOverlayPicture calls
  std::string decoded;               // the bytes of the last one
  int opens = 0;
  Handle layered = 0;         // the window OpenLayeredWindow made
  WindowRect layered_rect{};  // where it lies now, and its size
  int moves = 0;
  int closes = 0;
};

extern BlankWindows blank_windows;

void ResetBlankWindows();
