#include "engine/rounding.h"

#include <cmath>

long RoundHalfAway(float x) {
  long whole = std::lrint(x);
  const float rest = x - static_cast<float>(whole);
  // A half rounded to the even neighbour that lies towards zero.
  if (rest == 0.5f && x > 0.0f) ++whole;
  if (rest == -0.5f && x < 0.0f) --whole;
  return whole;
}
