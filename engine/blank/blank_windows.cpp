/*
 * Plays the main window and a single layered window from the fields of `blank_windows`, counting
 * the calls so a test can check them. OpenLayeredWindow issues the handle, and the calls that take
 * a window compare theirs with it and return 0 on a mismatch.
 */
#include "engine/blank/blank_windows.h"

#include <cstdio>

#include "engine/blank/blank_pictures.h"
#include "engine/layered_window.h"

BlankWindows blank_windows;

namespace {

// Stands in for the host picture of every decoded image.
const uint32_t kFakePixel = 0xFFFFFFFF;

// Before a window is opened `layered` is 0, so without the first test handle 0 would pass as a
// window.
bool IsLayered(Handle window) { return window != 0 && window == blank_windows.layered; }

}  // namespace

void ResetBlankWindows() { blank_windows = BlankWindows{}; }

WindowRect MainWindowRect() { return blank_windows.main_window; }

OverlayImage DecodeOverlayPicture(const void* data, int length) {
  // Counted before the picture is measured, so a picture that cannot be read counts too.
  ++blank_windows.decodes;
  blank_windows.decoded.assign(static_cast<const char*>(data), static_cast<size_t>(length));
  int width = 0, height = 0;
  if (length <= 0 || !MeasurePicture(data, static_cast<size_t>(length), &width, &height)) return OverlayImage{};
  return OverlayImage{width, height, &kFakePixel, 1};
}

Handle OpenLayeredWindow(int x, int y, const OverlayImage& image) {
  // Counts attempts, including those the test has set to fail.
  ++blank_windows.opens;
  if (!blank_windows.layered_window_opens) return 0;
  blank_windows.layered_rect = WindowRect{x, y, image.width, image.height};
  // The address of the rectangle serves as the handle: it is never 0, and it is the same at each
  // opening.
  blank_windows.layered = reinterpret_cast<Handle>(&blank_windows.layered_rect);
  return blank_windows.layered;
}

int MoveLayeredWindow(Handle window, int x, int y) {
  if (!IsLayered(window)) return 0;
  ++blank_windows.moves;
  blank_windows.layered_rect.left = x;
  blank_windows.layered_rect.top = y;
  return 1;
}

int OwnerWindowRect(Handle window, WindowRect* rect) {
  if (!IsLayered(window)) return 0;
  *rect = blank_windows.main_window;
  return 1;
}

int LayeredWindowRect(Handle window, WindowRect* rect) {
  if (!IsLayered(window)) return 0;
  *rect = blank_windows.layered_rect;
  return 1;
}

int CloseLayeredWindow(Handle window) {
  if (!IsLayered(window)) return 0;
  ++blank_windows.closes;
  return 1;
}
