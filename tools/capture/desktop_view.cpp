/*
 * Builds a desktop picture in memory: BlankDesktop makes the canvas, then PlaceOpaque and
 * ComposePremultiplied lay pictures on it in the order they are called. Both get the visible part
 * from OverlapOf and index the pixels without further checks, so the clipping there is what keeps
 * them inside the canvas.
 */
#include "tools/capture/desktop_view.h"

#include <algorithm>
#include <cstddef>

namespace {

// The part of a width x height picture at (x, y) that lies on the canvas,
// in the picture's own coordinates; empty when none does.
struct Overlap {
  int first_x = 0, first_y = 0, end_x = 0, end_y = 0;
};

Overlap OverlapOf(const DesktopPicture& desktop, int width, int height, int x, int y) {
  const auto clamp = [](int64_t value, int64_t limit) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, limit));
  };
  Overlap overlap;
  // On a canvas 640 wide, a picture 100 wide at x = -30 shows columns 30 to 99, and at x = 600
  // columns 0 to 39. The 64-bit sums keep extreme positions from overflowing.
  overlap.first_x = clamp(-int64_t{x}, width);
  overlap.first_y = clamp(-int64_t{y}, height);
  overlap.end_x = clamp(int64_t{desktop.width} - x, width);
  overlap.end_y = clamp(int64_t{desktop.height} - y, height);
  if (overlap.first_x >= overlap.end_x) overlap.end_y = overlap.first_y;  // no column lies on it
  return overlap;
}

uint32_t Channel(uint32_t pixel, int shift) { return pixel >> shift & 0xFF; }

}  // namespace

DesktopPicture BlankDesktop(int width, int height, uint32_t rgb) {
  DesktopPicture desktop;
  desktop.width = std::max(width, 0);
  desktop.height = std::max(height, 0);
  desktop.pixels.assign(static_cast<size_t>(desktop.width) * desktop.height, 0xFF000000u | rgb);
  return desktop;
}

void PlaceOpaque(DesktopPicture& desktop, const uint8_t* rows, int pitch, int width, int height, int x, int y) {
  const Overlap o = OverlapOf(desktop, width, height, x, y);
  for (int row = o.first_y; row < o.end_y; ++row) {
    const auto* from = reinterpret_cast<const uint32_t*>(rows + static_cast<std::ptrdiff_t>(row) * pitch);
    uint32_t* to = &desktop.pixels[static_cast<size_t>(y + row) * desktop.width];
    for (int column = o.first_x; column < o.end_x; ++column) to[x + column] = 0xFF000000u | from[column];
  }
}

void ComposePremultiplied(DesktopPicture& desktop, const uint32_t* pixels, int width, int height, int x, int y) {
  const Overlap o = OverlapOf(desktop, width, height, x, y);
  for (int row = o.first_y; row < o.end_y; ++row) {
    const uint32_t* from = pixels + static_cast<size_t>(row) * width;
    uint32_t* to = &desktop.pixels[static_cast<size_t>(y + row) * desktop.width];
    for (int column = o.first_x; column < o.end_x; ++column) {
      const uint32_t above = from[column], below = to[x + column];
      const uint32_t keep = 255 - Channel(above, 24);
      uint32_t blended = 0xFF000000u;
      for (int shift : {16, 8, 0}) {
        // Adding 127 rounds to nearest: alpha 128 over white keeps 127 of 255. The picture's
        // colour is already multiplied by its alpha, so it is added as it is.
        const uint32_t value = Channel(above, shift) + (Channel(below, shift) * keep + 127) / 255;
        // The cap stops a colour larger than its alpha from spilling into the next channel.
        blended |= std::min<uint32_t>(value, 255) << shift;
      }
      to[x + column] = blended;
    }
  }
}
