#include "engine/effects.h"

EffectRecord* FindEffect(Handle) { return nullptr; }

void RunEffectPasses(EffectRecord&, void (*)(void*), void*) {}

Handle CreateEffect(const char*) { return 0; }
int SetEffectTechnique(Handle, const char*) { return 0; }
int SetEffectFloat(Handle, const char*, float) { return 0; }
int SetEffectVector3(Handle, const char*, const float*) { return 0; }
int SetEffectVector4(Handle, const char*, const float*) { return 0; }
int SetEffectMatrix(Handle, const char*, const float*) { return 0; }
int SetEffectTexture(Handle, const char*, Handle) { return 0; }
