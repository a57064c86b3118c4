// The corpus effects: every one compiles, its description is what the
// device layer needs, and the player's effects compute what they should.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support.h"

using namespace hlsl;

namespace {

// A failed compile is recorded but does not stop the caller, which still gets the effect as it was
// left: gtest's ASSERT macros return without a value, so they cannot be used in a function that
// returns one.
EffectDescription Compile(const std::string& file) {
  const EffectCompileResult r = CompileEffect(ReadTestFile("corpus/" + file), file);
  EXPECT_TRUE(r.log.ok) << file << "\n" << r.log.listing;
  return r.effect;
}

// Each row names a file's techniques in the order the description must list them. A technique
// added to, removed from or moved within a corpus file needs the same change here.
TEST(Corpus, EveryEffectCompiles) {
  const struct {
    const char* file;
    std::vector<std::string> techniques;
  } cases[] = {
      {"phong.fx", {"RenderSceneWithTexture1Light", "RenderSceneWithTexture2Light", "RenderSceneWithTexture3Light", "RenderSceneNoTexture"}},
      {"blur.fx", {"Blur"}},
      {"raster.fx", {"recolor"}},
      {"layer.fx", {"PostProcess"}},
      {"object3d.fx", {"Technique0"}},
      {"shadow.fx", {"RenderScene", "RenderLight", "RenderShadow"}},
      {"sm3.fx", {"T"}},
      {"language.fx", {"Counted", "Counted2a", "Switched", "Shapes2", "Shapes3", "Taps"}},
  };
  for (const auto& c : cases) {
    const EffectDescription e = Compile(c.file);
    // Stops the test on a different count, since the loop below indexes both lists with one i.
    ASSERT_EQ(e.techniques.size(), c.techniques.size()) << c.file;
    for (std::size_t i = 0; i < c.techniques.size(); ++i) EXPECT_EQ(e.techniques[i].name, c.techniques[i]);
    for (const EffectTechnique& t : e.techniques)
      for (const EffectPass& p : t.passes) {
        // A pass must have a pixel shader, but may go without a vertex shader, whose index is then
        // negative and skipped below.
        EXPECT_GE(p.pixel_shader, 0) << c.file << " " << t.name;
        for (int s : {p.vertex_shader, p.pixel_shader}) {
          if (s >= 0) {
            // The version token and the end token alone make two, so a third shows that there is
            // something between them.
            EXPECT_GT(e.shaders[s].tokens.size(), 2u);
          }
        }
      }
  }
}

// Follows one effect through its whole description: parameters with their defaults and
// annotations, the sampler with its texture and states, the pass states, and the shaders that
// passes refer to by index. Annotations and states are checked by position, so reordering them in
// phong.fx breaks these checks.
TEST(Corpus, DescriptionOfParametersAndStates) {
  const EffectDescription e = Compile("phong.fx");
  const EffectParameter& shininess = e.parameters[FindParameter(e, "g_fShininess")];
  EXPECT_EQ(shininess.default_values, std::vector<float>{32});
  ASSERT_EQ(shininess.annotations.size(), 2u);
  EXPECT_EQ(shininess.annotations[1].name, "UIMax");
  EXPECT_EQ(shininess.annotations[1].numbers, std::vector<float>{128});
  EXPECT_EQ(e.parameters[FindParameter(e, "g_vMaterialDiffuse")].annotations[0].text, "Diffuse");
  const EffectParameter& world = e.parameters[FindParameter(e, "g_mWorld")];
  EXPECT_EQ(world.semantic, "WORLD");
  EXPECT_EQ(world.parameter_class, ParameterClass::kMatrixColumns);
  EXPECT_EQ(world.value_count, 16);
  const EffectParameter& dirs = e.parameters[FindParameter(e, "g_vLightDir")];
  EXPECT_EQ(dirs.elements, 3);
  // Three float3 elements lie end to end without padding to four: (0, 0, 1), (1, 0, 0), (0, -1,
  // 0), nine numbers in all.
  EXPECT_EQ(dirs.default_values, (std::vector<float>{0, 0, 1, 1, 0, 0, 0, -1, 0}));
  // The sampler's texture and its states: MinFilter (6) = LINEAR (2), AddressU (1) = WRAP (1).
  const EffectParameter& sampler = e.parameters[FindParameter(e, "DiffuseSampler")];
  EXPECT_EQ(sampler.texture_parameter, FindParameter(e, "g_txDiffuse"));
  // Guards the reads of entries 0 and 3 below; further states may follow them.
  ASSERT_GE(sampler.sampler_states.size(), 4u);
  EXPECT_EQ(sampler.sampler_states[0].state, 6);
  EXPECT_EQ(sampler.sampler_states[0].value, 2u);
  EXPECT_EQ(sampler.sampler_states[3].state, 1);
  EXPECT_EQ(sampler.sampler_states[3].value, 1u);
  // ZEnable (7) = TRUE, CullMode (22) = CCW (3).
  const EffectPass& pass = e.techniques[FindTechnique(e, "RenderSceneWithTexture3Light")].passes[0];
  ASSERT_EQ(pass.render_states.size(), 2u);
  EXPECT_EQ(pass.render_states[0].state, 7);
  EXPECT_EQ(pass.render_states[0].value, 1u);
  EXPECT_EQ(pass.render_states[1].state, 22);
  EXPECT_EQ(pass.render_states[1].value, 3u);
  // One vertex shader serves three techniques.
  EXPECT_EQ(e.techniques[0].passes[0].vertex_shader, e.techniques[1].passes[0].vertex_shader);
  // The techniques share a vertex shader but not a pixel shader, so equal indices here would mean
  // that two different shaders were merged.
  EXPECT_NE(e.techniques[0].passes[0].pixel_shader, e.techniques[1].passes[0].pixel_shader);
  // The pixel shader's sampler register carries its texture and states.
  const CompiledShader& ps = e.shaders[e.techniques[0].passes[0].pixel_shader];
  ASSERT_EQ(ps.samplers.size(), 1u);
  EXPECT_EQ(ps.samplers[0].texture_parameter, FindParameter(e, "g_txDiffuse"));
  EXPECT_EQ(ps.samplers[0].states.size(), sampler.sampler_states.size());
}

// Takes values from the caller's layout to the registers: SetParameter stores them by name, then
// ConstantRegisters spreads them over the registers that the shader's bindings name.
TEST(Corpus, MatricesFillColumnRegisters) {
  const EffectDescription e = Compile("object3d.fx");
  const CompiledShader& vs = e.shaders[e.techniques[0].passes[0].vertex_shader];
  ParameterValues values = DefaultValues(e);
  float m[16];
  // Every element differs, so a transposed matrix cannot pass: register 1 must hold (1, 5, 9, 13),
  // not the row (4, 5, 6, 7).
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);  // row-major: m[r * 4 + c]
  ASSERT_TRUE(SetParameter(e, values, "worldViewProj", m, 16));
  EXPECT_FALSE(SetParameter(e, values, "noSuchName", m, 16));
  const float var1 = 0.75f;
  // The size here is in bytes, 4 for one float, where SetParameter above counts numbers, 16 for
  // the matrix.
  ASSERT_TRUE(SetParameterBytes(e, values, "Var1", &var1, 4));
  EXPECT_EQ(values.values[FindParameter(e, "Var1")][0], 0.75f);
  // An int parameter takes int32 bytes, as D3DX's SetValue gives them.
  const EffectDescription sm3 = Compile("sm3.fx");
  ParameterValues sm3_values = DefaultValues(sm3);
  const std::int32_t steps = 3;
  ASSERT_TRUE(SetParameterBytes(sm3, sm3_values, "g_nSteps", &steps, 4));
  // Values are kept as floats whatever the parameter's type, so the integer 3 must be converted.
  // Its bits taken as a float would give a number close to zero.
  EXPECT_EQ(sm3_values.values[FindParameter(sm3, "g_nSteps")], std::vector<float>{3});
  const std::vector<Float4> regs = ConstantRegisters(vs, values);
  const ConstantBinding* wvp = nullptr;
  for (const ConstantBinding& b : vs.constants)
    if (b.name == "worldViewProj") wvp = &b;
  // The register checks below go through this pointer, so the test has to end here if no binding
  // has the name.
  ASSERT_NE(wvp, nullptr);
  EXPECT_EQ(wvp->register_count, 4);
  // Register j holds column j: (m[j], m[4 + j], m[8 + j], m[12 + j]).
  for (int j = 0; j < 4; ++j)
    EXPECT_EQ(regs[wvp->first_register + j], (Float4{m[j], m[4 + j], m[8 + j], m[12 + j]}));
  // Literal constants come with the registers too.
  for (const auto& [reg, value] : vs.literals) EXPECT_EQ(regs[reg], value);
}

