// Effect files as Direct3D 9 effects write them: every kind of pass state
// by its effect name (names and values in any case, indexed states, value
// names joined by '|'), what a state may not be, samplers with state
// blocks, shader arrays chosen by a parameter, and the numbers a state of
// several numbers gives the device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support.h"

using namespace hlsl;

namespace {

// States of type float reach the device as a 32-bit word, so the tables below state their values
// as the float's bit pattern: Bits(1.0f) is 0x3F800000. The copy through memcpy keeps this
// defined, where reading the float through an integer pointer would not be.
std::uint32_t Bits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// The parameters every case may name.
const char kPrelude[] =
    "texture tex;\n"
    "sampler2D smp = sampler_state { Texture = <tex>; MinFilter = Linear; AddressU = Clamp; };\n"
    "float4x4 mat;\n"
    "float4 colour = {1, 0.5, 0.25, 1};\n"
    "static const int kRef = 0x40;\n"
    "technique T { pass P {\n";

// One assignment and what the compiled pass must hold for it. Either parameter is set and the
// state reads its value from that parameter, or it is nullptr and both value and numbers are
// compared. In a row with a parameter, value and numbers are placeholders that the test does not
// look at.
struct StateCase {
  const char* state;  // one assignment in a pass
  StateGroup group;
  // The state's number within its group, so a number means nothing without the group: 1 is
  // ColorOp, AddressU and LightDiffuse in three different groups. Digits that are part of a name
  // also end up here, as Wrap0 gives 128 and Wrap15 gives 205, both with index 0.
  int number;
  // The number in brackets, or 0 for a state written without one. For the indexed transforms it is
  // also worked into the state number: WorldTransform[2] is 258 with index 2, TextureTransform[1]
  // is 17 with index 1.
  int index;
  // Stays 0 in rows that fill numbers, and is compared there too.
  std::uint32_t value;           // word states
  // Floats whatever the register type, so {true, false} is expected as {1, 0}. Must be empty for a
  // word state, as the comparison covers it.
  std::vector<float> numbers;    // states of several numbers
  const char* parameter;         // or the parameter they take
};

// Each row is compiled by itself in the pass that kPrelude opens, so a state that is lost, doubled
// or filed under the wrong group shows up against its own text.
TEST(EffectSyntax, EveryKindOfPassStateByItsEffectName) {
  // Joined names are or-ed: U | V is 1 | 2 = 3, Texture | Complement is 2 | 0x10 = 0x12, and XYZ |
  // Diffuse | Tex1 is 0x002 | 0x040 | 0x100 = 0x142. The state's type decides the conversion: -1
  // is 0xFFFFFFFF for StencilRef but the bits of -1.0f for MipMapLodBias, and True is 1.0f for
  // FogStart. Float constants are filled up to whole registers, so five numbers become eight,
  // while PixelShaderConstantB keeps its two. float4(0.5) repeats its number four times.
  const StateCase cases[] = {
      {"CullMode = none;", StateGroup::kRender, 22, 0, 1, {}, nullptr},
      {"zenable = TRUE;", StateGroup::kRender, 7, 0, 1, {}, nullptr},
      {"ZWRITEENABLE = False;", StateGroup::kRender, 14, 0, 0, {}, nullptr},
      {"StencilFunc = d3dcmp_always;", StateGroup::kRender, 56, 0, 8, {}, nullptr},
      {"Wrap0 = U | V;", StateGroup::kRender, 128, 0, 3, {}, nullptr},
      {"Wrap15 = W;", StateGroup::kRender, 205, 0, 4, {}, nullptr},
      {"PatchEdgeStyle = Continuous;", StateGroup::kRender, 163, 0, 1, {}, nullptr},
      {"VertexBlend = D3DVBF_2WEIGHTS;", StateGroup::kRender, 151, 0, 2, {}, nullptr},
      {"AdaptiveTess_Y = 0.5;", StateGroup::kRender, 181, 0, Bits(0.5f), {}, nullptr},
      {"FogStart = True;", StateGroup::kRender, 36, 0, Bits(1.0f), {}, nullptr},
      {"AlphaRef = kRef;", StateGroup::kRender, 24, 0, 64, {}, nullptr},
      {"StencilMask = 0xFFFFFFFF;", StateGroup::kRender, 58, 0, 0xFFFFFFFFu, {}, nullptr},
      {"StencilRef = -1;", StateGroup::kRender, 57, 0, 0xFFFFFFFFu, {}, nullptr},
      {"StencilWriteMask = 0x7FFFFFFF;", StateGroup::kRender, 59, 0, 0x7FFFFFFFu, {}, nullptr},
      {"ColorOp[0] = Modulate;", StateGroup::kTextureStage, 1, 0, 4, {}, nullptr},
      {"ColorArg1[1] = Texture | Complement;", StateGroup::kTextureStage, 2, 1, 0x12, {}, nullptr},
      {"ColorArg2[0] = Diffuse;", StateGroup::kTextureStage, 3, 0, 0, {}, nullptr},
      {"AlphaOp[1] = Disable;", StateGroup::kTextureStage, 4, 1, 1, {}, nullptr},
      {"AlphaArg0[2] = D3DTA_TEMP | D3DTA_ALPHAREPLICATE;", StateGroup::kTextureStage, 27, 2, 0x25, {}, nullptr},
      {"ResultArg[0] = Temp;", StateGroup::kTextureStage, 28, 0, 5, {}, nullptr},
      {"TexCoordIndex[2] = CameraSpaceNormal | 1;", StateGroup::kTextureStage, 11, 2, 0x10001, {}, nullptr},
      {"TextureTransformFlags[0] = Count2 | Projected;", StateGroup::kTextureStage, 24, 0, 0x102, {}, nullptr},
      {"BumpEnvMat01[0] = -0.25;", StateGroup::kTextureStage, 8, 0, Bits(-0.25f), {}, nullptr},
      {"Constant[3] = 0xFF00FF00;", StateGroup::kTextureStage, 32, 3, 0xFF00FF00u, {}, nullptr},
      {"MinFilter[3] = Linear;", StateGroup::kSampler, 6, 3, 2, {}, nullptr},
      {"AddressU[0] = Wrap;", StateGroup::kSampler, 1, 0, 1, {}, nullptr},
      {"MipMapLodBias[1] = -1;", StateGroup::kSampler, 8, 1, Bits(-1.0f), {}, nullptr},
      {"LightEnable[1] = true;", StateGroup::kLightEnable, 0, 1, 1, {}, nullptr},
      {"LightType[0] = Spot;", StateGroup::kLight, 0, 0, 2, {}, nullptr},
      {"LightRange[2] = 10.5;", StateGroup::kLight, 19, 2, Bits(10.5f), {}, nullptr},
      {"LightPhi[0] = 1;", StateGroup::kLight, 25, 0, Bits(1.0f), {}, nullptr},
      {"LightDiffuse[0] = {1, 0.5, 0, 1};", StateGroup::kLight, 1, 0, 0, {1, 0.5f, 0, 1}, nullptr},
      {"LightDirection[1] = float3(0, -1, 0);", StateGroup::kLight, 16, 1, 0, {0, -1, 0}, nullptr},
      {"LightSpecular[0] = <colour>;", StateGroup::kLight, 5, 0, 0, {}, "colour"},
      {"MaterialPower = 8;", StateGroup::kMaterial, 16, 0, Bits(8.0f), {}, nullptr},
      {"MaterialDiffuse = float4(0.5);", StateGroup::kMaterial, 0, 0, 0, {0.5f, 0.5f, 0.5f, 0.5f}, nullptr},
      {"MaterialEmissive = (colour);", StateGroup::kMaterial, 12, 0, 0, {}, "colour"},
      {"WorldTransform[2] = <mat>;", StateGroup::kTransform, 258, 2, 0, {}, "mat"},
      {"ViewTransform = (mat);", StateGroup::kTransform, 2, 0, 0, {}, "mat"},
      {"ProjectionTransform = <mat>;", StateGroup::kTransform, 3, 0, 0, {}, "mat"},
      {"TextureTransform[1] = <mat>;", StateGroup::kTransform, 17, 1, 0, {}, "mat"},
      {"VertexShaderConstant4[4] = <mat>;", StateGroup::kVertexConstantF, 0, 4, 0, {}, "mat"},
      {"PixelShaderConstantF[0] = {1, 2, 3, 4, 5};", StateGroup::kPixelConstantF, 0, 0, 0, {1, 2, 3, 4, 5, 0, 0, 0}, nullptr},
      {"VertexShaderConstantI[1] = {3, 0, 1, 0};", StateGroup::kVertexConstantI, 0, 1, 0, {3, 0, 1, 0}, nullptr},
      {"PixelShaderConstantB[2] = {true, false};", StateGroup::kPixelConstantB, 0, 2, 0, {1, 0}, nullptr},
      {"FVF = XYZ | Diffuse | Tex1;", StateGroup::kFvf, 0, 0, 0x142, {}, nullptr},
      {"NPatchMode = 2;", StateGroup::kNPatchMode, 0, 0, Bits(2.0f), {}, nullptr},
  };
  for (const StateCase& c : cases) {
    // The two closing braces end the pass and the technique that kPrelude leaves open, so a change
    // to one needs a change to the other.
    const EffectCompileResult r = CompileEffect(std::string(kPrelude) + c.state + "\n} }\n");
    // Must stop the test on failure, since the lines below take the first technique and pass
    // without asking whether they exist.
    ASSERT_TRUE(r.log.ok) << c.state << "\n" << r.log.listing;
    const EffectPass& pass = r.effect.techniques[0].passes[0];
    // Render states have a list of their own in the pass, and the other groups in the table share
    // device_states. Picking the list by the expected group means that a state filed in the wrong
    // one leaves this list empty and fails the size check.
    const std::vector<StateValue>& list = c.group == StateGroup::kRender ? pass.render_states : pass.device_states;
    // Also guards the access to list[0] below.
    ASSERT_EQ(list.size(), 1u) << c.state;
    const StateValue& s = list[0];
    EXPECT_EQ(s.group, c.group) << c.state;
    EXPECT_EQ(s.state, c.number) << c.state;
    EXPECT_EQ(s.index, c.index) << c.state;
    if (c.parameter) {
      // Parameters are referred to by their index in the effect, so the name from the table is
      // looked up in the same compiled effect.
      EXPECT_EQ(s.parameter, FindParameter(r.effect, c.parameter)) << c.state;
    } else {
      EXPECT_EQ(s.parameter, -1) << c.state;
      EXPECT_EQ(s.value, c.value) << c.state;
      // Exact comparison of floats is fine here, because each number in the table, such as 0.25 or
      // 10.5, has an exact binary form.
      EXPECT_EQ(s.numbers, c.numbers) << c.state;
    }
  }
}

// Textures, samplers and shaders are kept apart from the plain states of a pass. The empty pass Q
// is there as the contrast to P, which sets both shaders to NULL.
TEST(EffectSyntax, TexturesSamplersAndShadersOfAPass) {
  // The text closes pass P itself, adds pass Q and then closes the technique, so it does not end
  // in the two braces the table test appends.
  const EffectCompileResult r = CompileEffect(std::string(kPrelude) +
                                              "Texture[2] = NULL; texture[0] = (tex); Sampler[1] = <smp>;\n"
                                              "vertexshader = null; PIXELSHADER = Null;\n} pass Q { }\n}\n");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const EffectPass& p = r.effect.techniques[0].passes[0];
  // Two entries come from the Texture assignments and one from Sampler[1]. They stand in the order
  // written, not by index, so Texture[2] comes first.
  ASSERT_EQ(p.textures.size(), 3u);
  EXPECT_EQ(p.textures[0].index, 2);
  // A texture set to NULL still gets an entry, with -1 in place of a parameter, so the pass can
  // tell it from a stage it does not mention.
  EXPECT_EQ(p.textures[0].parameter, -1);
  EXPECT_EQ(p.textures[1].parameter, FindParameter(r.effect, "tex"));
  // Sampler[1]: the sampler's texture and states on sampler 1.
  EXPECT_EQ(p.textures[2].index, 1);
  // The same parameter as Texture[0], reached through the Texture line in the sampler_state block
  // of smp.
  EXPECT_EQ(p.textures[2].parameter, FindParameter(r.effect, "tex"));
  // MinFilter and AddressU from the block of smp. Its Texture line became the entry in textures
  // above and is not counted again here.
  ASSERT_EQ(p.device_states.size(), 2u);
  for (const StateValue& s : p.device_states) {
    EXPECT_EQ(s.group, StateGroup::kSampler);
    // The index comes from the assignment Sampler[1], as the declaration of smp names no register.
    EXPECT_EQ(s.index, 1);
  }
  // The states keep the order of the sampler's block, which puts MinFilter at 0 and AddressU at 1.
  EXPECT_EQ(p.device_states[1].state, 1);  // AddressU = CLAMP
  EXPECT_EQ(p.device_states[1].value, 3u);
  // NULL sets the fixed-function pipeline; a pass without shader states leaves the device's.
  EXPECT_TRUE(p.sets_vertex_shader && p.sets_pixel_shader);
  // Together with the flag above, -1 says that the pass does assign a shader and that the shader
  // is NULL.
  EXPECT_EQ(p.vertex_shader, -1);
  EXPECT_EQ(p.pixel_shader, -1);
  const EffectPass& q = r.effect.techniques[0].passes[1];
  EXPECT_FALSE(q.sets_vertex_shader || q.sets_pixel_shader);
}

struct RefusalCase {
  const char* text;
  // Only a prefix is compared, so later errors and the rest of a long message may change freely.
  // Position, wording and letter case up to its end must match.
  const char* expected;  // the start of the first error line
};

// Each case is one declaration or technique placed after a shared prelude that is valid by itself,
// so the first error must come from the case or from its use of the prelude.
TEST(EffectSyntax, StatesThatCannotBe) {
  const char* prelude =
      "texture tex; int pick; float4 v;\n"
      "float4 VS(float4 p : POSITION, uniform float s) : POSITION { return p * s; }\n"
      "VertexShader shaders[2] = { compile vs_2_0 VS(1), compile vs_2_0 VS(2) };\n";
  // Limits count the end of what a state writes. ColorOp[8] would need 9 stages.
  // VertexShaderConstantF[255] with five numbers takes two registers, 255 + 2 = 257, and
  // VertexShaderConstant4[253] covers four registers even with four numbers given, 253 + 4 = 257.
  // The PixelShader case is reported at 3:29, inside the prelude, because the array's own
  // 'compile' expression is what does not suit a pixel shader.
  const RefusalCase cases[] = {
      {"technique T { pass P { ColorOp[8] = Modulate; } }", "4:24: state 'ColorOp' goes to 8 at most, not 9"},
      {"technique T { pass P { ZEnable[1] = true; } }", "4:24: state 'ZEnable' takes no index"},
      {"technique T { pass P { ColorOp[0] = Sometimes; } }", "4:24: unknown value 'Sometimes' for state 'COLOROP'"},
      {"technique T { pass P { LightDiffuse[0] = {1, 2, 3, 4, 5}; } }", "4:24: state 'LIGHTDIFFUSE' takes 4 numbers, not 5"},
      {"technique T { pass P { AlphaRef = <tex>; } }", "4:24: state 'ALPHAREF' needs a number, not the texture 'tex'"},
      {"technique T { pass P { AlphaRef = 1e30; } }", "4:24: the value of state 'ALPHAREF' does not fit 32 bits"},
      {"technique T { pass P { VertexShaderConstantF[255] = {1, 2, 3, 4, 5}; } }",
       "4:24: state 'VertexShaderConstantF' goes to 256 at most, not 257"},
      {"technique T { pass P { VertexShaderConstant4[253] = {1, 2, 3, 4}; } }",
       "4:24: state 'VertexShaderConstant4' goes to 256 at most, not 257"},
      {"technique T { pass P { Sampler[0] = <tex>; } }", "4:24: Sampler needs a sampler parameter"},
      {"technique T { pass P { Texture[0] = <v>; } }", "4:24: Texture needs a texture parameter"},
      {"technique T { pass P { VertexShader = (shaders[5]); } }", "4:48: index 5 is outside the array 'shaders' of 2"},
      {"technique T { pass P { VertexShader = (shaders[pick + 1]); } }",
       "4:53: a shader array's index must be a constant or a parameter"},
      {"technique T { pass P { VertexShader = (shaders[v]); } }", "4:48: a shader array is chosen by a number, not the float4 'v'"},
      {"technique T { pass P { PixelShader = (shaders[pick]); } }", "3:29: profile vs_2_0 does not make a pixel shader"},
      {"technique T { pass P { VertexShader = v; } }",
       "4:24: VertexShader needs 'compile profile function(...)', a shader variable, an element of a shader array or NULL"},
      {"VertexShader more[2] = { compile vs_2_0 VS(1), 3 };", "4:48: a shader array holds 'compile' expressions and NULL"},
      {"VertexShader more[1] = { compile vs_2_0 VS(1), NULL };", "4:24: 'more' has 1 elements, not 2"},
      {"sampler2D s[2] = { sampler_state { Texture = <tex>; }, 3 };", "4:56: a sampler array holds sampler_state blocks"},
  };
  for (const RefusalCase& c : cases) {
    const EffectCompileResult r = CompileEffect(std::string(prelude) + c.text + "\n");
    EXPECT_FALSE(r.log.ok) << c.text;
    // If the log is shorter than the expected text, substr returns what there is and the
    // comparison fails, so an empty log cannot pass.
    EXPECT_EQ(r.log.error_lines.substr(0, std::strlen(c.expected)), c.expected) << c.text << "\n" << r.log.error_lines;
  }
}

// Three ways to write the block: straight after the name, after sampler2D, and after SamplerState.
// The shader reads all three samplers, so each is used as well as parsed.
TEST(EffectSyntax, SamplersDeclaredWithAStateBlock) {
  const EffectCompileResult r = CompileEffect(
      "texture t;\n"
      "sampler2D a { Texture = <t>; MinFilter = Point; };\n"
      "sampler b = sampler2D { texture = (t); ADDRESSU = clamp; };\n"
      "sampler c = SamplerState { Texture = <t>; Filter = MIN_MAG_MIP_LINEAR; MagFilter = linear; };\n"
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(a, uv) + tex2D(b, uv) + tex2D(c, uv); }\n"
      "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const int t = FindParameter(r.effect, "t");
  // State numbers and values as the device takes them: MinFilter (6) = POINT (1), AddressU (1) =
  // CLAMP (3), MagFilter (5) = LINEAR (2).
  const struct {
    const char* name;
    int state;
    std::uint32_t value;
  } expected[] = {{"a", 6, 1}, {"b", 1, 3}, {"c", 5, 2}};
  for (const auto& e : expected) {
    const EffectParameter& p = r.effect.parameters[FindParameter(r.effect, e.name)];
    EXPECT_EQ(p.texture_parameter, t) << e.name;
    // For c this also shows that Filter was dropped: its block has two states besides the texture
    // and only MagFilter is kept.
    ASSERT_EQ(p.sampler_states.size(), 1u) << e.name;
    EXPECT_EQ(p.sampler_states[0].state, e.state) << e.name;
    EXPECT_EQ(p.sampler_states[0].value, e.value) << e.name;
  }
  // The Direct3D 10 state is no Direct3D 9 sampler state: a warning, as the shader still compiles.
  bool warned = false;
  for (const Diagnostic& d : r.log.diagnostics) warned = warned || (d.severity == Severity::kWarning && d.location.line == 4);
  EXPECT_TRUE(warned);
}

// A sampler array: each element a sampler of its own, with its block's
// texture and states, in consecutive registers.
TEST(EffectSyntax, SamplerArraysTakeAStateBlockPerElement) {
  // Kept in a string because the refusals at the end rebuild the same effect with one expression
  // changed. The register s2 belongs to the first element, so s[0] sits in register 2 and s[1] in
  // register 3.
  const std::string source =
      "texture t0; texture t1; int which;\n"
      "sampler2D s[2] : register(s2) = { sampler_state { Texture = <t0>; MinFilter = Point; },\n"
      "                                  sampler2D { Texture = <t1>; AddressU = Mirror; } };\n"
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(s[1], uv) - tex2D(s[0], uv); }\n"
      "technique T { pass P { PixelShader = compile ps_2_0 PS(); Sampler[5] = (s[1]); } }\n";
  const EffectCompileResult r = CompileEffect(source);
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const EffectParameter& s = r.effect.parameters[FindParameter(r.effect, "s")];
  ASSERT_EQ(s.sampler_elements.size(), 2u);
  // The array is one parameter, and the textures and states belong to its elements, each with a
  // texture of its own.
  EXPECT_EQ(s.sampler_elements[1].texture_parameter, FindParameter(r.effect, "t1"));
  const EffectPass& pass = r.effect.techniques[0].passes[0];
  // The pass holds an index into the effect's list of shaders, not the shader itself.
  const CompiledShader& ps = r.effect.shaders[pass.pixel_shader];
  // One binding for each element the shader reads, not one for the array.
  ASSERT_EQ(ps.samplers.size(), 2u);
  for (const SamplerBinding& b : ps.samplers) {
    // The bindings are told apart by the element's name, so the test does not depend on their
    // order. The shader reads s[1] before s[0], which would make a fixed order easy to get wrong.
    const bool second = b.name == "s[1]";
    EXPECT_EQ(b.sampler_register, second ? 3 : 2) << b.name;
    EXPECT_EQ(b.texture_parameter, FindParameter(r.effect, second ? "t1" : "t0")) << b.name;
    ASSERT_EQ(b.states.size(), 1u) << b.name;
    EXPECT_EQ(b.states[0].state, second ? 1 : 6) << b.name;  // AddressU = MIRROR (2), MinFilter = POINT (1)
    EXPECT_EQ(b.states[0].value, second ? 2u : 1u) << b.name;
  }
  // Sampler[5] = (s[1]): the element's texture and states on sampler 5.
  ASSERT_EQ(pass.textures.size(), 1u);
  EXPECT_EQ(pass.textures[0].index, 5);
  EXPECT_EQ(pass.textures[0].parameter, FindParameter(r.effect, "t1"));
  // Only AddressU of the second block. MinFilter belongs to s[0] and must not come along.
  ASSERT_EQ(pass.device_states.size(), 1u);
  EXPECT_EQ(pass.device_states[0].index, 5);
  // The index is known when compiling and lies within the array.
  const RefusalCase refusals[] = {
      {"tex2D(s[2], uv)", "4:59: index 2 is out of range"},
      {"tex2D(s[1 + 1], uv)", "4:61: index 2 is out of range"},  // folded, it is checked as a literal is
      {"tex2D(s[which], uv)", "4:59: a sampler array's index must be known when compiling"},
  };
  for (const RefusalCase& c : refusals) {
    std::string text = source;
    // 15 is the length of "tex2D(s[1], uv)", so the call is replaced whole. Each case starts from
    // a fresh copy of the source, and the text before the call is unchanged, which keeps the index
    // at column 59. For 1 + 1 the error is placed at the operator, two columns on.
    text.replace(text.find("tex2D(s[1], uv)"), 15, c.text);
    const EffectCompileResult bad = CompileEffect(text);
    EXPECT_FALSE(bad.log.ok) << c.text;
    EXPECT_EQ(bad.log.error_lines.substr(0, std::strlen(c.expected)), c.expected) << bad.log.error_lines;
  }
}

