// Layered windows: a frameless picture of its own on the desktop, owned by
// the main window and composited by the window system with per-pixel alpha,
// and the PNG decoder that makes its picture (GDI+, loaded at run time).
//
// Platform-free. Window handles follow the engine's handle convention: an
// unknown handle makes an operation return 0 and change nothing. Moving a
// window and reading its owner's place touch no state the main thread
// changes, so another thread may call them once the window is open.
#pragma once

#include <cstdint>

#include "engine/core.h"
#include "engine/object_list.h"

// A decoded picture: width x height pixels, 0xAARRGGBB with the colour
// already multiplied by its alpha, top row first. Invalid when `pixels` is
// null (and then 0 x 0). Kept until the engine's end.
struct OverlayImage {
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;
  Handle bitmap = 0;  // the host picture that holds the pixels
};

// Decodes a PNG (any picture format GDI+ reads) of `length` bytes; an
// invalid picture when it cannot. Everything the decoder makes on the way
// is released again, on every path.
OverlayImage DecodeOverlayPicture(const void* data, int length);

// Opens a frameless pop-up owned by the main window at (x, y) with the
// picture's size, makes it layered and hands it the picture once; shown
// without taking the focus. An invalid picture leaves a 0 x 0 window that
// shows nothing. 0 when there is no main window or the window cannot be
// made.
Handle OpenLayeredWindow(int x, int y, const OverlayImage& image);

// Moves the window to (x, y) without changing its size or stacking place,
// and without activating it.
int MoveLayeredWindow(Handle window, int x, int y);

// The outer rectangle of the window that owns `window` (the main window),
// in desktop pixels; 0 when it has none.
int OwnerWindowRect(Handle window, WindowRect* rect);

// The window's own outer rectangle; 0 when it has none.
int LayeredWindowRect(Handle window, WindowRect* rect);

// Closes the window (the end of the program).
int CloseLayeredWindow(Handle window);
