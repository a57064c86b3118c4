// The effect list and its operations. A record holds our effect (the
// compiler's description, made on the device by engine/effect_runtime) or,
// for a text only the platform's compiler accepts, the platform's effect.
#include "engine/effects.h"

#include <d3dx9.h>

#include <cstring>
#include <string>

#include "engine/device_check.h"
#include "engine/device_resources.h"
#include "engine/effect_runtime.h"
#include "engine/engine_end.h"
#include "engine/engine_state.h"
#include "hlsl/compiler.h"

struct EffectRecord {
  ID3DXEffect* effect = nullptr;  // the platform's, where ours refused the text
  DeviceEffect own;               // ours, when `effect` is null
};

namespace {

ObjectList<EffectRecord> effects;

void LoseEffect(void* object) {
  auto* record = static_cast<EffectRecord*>(object);
  if (record->effect) record->effect->OnLostDevice();
  else ReleaseDefaultPoolTextures(record->own);
}

void RestoreEffect(void* object) {
  auto* record = static_cast<EffectRecord*>(object);
  if (record->effect) record->effect->OnResetDevice();
}

// The platform's effect of the text, or null with its message.
ID3DXEffect* PlatformEffect(const std::string& source) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  const bool made = DEVICE_CALL("D3DXCreateEffect", D3DXCreateEffect(engine.device, source.data(),
                                                                     static_cast<UINT>(source.size()), nullptr,
                                                                     nullptr, 0, nullptr, &effect, &errors));
  if (errors) errors->Release();
  return made ? effect : nullptr;
}

// The record, while it is also one of the list.
EffectRecord* Valid(Handle effect) { return effects.Find(effect); }

int SetValue(Handle effect, const char* name, const void* data, std::size_t bytes) {
  EffectRecord* record = Valid(effect);
  if (!record || !data) return 0;
  if (name) {
    if (record->effect) record->effect->SetValue(name, data, static_cast<UINT>(bytes));
    else hlsl::SetParameterBytes(record->own.description, record->own.values, name, data, bytes);
  }
  return 1;
}

}  // namespace

EffectRecord* FindEffect(Handle effect) { return effects.Find(effect); }

Handle CreateEffect(const char* source) {
  if (!source || !*source || !engine.device) return 0;
  const std::string text(source);
  hlsl::EffectCompileResult compiled = hlsl::CompileEffect(text);
  EffectRecord& record = effects.Append();
  if (compiled.log.ok) {
    record.own.description = std::move(compiled.effect);
    MakeDeviceEffect(engine.device, record.own);
  } else if (!(record.effect = PlatformEffect(text))) {
    const std::string& message = compiled.log.error_lines;
    if (!message.empty()) RecordEngineError(kErrorEffect, message.substr(0, message.size() - 1).c_str());
    else RecordEngineError(kErrorEffect, "");
    effects.Remove(&record);
    HostShowError("Error CreateEffect!", message.c_str());
    return 0;
  }
  RegisterDeviceResource(LoseEffect, RestoreEffect, &record);
  return HandleOf(record);
}

void ReleaseEffects() {
  ReleasedKind& kind = RecordRelease("effects");
  for (EffectRecord& record : effects.records) {
    ReleaseCounted(kind, record.effect);
    ReleaseDeviceEffect(record.own, kind);
  }
  effects.Clear();
}

void RunEffectPasses(EffectRecord& record, void (*draw)(void* context), void* context) {
  IDirect3DDevice9* device = engine.device;
  if (!device) return;
  if (ID3DXEffect* effect = record.effect) {
    UINT passes = 0;
    if (FAILED(effect->Begin(&passes, 0))) return;
    for (UINT p = 0; p < passes; ++p) {
      if (FAILED(effect->BeginPass(p))) continue;
      draw(context);
      effect->EndPass();
    }
    effect->End();
    return;
  }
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
  if (record->effect) return SUCCEEDED(record->effect->SetTechnique(technique)) ? 1 : 0;
  const int t = hlsl::FindTechnique(record->own.description, technique);
  if (t < 0) return 0;
  record->own.technique = t;
  return 1;
}

int SetEffectFloat(Handle effect, const char* name, float value) { return SetValue(effect, name, &value, 4); }
int SetEffectVector3(Handle effect, const char* name, const float* value) { return SetValue(effect, name, value, 12); }
int SetEffectVector4(Handle effect, const char* name, const float* value) { return SetValue(effect, name, value, 16); }

int SetEffectMatrix(Handle effect, const char* name, const float* matrix) {
  EffectRecord* record = Valid(effect);
  if (!record || !matrix) return 0;
  if (name) {
    if (record->effect) record->effect->SetMatrix(name, reinterpret_cast<const D3DXMATRIX*>(matrix));
    else hlsl::SetMatrixParameter(record->own.description, record->own.values, name, matrix);
  }
  return 1;
}

int SetEffectTexture(Handle effect, const char* name, Handle texture) {
  EffectRecord* record = Valid(effect);
  const TextureRecord* picture = engine.textures.Find(texture);
  if (!record || !picture) return 0;
  if (name) {
    if (record->effect) record->effect->SetTexture(name, picture->texture);
    else SetDeviceEffectTexture(record->own, name, picture->texture);
  }
  return 1;
}