// The choice is made at one of two times: an index that is a parameter leaves the list of shaders
// in the pass for PassShader to pick from, and a constant index is settled by the compiler.
TEST(EffectSyntax, AShaderArrayIsChosenByItsParameter) {
  const EffectCompileResult r = CompileEffect(
      "int pick = 1;\n"
      "float4 VS(float4 p : POSITION, uniform float s) : POSITION { return p * s; }\n"
      "float4 PS(uniform float4 c) : COLOR { return c; }\n"
      "VertexShader shaders[3] = { compile vs_2_0 VS(1), compile vs_2_0 VS(2), NULL };\n"
      "PixelShader colours[2] = { compile ps_2_0 PS(float4(1, 0, 0, 1)), compile ps_2_0 PS(float4(0, 1, 0, 1)) };\n"
      "static const int kSecond = 1;\n"
      "technique T { pass P { VertexShader = (shaders[pick]); PixelShader = colours[kSecond]; } }\n");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const EffectPass& p = r.effect.techniques[0].passes[0];
  // NULL keeps its place in the list, so the positions here are those of the array in the source.
  ASSERT_EQ(p.vertex_choice.shaders.size(), 3u);
  EXPECT_EQ(p.vertex_choice.parameter, FindParameter(r.effect, "pick"));
  // The uniform argument is built into each shader, so VS(1) and VS(2) are two shaders and not one
  // shared entry.
  EXPECT_NE(p.vertex_choice.shaders[0], p.vertex_choice.shaders[1]);
  EXPECT_EQ(p.vertex_choice.shaders[2], -1);  // NULL
  EXPECT_TRUE(p.sets_vertex_shader);
  // A constant index takes its element when compiling.
  EXPECT_EQ(p.pixel_choice.parameter, -1);
  // Guards the use of pixel_shader as an index in the next check.
  ASSERT_GE(p.pixel_shader, 0);
  // The argument of PS becomes a literal of the shader. Green, (0, 1, 0, 1), is the argument of
  // colours[1], which proves that kSecond chose the second element.
  EXPECT_EQ(r.effect.shaders[p.pixel_shader].literals[0].second, (Float4{0, 1, 0, 1}));
  // As the pass begins: the parameter's value cut to a whole number within the array.
  ParameterValues values = DefaultValues(r.effect);
  // 1.75 is cut to 1, not rounded to 2. 5 is held at the last element, 2, and -3 at the first. NaN
  // gives 0, a case that needs care because it compares false with both ends of the range.
  const struct {
    float pick;
    int element;
  } picks[] = {{1, 1}, {0, 0}, {1.75f, 1}, {2, 2}, {5, 2}, {-3, 0}, {std::nanf(""), 0}};
  for (const auto& k : picks) {
    values.values[FindParameter(r.effect, "pick")][0] = k.pick;
    EXPECT_EQ(PassShader(p, true, values), p.vertex_choice.shaders[k.element]) << k.pick;
    // The pixel shader was fixed when compiling, so no value of pick may change it.
    EXPECT_EQ(PassShader(p, false, values), p.pixel_shader) << k.pick;
  }
}

