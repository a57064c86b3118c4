/*
 * Turns effect source into records that can be set and inspected without a device. CreateEffect
 * compiles and stores a record, and the setters look it up by handle, write into its parameter
 * values and append the name to `sets`. Effects and texture shaders live in two separate lists, so
 * a handle of one is looked up only among its own kind. A failed call returns 0 and leaves the
 * record as it was.
 */
#include "engine/blank/blank_effects.h"

#include <string>

#include "engine/blank/blank_engine.h"
#include "engine/effects.h"
#include "hlsl/compiler.h"
#include "engine/host.h"
#include "engine/texture_shaders.h"

// Declared outside the unnamed namespace because FindEffect and RunEffectPasses, which other files
// can call, have it in their signatures.
struct EffectRecord {
  BlankEffect effect;
};

namespace {

ObjectList<EffectRecord> effects;
ObjectList<hlsl::TextureShader> texture_shaders;
int boxes = 0;

BlankEffect* Valid(Handle effect) {
  EffectRecord* record = effects.Find(effect);
  return record ? &record->effect : nullptr;
}

// A null name changes nothing and still returns 1. A name the effect lacks is still appended to
// `sets`, because the result of the write is not looked at. The size passed on is in bytes: a
// vector of 3 floats is 12.
int SetFloats(Handle effect, const char* name, const float* data, int count) {
  BlankEffect* e = Valid(effect);
  if (!e || !data) return 0;
  if (name) {
    hlsl::SetParameterBytes(e->description, e->values, name, data, 4 * static_cast<std::size_t>(count));
    e->sets.push_back(name);
  }
  return 1;
}

}  // namespace

BlankEffect* BlankEffectOf(Handle effect) { return Valid(effect); }

// An unknown effect takes the same -1 path as an unknown name. The pointer leads into the effect's
// own values, so later sets show through it.
const std::vector<float>* BlankEffectValue(Handle effect, const std::string& name) {
  BlankEffect* e = Valid(effect);
  const int p = e ? hlsl::FindParameter(e->description, name) : -1;
  return p < 0 ? nullptr : &e->values.values[p];
}

int BlankEffectBoxes() { return boxes; }

// Takes the front record afresh on each turn, since Remove has just dropped the previous one.
void ResetBlankEffects() {
  while (!effects.records.empty()) effects.Remove(&effects.records.front());
  while (!texture_shaders.records.empty()) texture_shaders.Remove(&texture_shaders.records.front());
  boxes = 0;
}

EffectRecord* FindEffect(Handle effect) { return effects.Find(effect); }
// The callback is never called, so whatever a caller draws inside it does not happen here.
void RunEffectPasses(EffectRecord&, void (*)(void*), void*) {}

Handle CreateEffect(const char* source) {
  // Missing source is refused quietly; only source that fails to compile counts and shows a box.
  if (!source || !*source) return 0;
  hlsl::EffectCompileResult compiled = hlsl::CompileEffect(source);
  if (!compiled.log.ok) {
    ++boxes;
    HostShowError("Error CreateEffect!", compiled.log.error_lines.c_str());
    return 0;
  }
  EffectRecord& record = effects.Append();
  // The defaults are read from the compiled description, so this must come before the next line
  // moves it away.
  record.effect.values = hlsl::DefaultValues(compiled.effect);
  record.effect.description = std::move(compiled.effect);
  return HandleOf(record);
}

// An unknown technique returns 0 and keeps the one selected before.
int SetEffectTechnique(Handle effect, const char* technique) {
  BlankEffect* e = Valid(effect);
  const int t = e && technique ? hlsl::FindTechnique(e->description, technique) : -1;
  if (t < 0) return 0;
  e->technique = t;
  return 1;
}

int SetEffectFloat(Handle effect, const char* name, float value) { return SetFloats(effect, name, &value, 1); }
int SetEffectVector3(Handle effect, const char* name, const float* value) { return SetFloats(effect, name, value, 3); }
int SetEffectVector4(Handle effect, const char* name, const float* value) { return SetFloats(effect, name, value, 4); }

int SetEffectMatrix(Handle effect, const char* name, const float* matrix) {
  BlankEffect* e = Valid(effect);
  if (!e || !matrix) return 0;
  if (name) {
    hlsl::SetMatrixParameter(e->description, e->values, name, matrix);
    e->sets.push_back(name);
  }
  return 1;
}

int SetEffectTexture(Handle effect, const char* name, Handle texture) {
  BlankEffect* e = Valid(effect);
  if (!e || !BlankTextureOf(texture)) return 0;
  if (name) {
    const int p = hlsl::FindParameter(e->description, name);
    // A name that is no texture parameter is left out of `textures`, yet it still goes into `sets`
    // and the call returns 1.
    if (p >= 0 && e->description.parameters[p].base == hlsl::BaseType::kTexture) e->textures[name] = texture;
    e->sets.push_back(name);
  }
  return 1;
}

// Null source is compiled as empty text. A failure returns 0 without a box, unlike CreateEffect.
Handle CreateTextureShader(const char* source) {
  hlsl::TextureShaderResult compiled = hlsl::CompileTextureShader(source ? source : "", "Testout", "tx_1_0");
  if (!compiled.log.ok) return 0;
  hlsl::TextureShader& shader = texture_shaders.Append();
  shader = std::move(compiled.shader);
  return HandleOf(shader);
}

// Checks that both handles are known; the texture record does not change.
int FillTexture(Handle shader, Handle texture) { return texture_shaders.Find(shader) && BlankTextureOf(texture) ? 1 : 0; }
