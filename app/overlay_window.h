// The overlay window: a per-pixel-alpha picture on the desktop that follows
// the main window (windowed mode only).
#pragma once

// Starts the thread that keeps the overlay at the main window's position,
// when the overlay window exists, is enabled and the display is a window.
void StartOverlayFollower();
