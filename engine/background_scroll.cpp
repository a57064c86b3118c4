// The arithmetic of background scrolling, platform-free.
#include <cmath>

#include "engine/background_images.h"

int ScrollPixels(float step, float& remainder) {
  if (!std::isfinite(step)) return 0;
  const float total = step + remainder;
  const float whole = std::round(total);
  if (!(std::fabs(whole) < 2.0e9f)) {
    remainder = 0.0f;
    return 0;
  }
  // Steps of 0.4 first move 0 and carry 0.4, then 0.8 moves 1 and carries -0.2.
  remainder = total - whole;
  return static_cast<int>(whole);
}

int ReduceShift(int pixels, int size) {
  if (size <= 0) return 0;
  // The sign is kept: -650 on 600 gives -50.
  return pixels % size;
}
