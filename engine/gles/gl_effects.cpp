// The effect list and its operations on the second engine, and the
// texture shaders (filled on the interpreter, as on Windows).
#include "engine/effects.h"

#include <string>

#include "engine/gles/gl_effect_runtime.h"
#include "engine/gles/gl_engine.h"
#include "engine/host.h"
#include "engine/texel_formats.h"
#include "engine/texture_shaders.h"
#include "hlsl/compiler.h"

// Keeps effects and texture shaders in two lists and reaches them by handle, with 0 standing for
// failure. CreateEffect compiles a source and builds its GL side; the setters then store a
// technique, values or textures in the record, and RunEffectPasses draws with what is stored. A
// texture shader runs on the CPU: FillTexture evaluates it for the texels of level 0 and uploads
// the packed pixels.
struct EffectRecord {
  GlEffect effect;
};

namespace {

ObjectList<EffectRecord> effects;
ObjectList<hlsl::TextureShader> texture_shaders;

// Returns 1 once the effect and the data exist; a null name, or one the effect doesn't have, isn't
// reported. The byte count comes from the callers: 4 for one float, 12 for three, 16 for four.
int SetValue(Handle effect, const char* name, const void* data, std::size_t bytes) {
  EffectRecord* record = effects.Find(effect);
  if (!record || !data) return 0;
  if (name) hlsl::SetParameterBytes(record->effect.description, record->effect.values, name, data, bytes);
  return 1;
}

}  // namespace

EffectRecord* FindEffect(Handle effect) { return effects.Find(effect); }

Handle CreateEffect(const char* source) {
  if (!source || !*source || !gl_device.ready) return 0;
  hlsl::EffectCompileResult compiled = hlsl::CompileEffect(source);
  if (!compiled.log.ok) {
    const std::string& message = compiled.log.error_lines;
    // The recorded text loses its last character; the host is shown the message whole.
    RecordGlError(kErrorEffect, message.empty() ? "" : message.substr(0, message.size() - 1).c_str());
    HostShowError("Error CreateEffect!", message.c_str());
    return 0;
  }
  // Appended only after a successful compile, so a bad source leaves no record behind.
  EffectRecord& record = effects.Append();
  record.effect.description = std::move(compiled.effect);
  MakeGlEffect(record.effect);
  return HandleOf(record);
}

// Calls draw once for each pass BeginGlEffect reports, so two passes draw the same geometry twice;
// context goes through untouched.
void RunEffectPasses(EffectRecord& record, void (*draw)(void* context), void* context) {
  const int passes = BeginGlEffect(record.effect);
  for (int p = 0; p < passes; ++p) {
    BeginGlEffectPass(record.effect, p);
    draw(context);
  }
  EndGlEffect(record.effect);
}

int SetEffectTechnique(Handle effect, const char* technique) {
  EffectRecord* record = effects.Find(effect);
  if (!record || !technique) return 0;
  const int t = hlsl::FindTechnique(record->effect.description, technique);
  // An unknown name leaves the earlier technique in force.
  if (t < 0) return 0;
  record->effect.technique = t;
  return 1;
}

int SetEffectFloat(Handle effect, const char* name, float value) { return SetValue(effect, name, &value, 4); }
int SetEffectVector3(Handle effect, const char* name, const float* value) { return SetValue(effect, name, value, 12); }
int SetEffectVector4(Handle effect, const char* name, const float* value) { return SetValue(effect, name, value, 16); }

int SetEffectMatrix(Handle effect, const char* name, const float* matrix) {
  EffectRecord* record = effects.Find(effect);
  if (!record || !matrix) return 0;
  if (name) hlsl::SetMatrixParameter(record->effect.description, record->effect.values, name, matrix);
  return 1;
}

int SetEffectTexture(Handle effect, const char* name, Handle texture) {
  EffectRecord* record = effects.Find(effect);
  const GlTextureRecord* picture = FindGlTexture(texture);
  if (!record || !picture) return 0;
  if (name) SetGlEffectTexture(record->effect, name, picture->texture);
  return 1;
}

// ---- texture shaders

Handle CreateTextureShader(const char* source) {
  hlsl::TextureShaderResult compiled = hlsl::CompileTextureShader(source ? source : "", "Testout", "tx_1_0");
  if (!compiled.log.ok) {
    const std::string& message = compiled.log.error_lines;
    RecordGlError(kErrorTextureShader,
                  message.empty() ? "Can't create the Texturshader" : message.substr(0, message.size() - 1).c_str());
    return 0;
  }
  hlsl::TextureShader& shader = texture_shaders.Append();
  shader = std::move(compiled.shader);
  return HandleOf(shader);
}

int FillTexture(Handle shader, Handle texture) {
  const hlsl::TextureShader* record = texture_shaders.Find(shader);
  GlTextureRecord* picture = FindGlTexture(texture);
  // R32F is refused because the pixels below are packed as A8R8G8B8.
  if (!record || !picture || !picture->texture || picture->texture->format == kFormatR32F) return 0;
  GlTexture& t = *picture->texture;
  // Level 0 from the shader; the smaller levels from it by the device.
  const std::vector<hlsl::Float4> texels = hlsl::FillTextureLevel(*record, t.width, t.height);
  // The upload needs width times height pixels, so a fill of another size must not reach it.
  if (texels.size() != static_cast<size_t>(t.width) * t.height) return 0;
  std::vector<uint32_t> pixels(texels.size());
  for (size_t i = 0; i < texels.size(); ++i) PackTexel(kFormatA8R8G8B8, texels[i], reinterpret_cast<uint8_t*>(&pixels[i]));
  UploadGlTexture(t, pixels.data());
  return 1;
}
