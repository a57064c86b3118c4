// Code as dense as the reference compiler's: the slots and temporaries of
// sample-style shaders stay within their profiles and near what the
// reference takes, the passes that make code denser (scalars four-wide,
// preshaders) keep every corpus result, and the preshader's constants
// follow the parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "machine_runner.h"
#include "support.h"

using namespace hlsl;

namespace {

const CompiledShader* PassShader(const EffectDescription& e, const std::string& technique, bool vertex) {
  const int t = FindTechnique(e, technique);
  if (t < 0) return nullptr;
  const EffectPass& pass = e.techniques[t].passes[0];
  const int s = vertex ? pass.vertex_shader : pass.pixel_shader;
  return s >= 0 ? &e.shaders[s] : nullptr;
}

// Slots and temporaries of shaders in the manner of the SDK samples. The
// bounds are our figures today (the reference's, estimated from the same
// instruction choices, in the comments); each is within its profile.
TEST(Density, SampleShadersFitTheirProfiles) {
  const struct {
    const char* file;
    const char* technique;
    bool vertex;
    int slots, temps;
  } cases[] = {
      // Four point lights per vertex: 135 slots and all 12 temps before (about 100 and 7 for the reference).
      {"dense_lighting.fx", "RenderSceneWith4Lights", true, 118, 8},
      {"dense_lighting.fx", "RenderSceneWith2Lights", true, 72, 7},
      // Four spot lights and fog: refused before (15 temps of vs_2_0's 12).
      {"dense_lighting.fx", "RenderSceneWith4Spots", true, 170, 9},
      // Twelve taps: 12 texture reads, a multiply-add each (the reference: the same 37).
      {"dense_blur.fx", "Blur", false, 37, 2},
      {"dense_blur.fx", "Bloom", false, 37, 2},
      // tan of a float4: 84 slots before, over ps_2_0's 64 (one sincos a component: about 47).
      {"dense_trig.fx", "Tangent", false, 47, 5},
      {"dense_trig.fx", "Turn", false, 23, 3},
      // World x view x projection in the preshader: 72 slots before.
      {"dense_preshader.fx", "Shade", true, 11, 3},
      {"dense_preshader.fx", "Shade", false, 9, 2},
      // The player's raster effect: 63 slots and 7 temps before.
      {"raster.fx", "recolor", false, 24, 4},
  };
  for (const auto& c : cases) {
    const EffectCompileResult r = CompileEffect(ReadTestFile(std::string("corpus/") + c.file), c.file);
    ASSERT_TRUE(r.log.ok) << c.file << "\n" << r.log.listing;
    const CompiledShader* shader = PassShader(r.effect, c.technique, c.vertex);
    ASSERT_NE(shader, nullptr) << c.file << " " << c.technique;
    EXPECT_LE(shader->instruction_slots, c.slots) << c.file << " " << c.technique << "\n" << shader->assembly;
    EXPECT_LE(shader->temps, c.temps) << c.file << " " << c.technique << "\n" << shader->assembly;
  }
}

// A shader compiled alone (no effect, so no preshader): tan of a float4
// parameter fits ps_2_0, one sincos per component giving both.
TEST(Density, TheTangentOfAFloat4FitsPs20) {
  const ShaderCompileResult r = CompileShader("float4 a;\nfloat4 main() : COLOR\n{\n    return tan(a) * 0.5;\n}\n", "main", "ps_2_0");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const CompiledShader& shader = r.effect.shaders[0];
  EXPECT_EQ(shader.preshader, nullptr);
  EXPECT_LE(shader.instruction_slots, 46) << shader.assembly;
  int sincos = 0;
  for (std::size_t at = shader.assembly.find("sincos"); at != std::string::npos; at = shader.assembly.find("sincos", at + 1)) ++sincos;
  EXPECT_EQ(sincos, 4) << shader.assembly;
}

// Many scalars alive at once share registers by component.
TEST(Density, ScalarsShareRegisters) {
  const std::string source =
      "float4 k0, k1, k2, k3, k4, k5, k6, k7;\n"
      "float4 PS(float4 a : TEXCOORD0) : COLOR\n"
      "{\n"
      "    float s0 = dot(a, k0), s1 = dot(a, k1), s2 = dot(a, k2), s3 = dot(a, k3);\n"
      "    float s4 = dot(a, k4), s5 = dot(a, k5), s6 = dot(a.xyz, k6.xyz), s7 = dot(a.xyz, k7.xyz);\n"
      "    return float4(s0 * s4 + s1, s1 * s5 + s2, s2 * s6 + s3, s3 * s7 + s0) + float4(s4, s5, s6, s7);\n"
      "}\n";
  for (const char* profile : {"ps_2_0", "ps_3_0"}) {
    const ShaderCompileResult r = CompileShader(source, "PS", profile);
    ASSERT_TRUE(r.log.ok) << r.log.listing;
    EXPECT_LE(r.effect.shaders[0].temps, 3) << profile << "\n" << r.effect.shaders[0].assembly;
  }
}

// Every corpus shader computes the same with and without the passes that
// make code denser.
TEST(Density, TheDensePassesKeepEveryResult) {
  int preshaded = 0;
  for (const std::string& file : CorpusFiles()) {
    const std::string text = ReadTestFile("corpus/" + file);
    CompileOptions plain_options;
    plain_options.dense = false;
    const EffectCompileResult dense = CompileEffect(text, file), plain = CompileEffect(text, file, plain_options);
    ASSERT_TRUE(dense.log.ok && plain.log.ok) << file << "\n" << dense.log.listing << plain.log.listing;
    ASSERT_EQ(dense.effect.shaders.size(), plain.effect.shaders.size()) << file;
    for (std::size_t k = 0; k < dense.effect.shaders.size(); ++k) {
      const CompiledShader& a = dense.effect.shaders[k];
      const CompiledShader& b = plain.effect.shaders[k];
      ASSERT_EQ(a.entry, b.entry);
      EXPECT_EQ(b.preshader, nullptr);
      if (a.preshader) ++preshaded;
      for (int round = 0; round < 3; ++round) {
        CoordinateTextures textures;
        const std::vector<Float4> inputs = VariedInputs(*a.program, round);
        const ShaderRunResult ra = RunShader(*a.program, InterpreterUniforms(a, VariedValues(dense.effect, round)), inputs, 1, &textures);
        const ShaderRunResult rb = RunShader(*b.program, InterpreterUniforms(b, VariedValues(plain.effect, round)), inputs, 1, &textures);
        ASSERT_EQ(ra.outputs.size(), rb.outputs.size());
        EXPECT_EQ(ra.killed[0], rb.killed[0]) << file << " " << a.entry;
        for (std::size_t o = 0; o < ra.outputs.size(); ++o)
          for (int c = 0; c < a.program->outputs[o].width; ++c)
            EXPECT_TRUE(Close(ra.outputs[o][c], rb.outputs[o][c]))
                << file << " " << a.entry << " round " << round << " output " << o << "." << "xyzw"[c] << ": dense "
                << ra.outputs[o][c] << ", plain " << rb.outputs[o][c];
      }
    }
  }
  EXPECT_GE(preshaded, 8);
}

// The pixel shader's colour and light direction come from the preshader,
// computed again from the parameters each time the constants are made.
TEST(Preshader, TheDerivedConstantsFollowTheParameters) {
  const EffectCompileResult r = CompileEffect(ReadTestFile("corpus/dense_preshader.fx"), "dense_preshader.fx");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const CompiledShader& ps = *PassShader(r.effect, "Shade", false);
  ASSERT_NE(ps.preshader, nullptr);
  for (const ConstantBinding& b : ps.preshader_inputs) EXPECT_NE(b.parameter, FindParameter(r.effect, "g_txScene"));
  auto has = [&](const std::vector<Float4>& registers, const Float4& want) {
    for (const ConstantBinding& b : ps.constants) {
      if (b.derived < 0) continue;
      const Float4& got = registers[b.first_register];
      bool same = true;
      for (int c = 0; c < 4; ++c) same = same && std::fabs(got[c] - want[c]) < 1e-5f;
      if (same) return true;
    }
    return false;
  };
  ParameterValues values = DefaultValues(r.effect);
  const float brightness = 3, time = 0, light[3] = {0, 0, 2};
  ASSERT_TRUE(SetParameter(r.effect, values, "g_fBrightness", &brightness, 1));
  ASSERT_TRUE(SetParameter(r.effect, values, "g_fTime", &time, 1));
  ASSERT_TRUE(SetParameter(r.effect, values, "g_vLightDir", light, 3));
  // tint x brightness x (0.5 + 0.5 sin 0)
  EXPECT_TRUE(has(ConstantRegisters(ps, values), Float4{1.5f, 1.2f, 0.9f, 1.5f}));
  const float later = 1.5707964f, dimmer = 0.5f;
  SetParameter(r.effect, values, "g_fTime", &later, 1);
  SetParameter(r.effect, values, "g_fBrightness", &dimmer, 1);
  const std::vector<Float4> registers = ConstantRegisters(ps, values);
  EXPECT_TRUE(has(registers, Float4{0.5f, 0.4f, 0.3f, 0.5f}));
  EXPECT_FALSE(has(registers, Float4{1.5f, 1.2f, 0.9f, 1.5f}));
  // The light direction is read through the preshader only.
  for (const ConstantBinding& b : ps.constants) EXPECT_NE(b.parameter, FindParameter(r.effect, "g_vLightDir"));
}

// The runtime's cache makes the constants again when a value they come
// from changes, the preshader's inputs among them.
TEST(Preshader, CachedConstantsFollowTheirParameters) {
  const EffectCompileResult r = CompileEffect(ReadTestFile("corpus/dense_preshader.fx"), "dense_preshader.fx");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const CompiledShader& ps = *PassShader(r.effect, "Shade", false);
  ParameterValues values = DefaultValues(r.effect);
  ConstantCache cache;
  EXPECT_EQ(CachedConstantRegisters(ps, values, cache), ConstantRegisters(ps, values));
  const std::vector<Float4> first = cache.registers;
  const float brightness = 2, light[3] = {0, 0, 1}, world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  SetMatrixParameter(r.effect, values, "g_mWorld", world);  // the vertex shader's only
  EXPECT_EQ(CachedConstantRegisters(ps, values, cache), first);
  SetParameter(r.effect, values, "g_fBrightness", &brightness, 1);
  EXPECT_EQ(CachedConstantRegisters(ps, values, cache), ConstantRegisters(ps, values));
  EXPECT_NE(cache.registers, first);
  const std::vector<Float4> second = cache.registers;
  SetParameter(r.effect, values, "g_vLightDir", light, 3);  // read by the preshader only
  EXPECT_EQ(CachedConstantRegisters(ps, values, cache), ConstantRegisters(ps, values));
  EXPECT_NE(cache.registers, second);
}

// Where the preshader's values would not fit the profile's constant
// registers beside the parameters, the shader keeps its own code.
TEST(Preshader, ConstantsBeyondTheProfileKeepTheShadersCode) {
  const std::string source =
      "float4 p[28];\nfloat4 a, b;\n"
      "float4 PS(float4 t : TEXCOORD0) : COLOR\n"
      "{\n"
      "    float4 s = 0;\n"
      "    for (int i = 0; i < 28; i++) s += p[i] * t;\n"
      "    return s + t * (a * b) + t.yzwx * (a + b) + t.zwxy * (a * a) + t.wxyz * (b * b) + t * min(a, b);\n"
      "}\n"
      "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
  const EffectCompileResult r = CompileEffect(source);
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  EXPECT_EQ(r.effect.shaders[0].preshader, nullptr);
}

}  // namespace
