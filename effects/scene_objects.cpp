/*
 * Defines the shared camera and light handles, both initially 0.
 */
#include "effects/scene_objects.h"

Handle scene_camera = 0;
Handle scene_light = 0;
