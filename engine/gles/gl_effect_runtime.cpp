/*
 * Turns the effect's parameter values into fields of gl_device and a linked GLSL program for the
 * draw to use. MakeGlEffect must come first, as it fills the tables indexed by shader and picks
 * the technique; then each use runs BeginGlEffect, BeginGlEffectPass for a pass, the draws, and
 * EndGlEffect. A pass writes its states and textures into gl_device, then the shaders' own
 * samplers, then leaves its program in pass_program. Float and integer constants reach OpenGL
 * later, when the draw calls ApplyPassProgram. Parameter values and textures are read as a pass
 * begins, so a change shows from the next BeginGlEffectPass.
 */
#include "engine/gles/gl_effect_runtime.h"

#include <algorithm>
#include <cstring>

// What a pass may alter in GlDevice, copied whole. The array sizes must match GlDevice's, since
// both copies take their byte count from these members. The render target, depth buffer and
// viewport are not kept, so a change to those between Begin and End stays.
struct GlSavedStates {
  uint32_t render[256];
  uint32_t sampler[20][14];
  uint32_t stage[8][33];
  GlTexture* textures[16];
  GlTexture* vertex_textures[4];
  Matrix4 world, view, projection;
  LightParams lights[8];
  bool light_enabled[8];
  Material material;
  GlPassProgram* pass_program;
};

