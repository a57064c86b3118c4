// Texture shaders: a tx_1_0 function "Testout" of source text that fills
// every texel of a texture once, by our compiler and its interpreter.
#pragma once

#include "engine/object_list.h"

// A texture shader, or 0 (last error 16, no message box).
Handle CreateTextureShader(const char* source);
// Fills every level of the texture, each texel at its centre; 1 when done.
int FillTexture(Handle shader, Handle texture);
