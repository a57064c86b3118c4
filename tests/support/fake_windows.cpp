/*
 * Plays the window system for the overlay code with one layered window, held as a rectangle in a
 * global record. Decoding yields an image size, opening turns that size and a position into the
 * rectangle and a handle, and the other window calls refuse any handle but that one. Counters
 * record the calls for the test.
 */
#include "tests/support/fake_windows.h"

#include <cstdio>

#include "engine/layered_window.h"

FakeWindows fake_windows;

namespace {

// Stands in for the host picture of every decoded image.
const uint32_t kFakePixel = 0xFFFFFFFF;

bool IsLayered(Handle window) { return window != 0 && window == fake_windows.layered; }

}  // namespace

void ResetFakeWindows() { fake_windows = FakeWindows{}; }

WindowRect MainWindowRect() { return fake_windows.main_window; }

OverlayImage DecodeOverlayPicture(const void* data, int length) {
  ++fake_windows.decodes;
  // The copy gives sscanf the terminating zero that raw data may lack, and stays readable after a
  // failed decode. "FAKE 20 10" gives an image 20 wide and 10 high.
  fake_windows.decoded.assign(static_cast<const char*>(data), static_cast<size_t>(length));
  int width = 0, height = 0;
  if (std::sscanf(fake_windows.decoded.c_str(), "FAKE %d %d", &width, &height) != 2) return OverlayImage{};
  return OverlayImage{width, height, &kFakePixel, 1};
}

Handle OpenLayeredWindow(int x, int y, const OverlayImage& image) {
  ++fake_windows.opens;
  if (!fake_windows.layered_window_opens) return 0;
  fake_windows.layered_rect = WindowRect{x, y, image.width, image.height};
  // The record's own address serves as a handle that is never 0.
  fake_windows.layered = reinterpret_cast<Handle>(&fake_windows.layered_rect);
  return fake_windows.layered;
}

int MoveLayeredWindow(Handle window, int x, int y) {
  if (!IsLayered(window)) return 0;
  ++fake_windows.moves;
  fake_windows.layered_rect.left = x;
  fake_windows.layered_rect.top = y;
  return 1;
}

int OwnerWindowRect(Handle window, WindowRect* rect) {
  if (!IsLayered(window)) return 0;
  *rect = fake_windows.main_window;
  return 1;
}

int LayeredWindowRect(Handle window, WindowRect* rect) {
  if (!IsLayered(window)) return 0;
  *rect = fake_windows.layered_rect;
  return 1;
}

int CloseLayeredWindow(Handle window) {
  if (!IsLayered(window)) return 0;
  ++fake_windows.closes;
  return 1;
}