namespace {

// False for -1 (no shader) as well as for a shader whose GLSL failed; either way that stage falls
// to the fixed function. Relies on e.glsl having one entry per shader of the description, in the
// same order.
bool ValidShader(const GlEffect& e, int index) {
  return index >= 0 && index < static_cast<int>(e.description.shaders.size()) && e.glsl[index].ok;
}

// The pass's shaders all have their GLSL (or are none).
bool PassWritable(const GlEffect& e, const hlsl::EffectPass& pass) {
  // A pass may pick its shader from an array by parameter values, so every candidate must be
  // written, not just the one chosen now. Negative entries mean no shader and pass.
  std::vector<int> shaders{pass.vertex_shader, pass.pixel_shader};
  for (const hlsl::ShaderArrayChoice* choice : {&pass.vertex_choice, &pass.pixel_choice})
    shaders.insert(shaders.end(), choice->shaders.begin(), choice->shaders.end());
  for (int s : shaders)
    if (s >= 0 && !ValidShader(e, s)) return false;
  return true;
}

// Links a pair of stages on first use and finds it in e.programs afterwards. The returned pointer
// stays good while other pairs are added, because std::map does not move its elements.
GlPassProgram* ProgramFor(GlEffect& e, int vertex, int pixel) {
  GlPassProgram& p = e.programs[{vertex, pixel}];
  // A failed link is remembered too, so a bad pair is not compiled again at each pass.
  if (p.program || p.failed) return p.failed ? nullptr : &p;
  p.vertex_fixed = !ValidShader(e, vertex);
  p.pixel_fixed = !ValidShader(e, pixel);
  const hlsl::GlslShader* vs = p.vertex_fixed ? nullptr : &e.glsl[vertex];
  const hlsl::GlslShader* ps = p.pixel_fixed ? nullptr : &e.glsl[pixel];
  p.pixel_fogs = !ps || !ps->major3;
  const std::string vertex_text =
      vs ? GlVertexProgramText(vs->declarations + vs->body, "  ShaderMain();\n")
         : GlVertexProgramText(FixedVertexStageSource(), "  FixedVertex();\n");
  const std::string pixel_text =
      ps ? GlPixelProgramText(ps->declarations + ps->body, "  ShaderMain();\n  o_colour = Finish(result);\n")
         : GlPixelProgramText(FixedPixelStageSource(), "  o_colour = Finish(FixedPixel());\n");
  p.program = LinkGlProgram(vertex_text, pixel_text, nullptr);
  if (!p.program) {
    p.failed = true;
    return nullptr;
  }
  // glUniform1i acts on the program in use, so it must be made current before its samplers are
  // given their units.
  glUseProgram(p.program);
  for (const hlsl::GlslShader* stage : {vs, ps}) {
    if (!stage) continue;
    for (const hlsl::GlslSampler& s : stage->samplers) {
      // Vertex samplers take the texture units after the pixel stage's 16, matching the rows of
      // gl_device.sampler: vertex register 1 is uniform "vs1" on unit 17, pixel register 1 is "s1"
      // on unit 1.
      GlSamplerUse use{stage->vertex, s.sampler_register, stage->vertex ? 16 + s.sampler_register : s.sampler_register};
      const std::string name = (stage->vertex ? "vs" : "s") + std::to_string(s.sampler_register);
      glUniform1i(glGetUniformLocation(p.program, name.c_str()), use.unit);
      p.samplers.push_back(use);
    }
  }
  p.vertex_constants_at = glGetUniformLocation(p.program, "vc");
  p.pixel_constants_at = glGetUniformLocation(p.program, "pc");
  p.vertex_integers_at = glGetUniformLocation(p.program, "vi");
  p.pixel_integers_at = glGetUniformLocation(p.program, "pi");
  return &p;
}

GlTexture* TextureOf(const GlEffect& e, int parameter) {
  return parameter >= 0 && parameter < static_cast<int>(e.textures.size()) ? e.textures[parameter] : nullptr;
}

// A shader's samplers: their textures and states on the device.
void BindSamplers(GlEffect& e, int index) {
  if (!ValidShader(e, index)) return;
  const hlsl::CompiledShader& shader = e.description.shaders[index];
  for (const hlsl::SamplerBinding& b : shader.samplers) {
    // The device has 4 vertex and 16 pixel texture slots; a register outside them would write past
    // the arrays.
    if (b.sampler_register < 0 || b.sampler_register >= (shader.vertex ? 4 : 16)) continue;
    const int slot = shader.vertex ? 16 + b.sampler_register : b.sampler_register;
    (shader.vertex ? gl_device.vertex_textures : gl_device.textures)[b.sampler_register] = TextureOf(e, b.texture_parameter);
    for (const hlsl::StateValue& s : b.states)
      if (s.state > 0 && s.state < 14) gl_device.sampler[slot][s.state] = hlsl::StateWord(s, e.values);
  }
}

void ApplyOtherStates(const GlEffect& e, const std::vector<hlsl::StateValue>& states) {
  GlDevice& d = gl_device;
  for (const hlsl::StateValue& s : states) {
    const uint32_t word = hlsl::StateWord(s, e.values);
    switch (s.group) {
      case hlsl::StateGroup::kSampler:
        if (s.index >= 0 && s.index < 16 && s.state > 0 && s.state < 14) d.sampler[s.index][s.state] = word;
        // Vertex samplers come numbered from 257, so index 258 becomes row 17, the second vertex
        // sampler.
        if (s.index >= 257 && s.index < 261 && s.state > 0 && s.state < 14) d.sampler[16 + s.index - 257][s.state] = word;
        break;
      case hlsl::StateGroup::kTextureStage:
        if (s.index >= 0 && s.index < 8 && s.state >= 0 && s.state < 33) d.stage[s.index][s.state] = word;
        break;
      case hlsl::StateGroup::kLightEnable:
        if (s.index >= 0 && s.index < 8) d.light_enabled[s.index] = word != 0;
        break;
      case hlsl::StateGroup::kLight:
      case hlsl::StateGroup::kMaterial: {
        const bool light = s.group == hlsl::StateGroup::kLight;
        if (light && (s.index < 0 || s.index >= 8)) break;
        // Lights and the material are written as arrays of 32-bit words, with s.state as the word
        // offset. The field order of LightParams and Material therefore matters: state 2 with
        // count 4 fills words 2 to 5.
        auto* words = light ? reinterpret_cast<uint32_t*>(&d.lights[s.index]) : reinterpret_cast<uint32_t*>(&d.material);
        const int size = light ? static_cast<int>(sizeof(LightParams) / 4) : static_cast<int>(sizeof(Material) / 4);
        if (s.count > 0) {
          const std::vector<float> numbers = hlsl::StateNumbers(e.description, s, e.values);
          for (int i = 0; i < s.count && s.state + i < size; ++i) std::memcpy(&words[s.state + i], &numbers[i], 4);
        } else if (s.state >= 0 && s.state < size) {
          // A single value is already a 32-bit pattern from StateWord, so it is stored without
          // conversion.
          words[s.state] = word;
        }
        break;
      }
      case hlsl::StateGroup::kTransform: {
        const std::vector<float> numbers = hlsl::StateNumbers(e.description, s, e.values);
        // A matrix needs 16 numbers; with fewer, the device's transform stays as it was.
        if (numbers.size() < 16) break;
        // Direct3D's transform numbers: 256 is world, 2 view, 3 projection. Others are ignored.
        Matrix4* m = s.state == 256 ? &d.world : s.state == 2 ? &d.view : s.state == 3 ? &d.projection : nullptr;
        if (m) std::memcpy(m, numbers.data(), sizeof *m);
        break;
      }
      default: break;  // shader constants, the vertex format and N-patches mean nothing here
    }
  }
}

}  // namespace

