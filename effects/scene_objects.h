// The engine objects the start-up makes for several layers: the scene's
// camera (a perspective view from the origin along +z) and its light (a
// spot light placed at (0, 0, -100); the 3D object's slot moves it).
// Platform-free.
#pragma once

#include "engine/object_list.h"

extern Handle scene_camera;
extern Handle scene_light;