// The raster effect's textures: the frame has one colour, each raster
// picture another, with its row v in the blue channel.
class RasterTextures : public TextureSource {
 public:
  // Keeps only a reference to the program, which must outlive this object.
  RasterTextures(const IrProgram& ir, Float4 frame) : ir_(ir), frame_(frame) {}
  Float4 Sample(int sampler, TexForm, const Float4& coord, float, const Float4&, const Float4&) override {
    // Picks by the sampler's name, not its index, so the order in which the compiler numbers
    // samplers does not matter.
    const std::string& name = ir_.samplers[sampler].name;
    if (name == "Frame") return frame_;
    // Every sampler other than Frame must end in a digit: a last character of '2' gives n = 2 and
    // a red of 0.2. The row is returned unwrapped, so a test sees exactly how far the shader moved
    // it.
    const float n = static_cast<float>(name.back() - '0');
    return {n / 10, 0, coord[1], 1};
  }

 private:
  const IrProgram& ir_;
  Float4 frame_;
};

// Runs RecolorPS for one pixel at (0.5, v) and returns its colour. Parameters that are not named
// keep the effect's defaults. The result of SetParameter is not looked at, so the names must be
// spelled as in raster.fx.
Float4 Raster(const std::map<std::string, std::vector<float>>& parameters, Float4 frame, float v = 0.25f) {
  const std::string source = ReadTestFile("corpus/raster.fx");
  const ShaderCompileResult r = CompileShader(source, "RecolorPS", "ps_2_0");
  EXPECT_TRUE(r.log.ok) << r.log.listing;
  const CompiledShader& shader = r.effect.shaders[0];
  ParameterValues values = DefaultValues(r.effect);
  for (const auto& [name, value] : parameters) SetParameter(r.effect, values, name, value.data(), static_cast<int>(value.size()));
  RasterTextures textures(*shader.program, frame);
  const ShaderRunResult run = RunShader(*shader.program, InterpreterUniforms(shader, values), {{0.5f, v, 0, 1}}, 1, &textures);
  return run.outputs[0];
}

