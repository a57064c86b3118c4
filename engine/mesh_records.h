// Records of meshes, cameras and lights. Platform-free, so that their rules
// (world matrices, light directions, projections, texture slots, shadow
// matrices) are exercised natively: device objects are held as opaque
// pointers, and the light is our mirror of the structure Direct3D takes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object_list.h"
#include "engine/sprite_records.h"
#include "geometry/vector_math.h"

struct DeviceMesh;

constexpr Material kZeroMaterial{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};

struct MeshRecord {
  int32_t kind = 1;
  DeviceMesh* mesh = nullptr;
  Matrix4 world = IdentityMatrix();  // its translation row is the position
  Vec3 scale{1.0f, 1.0f, 1.0f};      // applied first whenever the world matrix is rebuilt
  Vec3 turn{0.0f, 0.0f, 0.0f};       // rotation set 0 in degrees: yaw, pitch, roll
  Vec3 pre_turn{0.0f, 0.0f, 0.0f};   // rotation set 1
  uint8_t zwrite = 1;
  uint8_t hidden = 0;
  Material material = kZeroMaterial;    // drawn with when no texture is bound
  std::vector<Handle> texture_slots{0};  // one per subset; slot 0 is the current one
  Handle effect = 0;                     // 0: fixed-function drawing
  uint32_t vertex_size = 36;             // bytes a vertex; X models keep their file's format
};

struct CameraRecord {
  int32_t kind = 4;
  Matrix4 projection = IdentityMatrix();
  float fov_deg = 45.0f;
  float near_z = 1.0f;
  float far_z = 1000.0f;
  int32_t view_width = 0;
  int32_t view_height = 0;
  Matrix4 view = IdentityMatrix();
  Matrix4 view_t = IdentityMatrix();
  Vec3 eye{0.0f, 0.0f, 0.0f};
  Vec3 target{0.0f, 0.0f, 1.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
  float zoom = 0.0f;  // 0: perspective; otherwise orthographic with this zoom
  uint8_t active = 0;
};

// The fields of D3DLIGHT9, in its order.
enum LightType : int32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };
struct LightParams {
  int32_t type = kLightDirectional;
  Colour4 diffuse{1, 1, 1, 0};
  Colour4 specular{1, 1, 1, 0};
  Colour4 ambient{0.1f, 0.1f, 0.1f, 0};
  Vec3 position{0, 0, 0};
  Vec3 direction{0, 0, 0};
  float range = 1000.0f;
  float falloff = 0.0f;
  float attenuation0 = 1.0f;
  float attenuation1 = 0.0f;
  float attenuation2 = 0.0f;
  float theta = 0.0f;
  float phi = 0.0f;
};

struct LightRecord {
  int32_t kind = 5;
  LightParams light;
  int32_t index = 0;  // the Direct3D light index: the list's length after appending
  float yaw = 0.0f;   // degrees
  float pitch = 0.0f;
  Matrix4 light_view = IdentityMatrix();
  Matrix4 light_proj = IdentityMatrix();
  Vec3 target{0.0f, 0.0f, 0.0f};  // where the shadow light looks
};
