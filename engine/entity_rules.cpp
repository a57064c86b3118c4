/*
 * Computes matrices, directions, angle steps and slot changes from plain records, without touching
 * a device. Turning runs in stages: a step is scaled to the frame's time, added to the stored
 * angles, and RebuildWorld makes the world matrix from them.
 */
#include "engine/entity_rules.h"

#include <cmath>

Matrix4 RotationOfSet(Vec3 set) {
  return YawPitchRollMatrix(set.x * kDegreesToRadians, set.y * kDegreesToRadians, set.z * kDegreesToRadians);
}

void RebuildWorld(MeshRecord& mesh) {
  // The position is held in row 3 of the matrix itself, which the product below overwrites, so it
  // is saved and put back.
  const float tx = mesh.world.m[3][0], ty = mesh.world.m[3][1], tz = mesh.world.m[3][2];
  mesh.world = Multiply(Multiply(ScalingMatrix(mesh.scale), RotationOfSet(mesh.pre_turn)), RotationOfSet(mesh.turn));
  mesh.world.m[3][0] = tx, mesh.world.m[3][1] = ty, mesh.world.m[3][2] = tz;
}

Vec3 LightDirectionOf(float yaw_deg, float pitch_deg) {
  constexpr float kRadians = 3.14159265358979f / 180.0f;
  const float y = yaw_deg * kRadians, p = pitch_deg * kRadians;
  return Normalize(Vec3{std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y)});
}

LightParams LightOfKind(int kind) {
  LightParams light;
  light.type = kind == 2 ? kLightPoint : kind == 3 ? kLightSpot : kLightDirectional;
  light.direction = Normalize(Vec3{1, 1, 1});
  return light;
}

bool TurnsThisFrame(const FrameTiming& timing) { return timing.measured && timing.frame_seconds > 0.0f; }

float TurnStep(const FrameTiming& timing, float degrees) {
  if (!TurnsThisFrame(timing)) return 0.0f;
  // At 30 frames a second 2 degrees become 2 x 60 x 1/30 = 4, the same speed as 2 a frame at 60.
  return timing.time_scaling ? degrees * 60.0f * timing.frame_seconds : degrees;
}

Vec3 AddTurn(Vec3 angles, Vec3 step) {
  // fmod keeps the sign: 350 + 20 gives 10, and -350 - 20 gives -10, not 350.
  return Vec3{std::fmod(angles.x + step.x, 360.0f), std::fmod(angles.y + step.y, 360.0f),
              std::fmod(angles.z + step.z, 360.0f)};
}

float AddTurnRadians(float radians, float step) {
  return std::fmod(radians + step, 2.0f * 3.14159265f);
}

Matrix4 CameraProjectionFor(const CameraRecord& camera) {
  const float w = static_cast<float>(camera.view_width), h = static_cast<float>(camera.view_height);
  // With zoom 1 a view 800 wide spans 16 units; a larger zoom shows more of the scene.
  if (camera.zoom != 0.0f)
    return OrthoLH(w / 50.0f * camera.zoom, h / 50.0f * camera.zoom, camera.near_z, camera.far_z);
  return PerspectiveFovLH(camera.fov_deg * kDegreesToRadians, w / h, camera.near_z, camera.far_z);
}

void SetSlotTexture(MeshRecord& mesh, Handle texture) {
  std::vector<Handle>& slots = mesh.texture_slots;
  if (texture != 0) {
    // With two or more slots the list stays as it is.
    if (slots.empty())
      slots.push_back(texture);
    else if (slots.size() == 1)
      slots[0] = texture;
    return;
  }
  if (slots.empty()) return;
  slots[0] = 0;
  // A single slot stays, holding 0; from several the first goes and the rest move down, so {5, 7}
  // becomes {7}.
  if (slots.size() > 1) slots.erase(slots.begin());
}

bool ShadowLightMatrices(const LightRecord& light, Matrix4* view, Matrix4* projection) {
  const Vec3 from = light.light.position, to = light.target;
  const Vec3 along = Subtract(to, from);
  if (Length(along) == 0.0f) return false;
  // An up vector parallel to the line of sight would leave the view without a sideways axis.
  const bool vertical = along.x == 0.0f && along.z == 0.0f;
  *view = LookAtLH(from, to, vertical ? Vec3{0, 0, 1} : Vec3{0, 1, 0});
  *projection = PerspectiveFovLH(1.04718f, 1.0f, 1.0f, light.light.range);
  // Both outputs are already written when this gives false, so callers must go by the result.
  return IsFinite(*view) && IsFinite(*projection);
}