TEST(Corpus, RasterRecolouring) {
  const float magenta = 255.0f / 255.0f;
  const Float4 frame{magenta, 0, magenta, 1};
  // The key's fourth number is 0 while the frame's alpha is 1, and the two still have to match:
  // alpha takes no part in the comparison.
  const std::vector<float> key{1, 0, 1, 0};
  // Raster 1 on: the key colour shows raster 1.
  EXPECT_EQ(Raster({{"Ras_1_enabled", {1}}, {"clear1", key}}, frame), (Float4{0.1f, 0, 0.25f, 1}));
  // 0.4 is not 1: nothing changes.
  EXPECT_EQ(Raster({{"Ras_1_enabled", {0.4f}}, {"Ras_2_enabled", {0.4f}}, {"clear1", key}, {"clear2", key}}, frame), frame);
  // A key of 0.5 matches no 8-bit colour.
  const Float4 grey{128.0f / 255, 128.0f / 255, 128.0f / 255, 1};
  // 128 / 255 is about 0.50196, only 0.00196 from the key, so the shader's tolerance must be
  // smaller than that.
  EXPECT_EQ(Raster({{"Ras_1_enabled", {1}}, {"clear1", {0.5f, 0.5f, 0.5f, 0}}}, grey), grey);
  // Two rasters with one key: the higher number wins.
  EXPECT_EQ(Raster({{"Ras_1_enabled", {1}}, {"Ras_2_enabled", {1}}, {"clear1", key}, {"clear2", key}}, frame)[0], 0.2f);
  // Mode 2 scrolls by time / value; mode 3 the other way; mode 1 wobbles by sin(time) * value.
  EXPECT_NEAR(Raster({{"Ras_1_enabled", {1}}, {"clear1", key}, {"Ras_FX1", {2}}, {"Ras_1_value", {4}}, {"time", {1}}}, frame)[2], 0.5f, 1e-6f);
  // With v = 0.25 and time / value = 1 / 4, mode 2 gives 0.25 + 0.25 = 0.5 and mode 3 gives 0.25 -
  // 0.25 = 0.
  EXPECT_NEAR(Raster({{"Ras_1_enabled", {1}}, {"clear1", key}, {"Ras_FX1", {3}}, {"Ras_1_value", {4}}, {"time", {1}}}, frame)[2], 0.0f, 1e-6f);
  EXPECT_NEAR(Raster({{"Ras_1_enabled", {1}}, {"clear1", key}, {"Ras_FX1", {1}}, {"Ras_1_value", {0.5f}}, {"time", {1}}}, frame)[2],
              0.25f + std::sin(1.0f) * 0.5f, 1e-5f);
}

