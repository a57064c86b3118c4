// Rectangles of 32-bit texels: copied into another of any size by point
// sampling, and halved for a mip chain by a box filter.
//
// Copying: each target texel takes the source texel at (x * source width /
// target width, y * source height / target height), with no blending. The
// same size is an exact copy. (The platform's loader is documented to
// stretch with a triangle filter; the shows' frames captured with it under
// Wine match point sampling within their tolerance.) Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

struct TexelRect {
  const uint32_t* texels;  // the rectangle's top-left texel
  size_t pitch;            // texels from one row to the next
  int width, height;
};

void ResizeTexels(const TexelRect& from, uint32_t* to, size_t to_pitch, int to_width, int to_height);

// The next level of a mip chain, max(1, width / 2) x max(1, height / 2):
// each texel the mean, channel by channel and rounded to nearest (halves
// up), of the 2 x 2 texels it covers (of 2 x 1 or 1 x 2 where a side is 1
// already); an odd side's last row or column is left out.
void HalveTexels(const TexelRect& from, uint32_t* to, size_t to_pitch);
