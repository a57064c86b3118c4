// The classic teapot's Bezier patch data. Platform-free.
#pragma once

#include <cstdint>

constexpr int kTeapotPatchCount = 32;
constexpr int kTeapotPointCount = 306;

// Each patch: 16 control-point indices, four rows of four.
extern const uint16_t kTeapotPatches[kTeapotPatchCount][16];
extern const float kTeapotPoints[kTeapotPointCount][3];
