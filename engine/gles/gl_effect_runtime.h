// Our compiled effects on the second engine: each shader written as GLSL
// once (hlsl/codegen_glsl), each pass's pair of stages linked into a
// program when first drawn (a stage without a shader is the fixed-function
// pipeline's), the parameter values and bound textures kept here. Begin
// saves the device's states, a pass sets its own states, shaders,
// constants and samplers, End puts the saved states back, as the classic
// effect calls do. Private to the second engine.
#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "engine/gles/gl_device.h"
#include "hlsl/codegen_glsl.h"
#include "hlsl/effect.h"

struct GlSamplerUse {
  bool vertex = false;
  int sampler_register = 0;
  int unit = 0;
};

struct GlPassProgram {
  GLuint program = 0;
  bool failed = false;
  bool vertex_fixed = true;
  bool pixel_fixed = true;
  bool pixel_fogs = true;  // fog is blended after the pixel shader (below ps_3_0)
  std::vector<GlSamplerUse> samplers;
  GLint vertex_constants_at = -1;
  GLint pixel_constants_at = -1;
  const std::vector<hlsl::Float4>* vertex_constants = nullptr;
  const std::vector<hlsl::Float4>* pixel_constants = nullptr;
  GLint vertex_integers_at = -1;  // the integer registers (loop counts)
  GLint pixel_integers_at = -1;
  std::vector<std::pair<int, std::array<int, 4>>> vertex_integers, pixel_integers;
};

// Uploads the pass's constants (the draw calls it with the program in use).
void ApplyPassProgram(const GlPassProgram& pass);
// Integer registers (register, x y z w) as one array from register 0, the
// registers between them 0.
std::vector<int> GlIntegerArray(const std::vector<std::pair<int, std::array<int, 4>>>& registers);

struct GlSavedStates;

struct GlEffect {
  hlsl::EffectDescription description;
  hlsl::ParameterValues values;
  std::vector<GlTexture*> textures;  // per parameter: the texture set on it
  std::vector<hlsl::GlslShader> glsl;
  std::vector<hlsl::ConstantCache> constants;
  std::map<std::pair<int, int>, GlPassProgram> programs;  // by vertex and pixel shader
  int technique = -1;
  bool begun = false;
  GlSavedStates* saved = nullptr;
};

// Writes the GLSL of every shader and selects the first technique whose
// shaders were all written.
void MakeGlEffect(GlEffect& effect);
bool SetGlEffectTexture(GlEffect& effect, const char* name, GlTexture* texture);
int BeginGlEffect(GlEffect& effect);
void BeginGlEffectPass(GlEffect& effect, int pass);
void EndGlEffect(GlEffect& effect);
