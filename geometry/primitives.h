// The built-in shapes (box, sphere, cylinder, torus, pyramid, teapot), the
// texture coordinates the engine gives the box, cylinder and torus, and the
// vertex scaling of ScaleMesh. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/mesh_data.h"

// Segment counts of the round shapes are clamped to 3..120.
int ClampSegments(int segments);

// The box, cylinder and torus have the vertices and triangles, in their
// order, of the Direct3D 9 helper library's shapes of those names (as
// measured), so that the cube's texture coordinates, given in that vertex
// order, and the engine's normals come out the same. Their normals are
// those shapes' own (the engine computes its own over them).

// A width x height x depth box centred on the origin: six faces of four
// vertices (-x, +y, +x, -y, +z, -z), two triangles each.
MeshData BuildBox(float width, float height, float depth);

// A cylinder along z from -length / 2 to length / 2, radius 1: a fan for
// each end and `stacks` rings of quads between, `slices` around (each
// ring of vertices starts at +y and goes round clockwise seen from +z).
// Empty for a negative length, fewer than 3 slices or no stacks.
MeshData BuildCylinder(float length, int slices, int stacks);

// A ring about z: the tube of radius `inner` round a circle of radius
// `outer`, `rings` sections of `sides` vertices each. Empty for a negative
// radius or fewer than 3 sides or rings.
MeshData BuildTorus(float inner, float outer, int sides, int rings);

// UV sphere of radius 1: (s + 1) x (2s + 1) vertices, 4 s (s - 1)
// triangles; the normal is the position.
MeshData BuildSphere(int segments);

// Apex (0, h, 0) over a w x d base at y = 0: 5 vertices, 6 triangles;
// normals are left to the caller.
MeshData BuildPyramid(float width, float height, float depth);

// Each of the teapot's 32 patches is cut into kTeapotDivisions x
// kTeapotDivisions quads.
constexpr int kTeapotDivisions = 6;
// The classic teapot: y up, the body of radius 1 centred on the origin, the
// spout towards +x; vertices shared where patches meet, no degenerate
// triangles; u = 0.5 - 0.5 x, v = 0.5 - 0.5 y; normals are left to the
// caller.
MeshData BuildTeapot();

// The box's 24 vertices (six faces of four): their texture coordinates,
// in BuildBox's order.
extern const float kCubeTexCoords[24][2];

// u = 0.5 + 0.5 x, v = 0.5 y - 0.5: the cylinder's and the torus's.
void SetRoundTexCoords(EngineVertex& vertex);

// Multiplies every vertex position so that the extent along each axis,
// measured from the origin (both bounds start at 0), becomes sx, sy, sz.
// An axis along which the mesh has no extent stays as it is. Vertices are
// `stride` bytes apart, the position first. False, with nothing changed,
// unless all three sizes are above 0.
bool ScalePositions(uint8_t* vertices, size_t count, size_t stride, float sx, float sy, float sz);
