// A rectangle of 32-bit texels copied into another of any size by point
// sampling: each target texel takes the source texel at (x * source width /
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

// `opaque`: the source has no alpha (X8R8G8B8), which reads as 255.
void ResizeTexels(const TexelRect& from, bool opaque, uint32_t* to, size_t to_pitch, int to_width, int to_height);
