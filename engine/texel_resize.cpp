#include "engine/texel_resize.h"

void ResizeTexels(const TexelRect& from, bool opaque, uint32_t* to, size_t to_pitch, int to_width, int to_height) {
  if (from.width <= 0 || from.height <= 0) return;
  const uint32_t alpha = opaque ? 0xFF000000u : 0;
  for (int y = 0; y < to_height; ++y) {
    const int64_t source_y = int64_t{y} * from.height / to_height;
    const uint32_t* row = from.texels + static_cast<size_t>(source_y) * from.pitch;
    uint32_t* out = to + static_cast<size_t>(y) * to_pitch;
    for (int x = 0; x < to_width; ++x) out[x] = row[int64_t{x} * from.width / to_width] | alpha;
  }
}
