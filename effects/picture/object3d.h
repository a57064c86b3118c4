// The 3D object scene (ZOMK_3D): one lit model or built-in shape that
// turns every frame in front of the camera, with the scene's fog, light
// position and shadow setting.
#pragma once

#include <cstdint>

#include "engine/object_list.h"

struct Object3D {
  int32_t model_length = 0;
  int32_t shadows = 0;    // 1: shadow mapping and its render states
  int32_t primitive = 0;  // 0 the slot's model; 1 cube, 2 sphere, 3 cylinder, 4 torus, 5 teapot, 6 pyramid
  int32_t enabled = 0;
  float size_x = 0, size_y = 0, size_z = 0;  // extents after ScaleMesh
  float pos_x = 0, pos_y = 0, pos_z = 0;
  float turn_x = 0, turn_y = 0, turn_z = 0;  // degrees a frame about x (pitch), y (yaw), z (roll)
  float rot_x = 0, rot_y = 0, rot_z = 0;     // the slot's model's initial rotation
  float light_x = 0, light_y = 0, light_z = 0;
  float fog_start = 0, fog_end = 0;
  Handle object_mesh = 0;  // 0 when there is no object
};

extern Object3D object3d;

// Start-up, after the background: reads the slot, sets the fog (always),
// makes and places the object, sets shadow mode and moves scene_light.
void LoadObject3D();
// Start-up, after the bobs: with shadows on, the render states that go
// with them, once.
void ApplyObjectShadowStates();
// When the pre-roll has ended: the object becomes visible.
void ShowObject3D();
// Every frame in the early pass: the slot's angles, once a frame.
void TurnObject3D();