// StateNumbers turns a state and the current parameter values into what the device call takes. The
// shape depends on the state as well as on the parameter, so m and dir are each given to several
// states.
TEST(EffectSyntax, TheNumbersAStateGivesTheDevice) {
  // The checks below go by position in device_states, which follows the order of the assignments
  // here: 0 to 2 are the matrices, 3 to 5 use dir, 6 is flags and 7 the literal.
  const EffectCompileResult r = CompileEffect(
      "float4x4 m; row_major float4x4 rows; float3 dir = {1, 2, 3}; bool flags[2] = {true, false};\n"
      "technique T { pass P {\n"
      "  VertexShaderConstant4[0] = <m>; VertexShaderConstant4[4] = <rows>; WorldTransform[0] = <m>;\n"
      "  VertexShaderConstantF[8] = <dir>; LightDirection[0] = <dir>; LightAmbient[0] = <dir>;\n"
      "  PixelShaderConstantB[0] = <flags>; MaterialDiffuse = {1, 0.5};\n"
      "} }\n");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  ParameterValues values = DefaultValues(r.effect);
  float rows[16];
  for (int i = 0; i < 16; ++i) rows[i] = static_cast<float>(i);  // row-major: rows[r * 4 + c]
  // Both matrices get the same sixteen numbers, so a difference in the result can only come from
  // how they are declared or which state takes them. The first register is 0, 4, 8, 12 for m and
  // 0, 1, 2, 3 for rows.
  ASSERT_TRUE(SetMatrixParameter(r.effect, values, "m", rows));
  ASSERT_TRUE(SetMatrixParameter(r.effect, values, "rows", rows));
  const std::vector<StateValue>& s = r.effect.techniques[0].passes[0].device_states;
  ASSERT_EQ(s.size(), 8u);
  auto numbers = [&](int i) { return StateNumbers(r.effect, s[i], values); };
  // A column-major matrix gives its columns to the registers, a row-major one its rows.
  EXPECT_EQ(numbers(0), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));
  EXPECT_EQ(numbers(1), std::vector<float>(rows, rows + 16));
  // A transform takes the matrix as it was set, row by row.
  EXPECT_EQ(numbers(2), std::vector<float>(rows, rows + 16));
  EXPECT_EQ(numbers(3), (std::vector<float>{1, 2, 3, 0}));  // a whole register
  // A light's direction has three numbers, so the same float3 is not filled up here.
  EXPECT_EQ(numbers(4), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(numbers(5), (std::vector<float>{1, 2, 3, 0}));  // a colour of four from a float3
  EXPECT_EQ(numbers(6), (std::vector<float>{1, 0}));        // one truth value a register
  // A literal that is too short is filled with zeros, the last number included: it does not become
  // 1.
  EXPECT_EQ(numbers(7), (std::vector<float>{1, 0.5f, 0, 0}));
}

