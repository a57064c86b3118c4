// Effects compiled from source text. The effect compiler and runtime arrive
// with the shader layers; until then the effect list is empty.
#pragma once

#include "engine/object_list.h"

struct EffectRecord;

// The effect whose handle this is, or null.
EffectRecord* FindEffect(Handle effect);

// Runs every pass of the effect, calling `draw` once inside each.
void RunEffectPasses(EffectRecord& effect, void (*draw)(void* context), void* context);
