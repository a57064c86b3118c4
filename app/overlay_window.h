// The overlay window: in windowed mode, a PNG with per-pixel alpha shown in
// a frameless window of its own at a fixed offset from the main window,
// kept there by the follower, which moves it to the main window's place
// about every millisecond until the end of the program. In a full screen
// there is none. Platform-free: the window, the decoder and the follower's
// thread are the engine's and the host's.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/layered_window.h"
#include "engine/object_list.h"

// ZOMK_OV
struct OverlaySlot {
  int32_t overlay_length = 0;   // bytes of the PNG; 0 or less: no overlay
  int32_t overlay_enabled = 0;  // 1: show the overlay
  int32_t overlay_x = 0;        // offset of the overlay's top-left corner from the main window's
  int32_t overlay_y = 0;
  const uint8_t* overlay_picture = nullptr;
  uint32_t picture_bytes = 0;  // overlay_length, clamped to the payload's room
};

// Reads ZOMK_OV.
OverlaySlot ReadOverlaySlot();

// The overlay's program-wide state; all 0 until OpenOverlay reads the slot
// (so in a full screen it stays 0).
struct OverlayState {
  int32_t overlay_length = 0;
  int32_t overlay_enabled = 0;
  int32_t overlay_x = 0;
  int32_t overlay_y = 0;
  OverlayImage overlay_image;  // the decoded picture, kept for the program's life
  int overlay_w = 0;           // its size; 0 x 0 when it could not be decoded
  int overlay_h = 0;
  Handle overlay_window = 0;
  // The main window's outer top-left corner as last read: at start-up, then
  // by the follower, their only writer once it runs; any thread may read.
  std::atomic<int> main_x{0};
  std::atomic<int> main_y{0};
  uint32_t follower_thread = 0;  // the follower thread's identifier; 0 when there is none
};

extern OverlayState overlay;

// Where the overlay's corner lies for the main window's corner at `main`:
// main + offset, held within the range of int.
int OverlayPlace(int main, int32_t offset);

// Reads the slot and, in a window with the overlay enabled and a picture
// given, decodes the picture and opens the overlay window at the main
// window's corner plus the offsets. Does nothing in a full screen.
void OpenOverlay();

// Starts the follower when the overlay window exists, the overlay is
// enabled and the display is a window.
void StartOverlayFollower();

// One step of the follower: reads the main window's corner into main_x and
// main_y and moves the overlay window to it plus the offsets.
void FollowMainWindow();

// The end of the program: stops the follower, then closes the overlay
// window when there is one. False when the follower did not stop in time
// (the host's bound): the window it moves is then left open.
bool CloseOverlayWindow();