// The corpus's effects in Direct3D 9 effect syntax, with what each must give.
TEST(EffectSyntax, CorpusEffectsInTheEffectSyntax) {
  // Returns the effect by value, so it outlives the compile result. The check inside has to be an
  // EXPECT, as gtest's ASSERT macros only work in functions returning void. A failed compile is
  // therefore reported but the test runs on.
  auto compile = [](const char* file) {
    const EffectCompileResult r = CompileEffect(ReadTestFile(std::string("corpus/") + file), file);
    EXPECT_TRUE(r.log.ok) << file << "\n" << r.log.listing;
    return r.effect;
  };
  const EffectDescription lowercase = compile("lowercase_null.fx");
  ASSERT_EQ(lowercase.techniques.size(), 1u);
  EXPECT_TRUE(lowercase.techniques[0].passes[0].sets_vertex_shader);
  // -1 with the flag set is the NULL shader, here beside a real pixel shader in the same pass.
  EXPECT_EQ(lowercase.techniques[0].passes[0].vertex_shader, -1);
  EXPECT_GE(lowercase.techniques[0].passes[0].pixel_shader, 0);

  const EffectDescription stages = compile("fixed_function.fx");
  ASSERT_EQ(stages.techniques.size(), 2u);
  const EffectPass& textured = stages.techniques[0].passes[0];
  // The first technique does not touch the vertex shader, while the second one, below, assigns
  // both.
  EXPECT_FALSE(textured.sets_vertex_shader);
  ASSERT_EQ(textured.textures.size(), 1u);
  EXPECT_EQ(textured.device_states.size(), 8u);
  const EffectPass& lit = stages.techniques[1].passes[0];
  EXPECT_TRUE(lit.sets_vertex_shader && lit.sets_pixel_shader);
  int lights = 0, transforms = 0;
  for (const StateValue& s : lit.device_states) {
    // Each comparison adds 0 or 1. Switching a light on is a group of its own, apart from the
    // light's properties, and both are counted.
    lights += s.group == StateGroup::kLight || s.group == StateGroup::kLightEnable;
    transforms += s.group == StateGroup::kTransform;
  }
  EXPECT_EQ(lights, 6);
  EXPECT_EQ(transforms, 3);

  const EffectDescription arrays = compile("shader_arrays.fx");
  const EffectPass& chosen = arrays.techniques[0].passes[0];
  EXPECT_EQ(chosen.vertex_choice.shaders.size(), 2u);
  EXPECT_EQ(chosen.vertex_choice.parameter, FindParameter(arrays, "pick"));
  EXPECT_EQ(chosen.pixel_choice.shaders.size(), 3u);
  // The two shaders of a pass are chosen independently, here by two different parameters.
  EXPECT_EQ(chosen.pixel_choice.parameter, FindParameter(arrays, "lights"));

  const EffectDescription samplers = compile("sampler_blocks.fx");
  // The three samplers must all lead to the same texture parameter.
  for (const char* name : {"Block", "Typed", "State"})
    EXPECT_EQ(samplers.parameters[FindParameter(samplers, name)].texture_parameter, FindParameter(samplers, "picture")) << name;
  const EffectParameter& layers = samplers.parameters[FindParameter(samplers, "Layers")];
  ASSERT_EQ(layers.sampler_elements.size(), 2u);
  EXPECT_EQ(layers.sampler_elements[1].texture_parameter, FindParameter(samplers, "detail"));
  // This counts bindings, not parameters, so a sampler array can add more than one.
  EXPECT_EQ(samplers.shaders[samplers.techniques[0].passes[0].pixel_shader].samplers.size(), 5u);
}

}  // namespace