// A location of -1 means the linked program has no such uniform, as when a stage is fixed
// function, and its upload is skipped.
void ApplyPassProgram(const GlPassProgram& pass) {
  if (pass.vertex_constants_at >= 0 && pass.vertex_constants && !pass.vertex_constants->empty())
    glUniform4fv(pass.vertex_constants_at, static_cast<GLsizei>(pass.vertex_constants->size()),
                 (*pass.vertex_constants)[0].data());
  if (pass.pixel_constants_at >= 0 && pass.pixel_constants && !pass.pixel_constants->empty())
    glUniform4fv(pass.pixel_constants_at, static_cast<GLsizei>(pass.pixel_constants->size()),
                 (*pass.pixel_constants)[0].data());
  for (const auto& [at, integers] : {std::make_pair(pass.vertex_integers_at, &pass.vertex_integers),
                                     std::make_pair(pass.pixel_integers_at, &pass.pixel_integers)})
    if (at >= 0) {
      const std::vector<int> words = GlIntegerArray(*integers);
      glUniform4iv(at, static_cast<GLsizei>(words.size() / 4), words.data());
    }
}

std::vector<int> GlIntegerArray(const std::vector<std::pair<int, std::array<int, 4>>>& registers) {
  int count = 0;
  // The highest register sets the length: registers 0 and 2 give 3 registers, 12 words, with words
  // 4 to 7 left 0. An empty list gives an empty array.
  for (const auto& [reg, value] : registers) count = std::max(count, reg + 1);
  std::vector<int> words(static_cast<size_t>(count) * 4, 0);
  for (const auto& [reg, value] : registers)
    if (reg >= 0) std::copy(value.begin(), value.end(), words.begin() + reg * 4);
  return words;
}

void MakeGlEffect(GlEffect& e) {
  const hlsl::EffectDescription& d = e.description;
  e.values = hlsl::DefaultValues(d);
  e.textures.assign(d.parameters.size(), nullptr);
  e.constants.assign(d.shaders.size(), hlsl::ConstantCache{});
  e.glsl.clear();
  // Must be filled before the techniques are tried, since PassWritable looks shaders up in it.
  for (const hlsl::CompiledShader& shader : d.shaders) e.glsl.push_back(hlsl::WriteGlsl(shader));
  // Stays -1 when no technique qualifies, and BeginGlEffect then returns 0.
  e.technique = -1;
  for (int t = 0; t < static_cast<int>(d.techniques.size()) && e.technique < 0; ++t) {
    bool all = true;
    for (const hlsl::EffectPass& pass : d.techniques[t].passes) all = all && PassWritable(e, pass);
    if (all) e.technique = t;
  }
}

// Stores the pointer only, so the texture must outlive its use by the effect; null unbinds it.
// False for an unknown name or a parameter that is not a texture.
bool SetGlEffectTexture(GlEffect& e, const char* name, GlTexture* texture) {
  const int p = hlsl::FindParameter(e.description, name ? name : "");
  if (p < 0 || e.description.parameters[p].base != hlsl::BaseType::kTexture) return false;
  e.textures[p] = texture;
  return true;
}

