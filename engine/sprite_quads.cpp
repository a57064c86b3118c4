/*
 * Computes a sprite's four vertices on the CPU and the orthographic projection that takes their
 * pixel coordinates to clip space; neither function keeps any state.
 */
#include "engine/sprite_quads.h"

void SpriteCorners(const Matrix4& transform, int texture_width, int texture_height, const PixelRect* source,
                   Vec3 centre, Vec3 position, uint32_t colour, SpriteVertex corners[4]) {
  const PixelRect whole{0, 0, texture_width, texture_height};
  const PixelRect& r = source ? *source : whole;
  const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
  // A size of zero or less counts as 1, so the divisions below stay defined.
  const float tw = texture_width > 0 ? static_cast<float>(texture_width) : 1.0f;
  const float th = texture_height > 0 ? static_cast<float>(texture_height) : 1.0f;
  const float offsets[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  // Two corners share each texture coordinate: each is divided out once.
  const float left = static_cast<float>(r.left) / tw, right = (static_cast<float>(r.left) + w) / tw;
  const float top = static_cast<float>(r.top) / th, bottom = (static_cast<float>(r.top) + h) / th;
  const float u[4] = {left, right, right, left}, v[4] = {top, top, bottom, bottom};
  for (int i = 0; i < 4; ++i) {
    // A 64 x 32 picture with centre (32, 16) at position (100, 50) spans (68, 34) to (132, 66)
    // before the transform.
    const Vec3 p{offsets[i][0] - centre.x + position.x, offsets[i][1] - centre.y + position.y, position.z - centre.z};
    const Vec3 q = TransformCoord(p, transform);
    corners[i] = SpriteVertex{q.x, q.y, q.z, colour, u[i], v[i]};
  }
}

Matrix4 SpriteProjection(int x, int y, int width, int height, float min_z, float max_z) {
  // An 800-pixel-wide viewport at 0 covers 0.5 to 800.5; passing the larger y as the bottom makes
  // y grow downwards.
  const float left = static_cast<float>(x) + 0.5f, top = static_cast<float>(y) + 0.5f;
  return OrthoOffCenterLH(left, left + static_cast<float>(width), top + static_cast<float>(height), top, min_z, max_z);
}