TEST(Corpus, ShadowDepthAndLayer) {
  const std::string shadow = ReadTestFile("corpus/shadow.fx");
  const PixelRun depth = RunPixel(shadow, "PixShadow", "ps_2_0", {{"TEXCOORD0", {0.5f, 2, 0, 0}}});
  ASSERT_TRUE(depth.compiled) << depth.errors;
  // 0.25 is the first coordinate over the second, 0.5 / 2.
  EXPECT_FLOAT_EQ(depth.color[0], 0.25f);  // the red channel of the R32F map
  const std::string layer = ReadTestFile("corpus/layer.fx");
  // At the pointer itself the ripple has no direction: the frame is read in place.
  const PixelRun at_pointer = RunPixel(layer, "RipplePS", "ps_2_0", {{"TEXCOORD0", {0.5f, 0.5f, 0, 1}}}, {{"mouse", {0.5f, 0.5f, 0}}});
  ASSERT_TRUE(at_pointer.compiled) << at_pointer.errors;
  // Pixel and pointer coincide, so the vector between them has no length to divide by. An alpha of
  // NaN would fail here, since NaN equals nothing.
  EXPECT_EQ(at_pointer.color[3], 1.0f);
}

TEST(Corpus, NoiseTextureFillsALevel) {
  const TextureShaderResult r = CompileTextureShader(ReadTestFile("corpus/noise_texture.fx"));
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const std::vector<Float4> texels = FillTextureLevel(r.shader, 32, 32);
  ASSERT_EQ(texels.size(), 32u * 32u);
  for (const Float4& t : texels) {
    // The slack of 1e-5 at both ends allows for rounding in the shader's arithmetic.
    EXPECT_GE(t[0], 0.2f - 1e-5f);
    EXPECT_LE(t[0], 0.95f + 1e-5f);
    EXPECT_EQ(t[3], 1.0f);
  }
  // A level filled with one constant would pass the range checks above; two differing texels rule
  // that out.
  EXPECT_NE(texels[0][0], texels[100][0]);
  // The entry is "Testout" unless another is named.
  EXPECT_FALSE(CompileTextureShader("float4 Other(float2 p : POSITION) : COLOR { return 1; }").log.ok);
  // The entry exists in this file, so it is the pixel shader profile that gets refused.
  EXPECT_FALSE(CompileTextureShader(ReadTestFile("corpus/noise_texture.fx"), "Testout", "ps_2_0").log.ok);
}

}  // namespace

