// The logo (ZOMK_L0) and the five picture sprites GFX1 to GFX5
// (ZOMK_G1 to ZOMK_G5): pictures at fixed places, scaled and blended,
// fading in after their start delays and out with the exit sequence; the
// picture sprites also turn.
#pragma once

#include <cstdint>

#include "effects/show_frame.h"
#include "engine/object_list.h"

struct Logo {
  int32_t picture_length = 0;  // 0 or less: no logo
  int32_t x = 0;
  int32_t y = 0;
  int32_t reserved = 0;
  int32_t scale_x_percent = 100;
  int32_t scale_y_percent = 100;
  int32_t blend_src = 0;
  int32_t blend_dst = 0;
  int32_t pass_select = 0;
  int32_t alpha = 255;
  Handle sprite = 0;
};

struct PictureSprite {
  int32_t picture_length = 0;  // 0 or less: the slot is empty
  int32_t x = 0;
  int32_t y = 0;
  int32_t scale_x_percent = 100;
  int32_t scale_y_percent = 100;
  int32_t pass_select = 0;
  int32_t blend_src = 0;
  int32_t blend_dst = 0;
  int32_t alpha = 255;
  float rotation_deg = 0.0f;
  float turn_deg_per_frame = 0.0f;
  Handle sprite = 0;           // 0: absent, or the picture did not load
};

constexpr int kPictureSprites = 5;

extern Logo logo;
extern PictureSprite picture_sprites[kPictureSprites];

// Reads the six slots and creates the logo, then GFX1 to GFX5, in that
// order (their drawing order).
void LoadPictureSprites();
// Turns the picture sprites by their per-frame angles.
void TurnPictureSprites(float speed_factor);
// Queues GFX1 to GFX5 for the pass.
void DrawPictureSprites(DrawPass pass, uint32_t now_ms);
// Queues the logo for the pass.
void DrawLogo(DrawPass pass, uint32_t now_ms);
