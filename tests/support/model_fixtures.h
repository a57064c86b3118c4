// Models the readers' tests load: a small cube and the shipped cog, each
// written as 3DS, B3D and X in its four forms (the compressed cog in small
// blocks, so that back references reach into the blocks before), and an X
// file of frames: two meshes placed by nested frame matrices, a face of
// four corners, a material referenced by name and one of its own, both
// textured. Platform-free, so that the Wine scenes and the native tests
// (and the reference reader they run) see the same bytes.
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
  std::string name;       // e.g. "cube_3ds", "cog_x_bzip"
  std::string extension;  // "3ds", "b3d", "x"
  SimpleModel model;      // empty for the frames file
  std::vector<uint8_t> bytes;
};

// The X file of frames, as objects; what it comes to: 8 vertices, 3
// triangles, bounds x 0 .. 3, y 0 .. 2, z 5 .. 6 (one mesh moved to z 5,
// the other turned a quarter about z, moved to x 2 and to z 6), its first
// material red with "red.png", 3 materials in the meshes' lists.
std::vector<XNode> FramesXObjects();

std::vector<ModelFixture> ModelFixtures();

// A lit, textured X model: a box of side 2 about the origin, turned by its
// frame (35 degrees about y, then 25 about x), its six faces of four
// corners each with a normal of its own (a corner's normal differs from
// face to face), texture coordinates by corner, and two materials face by
// face: white with "checker.bmp", and yellow without a picture.
std::vector<XNode> LitBoxXObjects();
// A triangle of red, green and blue corners (MeshVertexColors), facing the
// camera, without a material list.
std::vector<XNode> VertexColourXObjects();
// The checker "checker.bmp" names: 32 x 32 texels, squares of 8 x 8 in red
// and white, as a 24-bit BMP file.
std::vector<uint8_t> CheckerBmp();

// X files the platform's loader refuses, and so must the tool's reader: a
// compressed file whose blocks refer back into the ones before.
std::vector<ModelFixture> RefusedXFixtures();

// A grid of 145 x 145 vertices: as a 3DS file, about 500 KB.
SimpleModel LargeFixtureModel();
