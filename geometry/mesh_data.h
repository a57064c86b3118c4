// Geometry in the engine's own vertex format, as the primitive builders and
// the model readers produce it before it becomes a Direct3D mesh.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Position, normal, diffuse colour (Direct3D 0xAARRGGBB) and one texture
// coordinate pair: 36 bytes, FVF XYZ | NORMAL | DIFFUSE | TEX1.
struct EngineVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(EngineVertex) == 36);

constexpr uint32_t kEngineVertexFormat = 0x152;
// White with alpha 0: the colour of every vertex the engine builds itself.
constexpr uint32_t kPrimitiveColour = 0x00FFFFFF;

struct MeshData {
  std::vector<EngineVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle

  size_t TriangleCount() const { return indices.size() / 3; }
};
