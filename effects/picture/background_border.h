// The scrolling background picture (ZOMK_BG), stretched to the screen and
// drawn behind everything, and the four-sided border (ZOMK_BO): one tile
// repeated along the screen edges by four sprites that share its texture,
// turned 0, 180, 90 and 270 degrees; the tile's pixels can run.
#pragma once

#include <cstdint>

#include "effects/show_frame.h"
#include "engine/object_list.h"

struct Background {
  int32_t picture_length = 0;  // 0: no background
  int32_t scroll_x = 0;        // tenths of a pixel per frame; positive moves the picture left
  int32_t scroll_y = 0;        // positive moves it up
  Handle texture = 0;
  Handle image = 0;            // the background image
  float frac_x = 0.0f;
  float frac_y = 0.0f;
};

struct Border {
  int32_t picture_length = 0;  // 0 or less: no border
  int32_t scale_x_percent = 0;
  int32_t scale_y_percent = 0;
  int32_t tile_step = 0;
  int32_t thickness = 0;
  int32_t blend_src = 0;
  int32_t blend_dst = 0;
  int32_t scroll_speed = 0;    // tenths of a pixel per frame
  int32_t pass_select = 0;
  int32_t edge_top = 0;
  int32_t edge_bottom = 0;
  int32_t edge_right = 0;
  int32_t edge_left = 0;
  Handle sprites[4] = {};      // the tile turned 0, 180, 90 and 270 degrees
  Handle texture = 0;
  int columns = 0;
  int rows = 0;
  float frac_scroll = 0.0f;
};

extern Background background;
extern Border border;

// Start-up: reads ZOMK_BG (the picture is made only after the pre-roll).
void ReadBackgroundSlot();
// Once after the music starts: the background image from its picture.
void CreateBackground();
void ScrollBackground();
// Start-up: reads ZOMK_BO and makes the four border sprites.
void LoadBorder();
void ScrollBorderTexture();
// Queues the border's edges for the pass.
void DrawBorder(DrawPass pass, uint32_t now_ms);

// The whole pixels a scroll of `tenths` tenths of a pixel per frame moves in
// this frame; `fraction` carries the rest (truncated toward zero).
int ScrollStep(int32_t tenths, float speed_factor, float& fraction);
