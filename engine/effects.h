// Effects compiled from source text. The effect compiler and runtime arrive
// with the shader layers; until then the effect list is empty, CreateEffect
// makes nothing and every setter returns 0.
#pragma once

#include "engine/object_list.h"

struct EffectRecord;

// The effect whose handle this is, or null.
EffectRecord* FindEffect(Handle effect);

// Runs every pass of the effect, calling `draw` once inside each.
void RunEffectPasses(EffectRecord& effect, void (*draw)(void* context), void* context);

// ---- the operations the 3D side uses (shadow mapping)
Handle CreateEffect(const char* source);
int SetEffectTechnique(Handle effect, const char* technique);
int SetEffectFloat(Handle effect, const char* name, float value);
int SetEffectVector3(Handle effect, const char* name, const float* value);
int SetEffectVector4(Handle effect, const char* name, const float* value);
int SetEffectMatrix(Handle effect, const char* name, const float* matrix);
int SetEffectTexture(Handle effect, const char* name, Handle texture);
