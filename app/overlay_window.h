// The overlay window: a per-pixel-alpha picture on the desktop that follows
// the main window (windowed mode only).
#pragma once

// Starts the thread that keeps the overlay at the main window's position,
// when the overlay window exists, is enabled and the display is a window.
void StartOverlayFollower();

// Closes the overlay window, when there is one (the end of the program).
void CloseOverlayWindow();
