// The raster bars (ZOMK_RZ, ZOMK_R1 to ZOMK_R3): a full-screen pass over
// the finished frame that replaces up to three key colours, pixel by pixel,
// with the colours of three small raster pictures stretched over the
// screen, still, wobbling or scrolling. The effect is the program's own
// text after the end tag (ZOMK_ND). This unit also owns the screen target
// that the pixel-shader layer shares.
#pragma once

#include <cstdint>

#include "engine/object_list.h"

struct Raster {
  float fx = 0.0f;       // 0 still, 1 wobble, 2 scroll up, 3 scroll down
  float enabled = 0.0f;  // 1.0: recolours
  float value = 0.0f;    // wobble amplitude or scroll period (seconds)
  float key[4] = {};     // r, g, b of the key colour, 0
  Handle texture = 0;    // 0: the slot holds no picture
};

struct Rasters {
  Raster raster[3];
  int rasters_on = 0;          // the enables' sum, rounded; the pass runs when > 0
  Handle raster_effect = 0;    // 0: the text did not compile
  Handle screen_target = 0;    // back-buffer size, shared with the pixel-shader layer
  uint32_t time_origin = 0;    // ElapsedTime when the effects' clock started
};

extern Rasters rasters;

// Start-up, once the screen, the camera and the light exist: the raster
// effect from the end tag's text, and the screen target.
void CreateRasterEffect();
// Start-up, after the border: the raster settings and pictures.
void LoadRasters();
// Every frame after the late pass and the shader layer's copy.
void ApplyRasters();

// The effects' "time" in seconds, counted from start-up (ElapsedTime's
// 10-microsecond units), so that it does not jump with the system's uptime.
float EffectSeconds();
