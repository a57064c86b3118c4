// Textures and sprites: pictures from memory, host images, rectangles of
// other textures or one colour; sprites drawn in 2D with position, alpha,
// scale, rotation, blend factors and frame-strip animation, through a draw
// queue that RenderWorld empties.
#pragma once

#include <cstdint>

#include "engine/object_list.h"

// Around a device reset: every sprite's D3DX object is told, and every
// render-target texture is released and re-created at its size and format.
void LoseSprites();
void RestoreSprites();
void ReleaseRenderTargets();
void RecreateRenderTargets();
