// The logo (ZOMK_L0) and the five picture sprites GFX1 to GFX5
// (ZOMK_G1 to ZOMK_G5).
#pragma once

#include <cstdint>

#include "effects/show_frame.h"

// Turns the picture sprites by their per-frame angles.
void TurnPictureSprites(float speed_factor);
// Queues GFX1 to GFX5 for the pass.
void DrawPictureSprites(DrawPass pass, uint32_t now_ms);
// Queues the logo for the pass.
void DrawLogo(DrawPass pass, uint32_t now_ms);
