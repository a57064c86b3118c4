// The desktop as a viewer sees it, for the capture tool's composed
// pictures: a canvas of the desktop's size in one colour, the frame laid
// at the main window's place and the overlay window's picture composited
// over it with its per-pixel alpha, as the window system does. Everything
// is clipped to the canvas. Platform-free.
#pragma once

#include <cstdint>
#include <vector>

struct DesktopPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB, top row first
};

// A canvas of width x height in the colour 0xRRGGBB.
DesktopPicture BlankDesktop(int width, int height, uint32_t rgb);

// Lays an opaque picture (0x..RRGGBB rows, `pitch` bytes apart) with its
// top-left corner at (x, y).
void PlaceOpaque(DesktopPicture& desktop, const uint8_t* rows, int pitch, int width, int height, int x, int y);

// Composites a picture of premultiplied 0xAARRGGBB pixels, top-left corner
// at (x, y): each colour becomes picture + desktop x (255 - alpha) / 255.
void ComposePremultiplied(DesktopPicture& desktop, const uint32_t* pixels, int width, int height, int x, int y);
