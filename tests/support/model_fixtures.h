// Models the readers' tests load: a small cube and the shipped cog, each
// written as 3DS, B3D and text X. Platform-free, so that the Wine scenes
// and the native tests (and the reference reader they run) see the same
// bytes.
#pragma once

#include <string>
#include <vector>

#include "tools/content/model_writers.h"

// A unit cube: 8 corners, 12 triangles, in the file's axes.
SimpleModel FixtureCube();

// Three unit squares side by side along x (centres at x = -1, 0, 1, facing
// both ways), each of an untextured X material of its own: red, green,
// blue, shown whatever the light.
SimpleModel ThreeColourSquares();

struct ModelFixture {
  std::string name;       // e.g. "cube_3ds"
  std::string extension;  // "3ds", "b3d", "x"
  SimpleModel model;
  std::vector<uint8_t> bytes;
};

std::vector<ModelFixture> ModelFixtures();

// A grid of 145 x 145 vertices: as a 3DS file, about 500 KB.
SimpleModel LargeFixtureModel();