// Returns the number of passes to run, or 0 when there is nothing to draw with. A second Begin
// before End also returns 0, which keeps the first saved states from being overwritten.
int BeginGlEffect(GlEffect& e) {
  if (e.begun || e.technique < 0) return 0;
  e.begun = true;
  if (!e.saved) e.saved = new GlSavedStates;
  GlDevice& d = gl_device;
  GlSavedStates& s = *e.saved;
  std::memcpy(s.render, d.render, sizeof s.render);
  std::memcpy(s.sampler, d.sampler, sizeof s.sampler);
  std::memcpy(s.stage, d.stage, sizeof s.stage);
  std::memcpy(s.textures, d.textures, sizeof s.textures);
  std::memcpy(s.vertex_textures, d.vertex_textures, sizeof s.vertex_textures);
  s.world = d.world, s.view = d.view, s.projection = d.projection;
  for (int i = 0; i < 8; ++i) s.lights[i] = d.lights[i], s.light_enabled[i] = d.light_enabled[i];
  s.material = d.material;
  s.pass_program = d.pass_program;
  return static_cast<int>(e.description.techniques[e.technique].passes.size());
}

// `pass` must be below the count BeginGlEffect returned; it is not checked here. States add up
// from pass to pass, as only EndGlEffect restores them.
void BeginGlEffectPass(GlEffect& e, int pass) {
  if (!e.begun) return;
  const hlsl::EffectPass& p = e.description.techniques[e.technique].passes[pass];
  GlDevice& d = gl_device;
  for (const hlsl::StateValue& s : p.render_states)
    if (s.state >= 0 && s.state < 256) d.render[s.state] = hlsl::StateWord(s, e.values);
  for (const hlsl::StateValue& t : p.textures)
    if (t.index >= 0 && t.index < 16) d.textures[t.index] = TextureOf(e, t.parameter);
  ApplyOtherStates(e, p.device_states);
  // A pass that leaves a stage's shader alone keeps the fixed function there.
  const int vertex = p.sets_vertex_shader ? hlsl::PassShader(p, true, e.values) : -1;
  const int pixel = p.sets_pixel_shader ? hlsl::PassShader(p, false, e.values) : -1;
  // Comes after the pass's own textures and states, so a shader's sampler binding wins where both
  // set the same register.
  BindSamplers(e, vertex);
  BindSamplers(e, pixel);
  GlPassProgram* program = ProgramFor(e, vertex, pixel);
  if (program) {
    // Only the address of the float registers is kept, so they must remain in place until the
    // draws are done; the integer registers below are copied into the program.
    program->vertex_constants = ValidShader(e, vertex) ? &hlsl::CachedConstantRegisters(e.description.shaders[vertex], e.values,
                                                                                       e.constants[vertex])
                                                       : nullptr;
    program->pixel_constants = ValidShader(e, pixel) ? &hlsl::CachedConstantRegisters(e.description.shaders[pixel], e.values,
                                                                                     e.constants[pixel])
                                                     : nullptr;
    program->vertex_integers = ValidShader(e, vertex) ? hlsl::IntegerRegisters(e.description.shaders[vertex], e.values)
                                                      : decltype(program->vertex_integers){};
    program->pixel_integers = ValidShader(e, pixel) ? hlsl::IntegerRegisters(e.description.shaders[pixel], e.values)
                                                    : decltype(program->pixel_integers){};
  }
  // Null after a failed link, which makes the draws use the fixed function for both stages with
  // this pass's states still set.
  d.pass_program = program;
}

// Does nothing without a matching Begin. Effects begun inside one another must end in reverse
// order, since each puts back the whole set, the outer effect's pass_program included. The saved
// block is kept for the next Begin.
void EndGlEffect(GlEffect& e) {
  if (!e.begun) return;
  e.begun = false;
  GlDevice& d = gl_device;
  const GlSavedStates& s = *e.saved;
  std::memcpy(d.render, s.render, sizeof s.render);
  std::memcpy(d.sampler, s.sampler, sizeof s.sampler);
  std::memcpy(d.stage, s.stage, sizeof s.stage);
  std::memcpy(d.textures, s.textures, sizeof s.textures);
  std::memcpy(d.vertex_textures, s.vertex_textures, sizeof s.vertex_textures);
  d.world = s.world, d.view = s.view, d.projection = s.projection;
  for (int i = 0; i < 8; ++i) d.lights[i] = s.lights[i], d.light_enabled[i] = s.light_enabled[i];
  d.material = s.material;
  d.pass_program = s.pass_program;
}
