// The shipped intro's 3D model: a flat cog of 48 teeth with a round hole,
// 7.37 x 7.66 units across and 0.15 thick, in a gold material. Written as
// content/models/cog.3ds by marquee-make-model. Platform-free.
#pragma once

#include "tools/content/model_writers.h"

// In the 3DS file's axes: x and y across, z the thickness.
SimpleModel ShippedModel();
