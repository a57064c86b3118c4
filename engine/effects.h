// Effects compiled from source text by our own compiler (hlsl). A text it
// refuses shows the "Error CreateEffect!" box with its listing, and the
// effect is 0. Parameters and techniques go by name; a name the effect
// lacks is ignored.
#pragma once

#include "engine/object_list.h"

struct EffectRecord;

// The effect whose handle this is, or null.
EffectRecord* FindEffect(Handle effect);

// Runs every pass of the effect's current technique, calling `draw` once
// inside each; the device states the passes change are put back after.
void RunEffectPasses(EffectRecord& effect, void (*draw)(void* context), void* context);

// An effect, or 0: an empty text at once; a text that does not compile
// after the box (last error 17).
Handle CreateEffect(const char* source);
// 1 when the effect has the technique (it becomes the current one).
int SetEffectTechnique(Handle effect, const char* technique);
// 1 for an effect of the list, whether or not it has the parameter; 0 for
// an unknown effect, a null value, or (textures) an unknown texture.
int SetEffectFloat(Handle effect, const char* name, float value);
int SetEffectVector3(Handle effect, const char* name, const float* value);
int SetEffectVector4(Handle effect, const char* name, const float* value);
// A row-major 4 x 4 matrix (a point transforms as p x M).
int SetEffectMatrix(Handle effect, const char* name, const float* matrix);
int SetEffectTexture(Handle effect, const char* name, Handle texture);
