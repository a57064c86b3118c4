#include "engine/effects.h"

EffectRecord* FindEffect(Handle) { return nullptr; }

void RunEffectPasses(EffectRecord&, void (*)(void*), void*) {}
