#include "tools/content/shipped_model.h"

#include <cmath>

namespace {

constexpr int kTeeth = 48;
constexpr int kRing = 2 * kTeeth;  // outline points: a tooth's tip, then the gap
constexpr float kHalfX = 7.37f / 2, kHalfY = 7.66f / 2, kHalfThickness = 0.15f / 2;
constexpr float kGapDepth = 0.9f;  // how far a gap lies inside the tips, as a share
constexpr float kHole = 0.3f;      // the hole's radius, as a share of the outline

}  // namespace

SimpleModel ShippedModel() {
  SimpleModel model;
  model.name = "cog";
  // Four rings of kRing points: outline top and bottom, hole top and
  // bottom.
  for (float z : {kHalfThickness, -kHalfThickness})
    for (int i = 0; i < kRing; ++i) {
      const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / kRing;
      const float share = i % 2 == 0 ? 1.0f : kGapDepth;
      model.positions.push_back({kHalfX * share * std::cos(angle), kHalfY * share * std::sin(angle), z});
    }
  for (float z : {kHalfThickness, -kHalfThickness})
    for (int i = 0; i < kRing; ++i) {
      const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / kRing;
      model.positions.push_back({kHalfX * kHole * std::cos(angle), kHalfY * kHole * std::sin(angle), z});
    }
  const auto at = [](int ring, int i) { return static_cast<uint32_t>(ring * kRing + (i % kRing)); };
  // Between two rings a and b: two triangles per step.
  const auto band = [&](int a, int b) {
    for (int i = 0; i < kRing; ++i) {
      model.triangles.push_back({at(a, i), at(b, i), at(b, i + 1)});
      model.triangles.push_back({at(a, i), at(b, i + 1), at(a, i + 1)});
    }
  };
  band(2, 0);  // top face, hole to outline
  band(1, 3);  // bottom face
  band(0, 1);  // the outline's side
  band(3, 2);  // the hole's side
  model.ambient = {10 / 255.0f, 8 / 255.0f, 3 / 255.0f};  // the player reads 0..255: a gold on its 0.1 ambient light
  model.diffuse = {200 / 255.0f, 160 / 255.0f, 60 / 255.0f};
  model.specular = {0, 0, 0};
  return model;
}
