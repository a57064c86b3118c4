// The effect list and its operations. A record holds the compiler's
// description of the effect, made on the device by engine/effect_runtime.
#include "engine/effects.h"

#include <string>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/effect_runtime.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "hlsl/compiler.h"

// Defined here and only declared in effects.h, so users of that header do not pull in DeviceEffect
// and the Direct3D types.
struct EffectRecord {
  DeviceEffect own;
};

namespace {

// CreateEffect registers the address of a record for device loss, so records must not move while
// the list grows.
ObjectList<EffectRecord> effects;

// Only textures are let go, since Direct3D 9 shaders survive a reset. That is why RestoreEffect
// has nothing to do.
void LoseEffect(void* object) { ReleaseDefaultPoolTextures(static_cast<EffectRecord*>(object)->own); }

// Nothing to make again: the program sets its textures anew each frame.
void RestoreEffect(void*) {}

// The record, while it is also one of the list.
EffectRecord* Valid(Handle effect) { return effects.Find(effect); }

// The result tells only whether the effect and the data were there: a null name changes nothing
// and still gives 1.
int SetValue(Handle effect, const char* name, const void* data, std::size_t bytes) {
  EffectRecord* record = Valid(effect);
  if (!record || !data) return 0;
  if (name) {
    hlsl::SetParameterBytes(record->own.description, record->own.values, name, data, bytes);
  }
  return 1;
}

}  // namespace

EffectRecord* FindEffect(Handle effect) { return effects.Find(effect); }

Handle CreateEffect(const char* source) {
  if (!source || !*source || !engine.device) return 0;
  hlsl::EffectCompileResult compiled = hlsl::CompileEffect(source);
  // Nothing has been added to the list yet, so a failed compile leaves no record behind.
  if (!compiled.log.ok) {
    const std::string& message = compiled.log.error_lines;
    // The recorded error drops the listing's last character, so 80 characters become 79; the box
    // shows the listing whole.
    RecordEngineError(kErrorEffect, message.empty() ? "" : message.substr(0, message.size() - 1).c_str());
    HostShowError("Error CreateEffect!", message.c_str());
    return 0;
  }
  EffectRecord& record = effects.Append();
  record.own.description = std::move(compiled.effect);
  MakeDeviceEffect(engine.device, record.own);
  RegisterDeviceResource(LoseEffect, RestoreEffect, &record);
  return HandleOf(record);
}

void ReleaseEffects() {
  ReleasedKind& kind = RecordRelease("effects");
  // Device objects are released before Clear, because a record holds plain pointers and has no
  // destructor to do it.
  for (EffectRecord& record : effects.records) ReleaseDeviceEffect(record.own, kind);
  effects.Clear();
}

void RunEffectPasses(EffectRecord& record, void (*draw)(void* context), void* context) {
  IDirect3DDevice9* device = engine.device;
  if (!device) return;
  // With no technique selected this is 0, so `draw` is not called and the end returns at once.
  const int passes = BeginDeviceEffect(device, record.own);
  for (int p = 0; p < passes; ++p) {
    BeginDeviceEffectPass(device, record.own, p);
    draw(context);
  }
  EndDeviceEffect(device, record.own);
}

int SetEffectTechnique(Handle effect, const char* technique) {
  EffectRecord* record = Valid(effect);
  if (!record || !technique) return 0;
  const int t = hlsl::FindTechnique(record->own.description, technique);
  // An unknown name leaves the current technique selected.
  if (t < 0) return 0;
  record->own.technique = t;
  return 1;
}

// The sizes are in bytes: one, three and four floats of 4 bytes.
int SetEffectFloat(Handle effect, const char* name, float value) { return SetValue(effect, name, &value, 4); }
int SetEffectVector3(Handle effect, const char* name, const float* value) { return SetValue(effect, name, value, 12); }
int SetEffectVector4(Handle effect, const char* name, const float* value) { return SetValue(effect, name, value, 16); }

int SetEffectMatrix(Handle effect, const char* name, const float* matrix) {
  EffectRecord* record = Valid(effect);
  // Null handling matches SetValue: a null matrix gives 0, a null name gives 1.
  if (!record || !matrix) return 0;
  if (name) {
    hlsl::SetMatrixParameter(record->own.description, record->own.values, name, matrix);
  }
  return 1;
}

int SetEffectTexture(Handle effect, const char* name, Handle texture) {
  EffectRecord* record = Valid(effect);
  const TextureRecord* picture = engine.textures.Find(texture);
  // An unknown texture leaves the bound one in place.
  if (!record || !picture) return 0;
  if (name) {
    // The effect takes its own reference, so the texture stays alive while it is bound here.
    SetDeviceEffectTexture(record->own, name, picture->texture);
  }
  return 1;
}