namespace {

// One effect in source form covers the ways a pass can assign things, and the checks follow where
// each assignment ends up: shader indices, render states, textures, device states or just a
// warning.
TEST(Effect, PassStatesShaderVariablesAndStages) {
  const EffectCompileResult r = CompileEffect(
      "float4 tint = {1, 0.5, 0.25, 1};\n"
      "int alphaRef = 128;\n"
      "texture tex;\n"
      "float4 PS() : COLOR { return tint; }\n"
      "PixelShader shared_ps = compile ps_2_0 PS();\n"
      "technique T < string Purpose = \"test\"; > {\n"
      "  pass A { PixelShader = (shared_ps); ColorWriteEnable = RED | GREEN; FogStart = 0.5; AlphaRef = <alphaRef>; Texture[1] = <tex>; }\n"
      "  pass B { VertexShader = NULL; PixelShader = shared_ps; DestBlend = D3DBLEND_INVSRCALPHA; LightEnable[2] = true; Shininess = 2; }\n"
      "}\n");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const EffectTechnique& t = r.effect.techniques[0];
  EXPECT_EQ(t.annotations[0].text, "test");
  const EffectPass& a = t.passes[0];
  const EffectPass& b = t.passes[1];
  EXPECT_EQ(a.pixel_shader, b.pixel_shader);  // one shader for both passes
  // An explicit NULL gives the index -1, which users of the pass must test before indexing the
  // shaders.
  EXPECT_EQ(b.vertex_shader, -1);
  // Pass A has five assignments, but PixelShader and Texture[1] are kept elsewhere, which leaves
  // three here in source order.
  ASSERT_EQ(a.render_states.size(), 3u);
  EXPECT_EQ(a.render_states[0].state, 168);  // D3DRS_COLORWRITEENABLE
  // RED is 1 and GREEN is 2, so the expression folds to 3.
  EXPECT_EQ(a.render_states[0].value, 3u);
  EXPECT_EQ(a.render_states[1].state, 36);   // D3DRS_FOGSTART, a float
  const float half = 0.5f;
  std::uint32_t bits;
  std::memcpy(&bits, &half, 4);
  // Render state values are 32-bit integers, so a float state is stored as its bit pattern,
  // 0x3F000000 for 0.5, and not converted to an integer, which would give 0.
  EXPECT_EQ(a.render_states[1].value, bits);
  EXPECT_EQ(a.render_states[2].state, 24);   // D3DRS_ALPHAREF from a parameter
  // A state written as <name> records the parameter's index, so its value can follow the
  // parameter.
  EXPECT_EQ(a.render_states[2].parameter, FindParameter(r.effect, "alphaRef"));
  ASSERT_EQ(a.textures.size(), 1u);
  EXPECT_EQ(a.textures[0].index, 1);
  EXPECT_EQ(a.textures[0].parameter, FindParameter(r.effect, "tex"));
  // Only DestBlend counts as a render state in pass B: LightEnable goes to device_states, and
  // Shininess is left out with a warning.
  ASSERT_EQ(b.render_states.size(), 1u);
  EXPECT_EQ(b.render_states[0].value, 6u);   // D3DBLEND_INVSRCALPHA
  ASSERT_EQ(b.device_states.size(), 1u);     // LightEnable is no render state
  EXPECT_EQ(b.device_states[0].group, StateGroup::kLightEnable);
  EXPECT_EQ(b.device_states[0].index, 2);
  EXPECT_EQ(b.device_states[0].value, 1u);
  bool warned = false;  // a state of no Direct3D 9 effect: a warning, not a state
  for (const Diagnostic& d : r.log.diagnostics) warned = warned || (d.severity == Severity::kWarning && d.message.find("Shininess") != std::string::npos);
  EXPECT_TRUE(warned);
  // A shader variable is listed among the parameters as well, so it can be found by name.
  EXPECT_EQ(FindParameter(r.effect, "shared_ps") >= 0, true);
  EXPECT_EQ(r.effect.parameters[FindParameter(r.effect, "tint")].default_values, (std::vector<float>{1, 0.5f, 0.25f, 1}));
}

}  // namespace
