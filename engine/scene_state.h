// The 3D side's engine-wide state: the mesh, camera and light lists, the
// fog as last set, and shadow mode. Private to the engine (and the test
// programs that look inside it).
#pragma once

#include "engine/mesh_records.h"
#include "engine/object_list.h"

struct IDirect3DSurface9;

struct FogSetting {
  int on = 0;
  uint32_t colour = 0;  // Direct3D 0xFFRRGGBB
  float start = 0.0f;
  float end = 0.0f;
};

struct ShadowState {
  int32_t shadows_on = 0;
  Handle shadow_effect = 0;
  Handle shadow_map = 0;  // a 512 x 512 R32F render target in the texture list
  IDirect3DSurface9* shadow_depth = nullptr;  // 512 x 512 D24S8
  Handle scene_white = 0;                     // 256 x 256 white
  float shadow_epsilon = 0.0005f;
  int depth_wanted = 0;  // made again after a reset while 1
  int depth_registered = 0;
};

struct SceneState {
  ObjectList<MeshRecord> meshes;  // list order = drawing order
  ObjectList<CameraRecord> cameras;
  ObjectList<LightRecord> lights;  // the first is the shadow light
  FogSetting fog;
  ShadowState shadows;
  int reset_registered = 0;
};

extern SceneState scene;
