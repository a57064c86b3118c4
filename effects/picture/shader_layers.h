// The shader layers: the pixel-shader layer over the rendered frame
// (ZOMK_SH), the object effect the 3D object is drawn through (ZOMK_VS, with
// the textures of ZOMK_V1 to ZOMK_V3) and the object's texture (ZOMK_3T: a
// picture, or 256 x 256 texels made once by a texture shader). Both effects
// are fed the same family of parameters every frame; "postfx" tells them
// apart (0 the object effect, 1 the layer).
#pragma once

#include <cstdint>

#include "engine/object_list.h"

struct ShaderLayers {
  int32_t layer_length = 0;    // ZOMK_SH source_length: the layer runs when > 0
  Handle shader_effect = 0;    // 0: none, or its text did not compile
  int32_t object_length = 0;   // ZOMK_VS source_length
  float var[3] = {};           // "Var1" to "Var3" for both effects
  int32_t mouse_mode = 0;      // 0 pointer, 1 fixed point, 2 scroller 1's wave
  int32_t mouse_x = 0, mouse_y = 0;
  Handle object_effect = 0;
  Handle v_texture[3] = {};    // 0 where the slot holds no picture
  Handle object_texture = 0;
  float mouse[3] = {};         // recomputed every frame
};

extern ShaderLayers shader_layers;

// Start-up, after the scroller slots: the layer's effect.
void LoadShaderLayer();
// Start-up, right after the 3D object is made (when it is enabled): its
// texture, and the object hidden until the pre-roll ends.
void LoadObjectTexture();
// Start-up, after that: the object effect, its variables and textures.
void LoadObjectEffect();

// Every frame after the early pass: the pointer position for "mouse".
void UpdateMouse();
// The object effect's parameters, before RenderWorld.
void FeedObjectEffect();
// After RenderWorld: the frame into the screen target, through the layer's
// effect.
void ApplyShaderLayer();
// After the late pass: the late sprites onto the layer's output, copied to
// the back buffer. Without the layer the late sprites stay queued for the
// next RenderWorld.
void FinishShaderLayer();
