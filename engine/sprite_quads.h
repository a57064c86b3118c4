// The geometry of sprite draws: the four corners of a picture drawn as a
// sprite, and the projection that puts sprite coordinates (pixels of the
// render target) on the screen. Platform-free.
//
// As the Direct3D 9 helper library's sprites do (measured): a draw is a
// textured quad the size of its source rectangle, placed with its centre
// point at the position and then carried through the draw's transform;
// the projection maps pixel coordinate x to the screen at x - 0.5, so
// that a picture drawn at a whole-pixel position lays each texel centre on
// a pixel centre.
#pragma once

#include <cstdint>

#include "engine/sprite_records.h"
#include "geometry/vector_math.h"

// Position, diffuse colour (0xAARRGGBB), one texture coordinate pair: 24
// bytes, FVF XYZ | DIFFUSE | TEX1.
struct SpriteVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(SpriteVertex) == 24);
constexpr uint32_t kSpriteVertexFormat = 0x142;

// The corners top-left, top-right, bottom-right, bottom-left of `source`
// (the whole texture when null) of a texture of that size.
void SpriteCorners(const Matrix4& transform, int texture_width, int texture_height, const PixelRect* source,
                   Vec3 centre, Vec3 position, uint32_t colour, SpriteVertex corners[4]);

// The projection for a viewport at (x, y) of width x height pixels and
// depths min_z..max_z (the world and view transforms are the identity).
Matrix4 SpriteProjection(int x, int y, int width, int height, float min_z, float max_z);
