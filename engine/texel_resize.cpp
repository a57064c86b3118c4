/*
 * Resamples 32-bit texels by picking one source texel per target texel, or by averaging blocks of
 * four; pitches count texels, not bytes.
 */
#include "engine/texel_resize.h"

void ResizeTexels(const TexelRect& from, uint32_t* to, size_t to_pitch, int to_width, int to_height) {
  if (from.width <= 0 || from.height <= 0) return;
  for (int y = 0; y < to_height; ++y) {
    // Multiplied in 64 bits before dividing, so large sizes do not overflow. From height 5 to 3,
    // rows 0, 1 and 3 are taken.
    const int64_t source_y = int64_t{y} * from.height / to_height;
    const uint32_t* row = from.texels + static_cast<size_t>(source_y) * from.pitch;
    uint32_t* out = to + static_cast<size_t>(y) * to_pitch;
    for (int x = 0; x < to_width; ++x) out[x] = row[int64_t{x} * from.width / to_width];
  }
}

void HalveTexels(const TexelRect& from, uint32_t* to, size_t to_pitch) {
  if (from.width <= 0 || from.height <= 0) return;
  const int width = from.width > 1 ? from.width / 2 : 1, height = from.height > 1 ? from.height / 2 : 1;
  // A side of 1 gets step 0, so its texel is counted twice and the mean stays right.
  const size_t step_x = from.width > 1 ? 1 : 0, step_y = from.height > 1 ? from.pitch : 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = from.texels + static_cast<size_t>(from.height > 1 ? 2 * y : 0) * from.pitch;
    uint32_t* out = to + static_cast<size_t>(y) * to_pitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t* corner = row + (from.width > 1 ? 2 * x : 0);
      const uint32_t block[4] = {corner[0], corner[step_x], corner[step_y], corner[step_y + step_x]};
      uint32_t texel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Starting at 2 rounds the division by 4: channels 1, 2, 2, 1 give 8 / 4 = 2.
        uint32_t sum = 2;
        for (uint32_t t : block) sum += (t >> shift) & 0xFF;
        texel |= (sum / 4) << shift;
      }
      out[x] = texel;
    }
  }
}
