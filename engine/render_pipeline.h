// The render pipeline: one frame into the back buffer, the frame-level
// switches, and moving pictures between textures and the back buffer.
#pragma once

#include <cstdint>

int RenderWorld();
int SetClearColor(int colour_bgr);
