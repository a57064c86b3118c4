// The code generator: golden assembly of small shaders, the token layout
// of the shader byte code, and the profile rules every corpus shader's
// code keeps (swizzles, modifiers and register reads of ps_2_0 and of
// vertex shaders).
#include <gtest/gtest.h>

#include "hlsl/codegen.h"
#include "hlsl/d3d9_tokens.h"
#include "hlsl/profiles.h"
#include "support.h"

using namespace hlsl;

namespace {

TEST(Codegen, GoldenAssembly) {
  const struct {
    const char* name;
    const char* entry;
    const char* profile;
  } cases[] = {{"texture_tint", "PS", "ps_2_0"}, {"transform", "VS", "vs_1_1"}, {"select", "PS", "ps_2_0"}, {"loop3", "PS", "ps_3_0"}, {"loop_exit", "PS", "ps_3_0"}};
  for (const auto& c : cases) {
    const ShaderCompileResult r = CompileShader(ReadTestFile(std::string("golden/") + c.name + ".fx"), c.entry, c.profile);
    ASSERT_TRUE(r.log.ok) << c.name << "\n" << r.log.listing;
    EXPECT_EQ(r.effect.shaders[0].assembly, ReadTestFile(std::string("golden/") + c.name + ".asm")) << c.name;
  }
}

TEST(Codegen, TokensFollowTheDocumentedLayout) {
  const ShaderCompileResult r = CompileShader(ReadTestFile("golden/texture_tint.fx"), "PS", "ps_2_0");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const std::vector<std::uint32_t> expected = {
      0xFFFF0200,                                      // ps_2_0
      0x0200001F, 0x80000000, 0xB00F0000,              // dcl t0 (texture register type 3)
      0x0200001F, 0x90000000, 0xA00F0800,              // dcl_2d s0 (sampler type 10: bits 28-30 = 2, 11-12 = 1)
      0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800,  // texld r0, t0, s0
      0x03000005, 0x800F0000, 0x80E40000, 0xA0E40000,  // mul r0, r0, c0
      0x02000001, 0x800F0800, 0x80E40000,              // mov oC0, r0 (colour output type 8)
      0x0000FFFF,
  };
  EXPECT_EQ(r.effect.shaders[0].tokens, expected);
  // Shader model 1 instructions carry no length.
  const ShaderCompileResult vs = CompileShader(ReadTestFile("golden/transform.fx"), "VS", "vs_1_1");
  ASSERT_TRUE(vs.log.ok) << vs.log.listing;
  const std::vector<std::uint32_t>& t = vs.effect.shaders[0].tokens;
  EXPECT_EQ(t[0], 0xFFFE0101u);
  EXPECT_EQ(t[1], static_cast<std::uint32_t>(d3d9::kDef));
}

bool Ps20Swizzle(const MachineSrc& s) {
  const std::uint8_t* w = s.swizzle;
  const bool identity = w[0] == 0 && w[1] == 1 && w[2] == 2 && w[3] == 3;
  const bool replicate = w[0] == w[1] && w[1] == w[2] && w[2] == w[3];
  return identity || replicate || (w[0] == 1 && w[1] == 2 && w[2] == 0 && w[3] == 3) || (w[0] == 2 && w[1] == 0 && w[2] == 1 && w[3] == 3) ||
         (w[0] == 3 && w[1] == 2 && w[2] == 1 && w[3] == 0);
}

TEST(Codegen, CorpusCodeKeepsTheProfileRules) {
  for (const char* file : {"phong.fx", "blur.fx", "raster.fx", "layer.fx", "object3d.fx", "shadow.fx", "sm3.fx"}) {
    const EffectCompileResult r = CompileEffect(ReadTestFile(std::string("corpus/") + file), file);
    ASSERT_TRUE(r.log.ok) << r.log.listing;
    for (const CompiledShader& shader : r.effect.shaders) {
      const Profile& p = *FindProfile(shader.profile);
      // Re-generate to see the machine instructions.
      ShaderCode code;
      Diagnostics d;
      ASSERT_TRUE(GenerateCode(*shader.program, p, code, d, {}));
      EXPECT_EQ(code.tokens, shader.tokens);
      for (const MachineInst& inst : code.instructions) {
        if (inst.opcode == d3d9::kDcl || inst.opcode == d3d9::kDef || inst.opcode == d3d9::kDefI) continue;
        std::vector<int> constants, inputs;
        for (const MachineSrc& s : inst.src) {
          if (s.type == d3d9::kSampler || s.type == d3d9::kConstInt) continue;
          if (!p.arbitrary_swizzle) {
            EXPECT_TRUE(Ps20Swizzle(s)) << file << " " << shader.entry;
          }
          if (!p.source_abs) {
            EXPECT_TRUE(s.modifier != d3d9::kModAbs && s.modifier != d3d9::kModAbsNegate) << file;
          }
          std::vector<int>& list = s.type == d3d9::kConst ? constants : inputs;
          if ((s.type == d3d9::kConst || s.type == d3d9::kInput || (p.stage == Stage::kPixel && s.type == d3d9::kTexture)) &&
              std::find(list.begin(), list.end(), s.index * 100 + s.type) == list.end())
            list.push_back(s.index * 100 + s.type);
        }
        EXPECT_LE(static_cast<int>(constants.size()), p.stage == Stage::kPixel ? 2 : 1) << file << " " << shader.entry;
        EXPECT_LE(static_cast<int>(inputs.size()), 1) << file << " " << shader.entry;
        // Scalar instructions name their component with a replicate
        // swizzle: the device reads .w of any other.
        const bool scalar = inst.opcode == d3d9::kRcp || inst.opcode == d3d9::kRsq || inst.opcode == d3d9::kExp ||
                            inst.opcode == d3d9::kLog || inst.opcode == d3d9::kPow || inst.opcode == d3d9::kSinCos;
        for (std::size_t i = 0; scalar && i < inst.src.size() && (i == 0 || inst.opcode == d3d9::kPow); ++i) {
          const std::uint8_t* w = inst.src[i].swizzle;
          EXPECT_TRUE(w[0] == w[1] && w[1] == w[2] && w[2] == w[3]) << file << " " << shader.entry << " opcode " << inst.opcode;
        }
        if (inst.opcode == d3d9::kTex && p.major == 2) {
          EXPECT_TRUE(inst.src[0].type == d3d9::kTemp || inst.src[0].type == d3d9::kTexture);
          EXPECT_EQ(inst.dst.mask, 0xF);
          EXPECT_EQ(inst.dst.type, d3d9::kTemp);
        }
      }
      EXPECT_LE(shader.temps, p.temps);
    }
  }
}

}  // namespace

namespace {

// A uniform array read at a run-time index in a vertex shader goes through
// the address register; the interpreter reads the same element.
TEST(Codegen, RelativeAddressingInVertexShaders) {
  const std::string source =
      "float4 tints[8];\n"
      "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
      "O VS(float4 p : POSITION, float4 i : BLENDINDICES) { O o; o.p = p; o.c = tints[(int)i.x] * 2; return o; }\n";
  std::vector<float> tints(32);
  for (int k = 0; k < 32; ++k) tints[k] = static_cast<float>(k);
  for (const char* profile : {"vs_1_1", "vs_2_0", "vs_3_0"}) {
    const PixelRun run = RunPixel(source, "VS", profile, {{"BLENDINDICES0", {5, 0, 0, 0}}}, {{"tints", tints}});
    ASSERT_TRUE(run.compiled) << profile << run.errors;
    EXPECT_EQ(run.color, (hlsl::Float4{40, 42, 44, 46})) << profile;  // 2 * tints[5]
    const ShaderCompileResult r = CompileShader(source, "VS", profile);
    const std::vector<std::uint32_t>& t = r.effect.shaders[0].tokens;
    EXPECT_NE(r.effect.shaders[0].assembly.find("c[a0.x + 0]"), std::string::npos) << r.effect.shaders[0].assembly;
    // The relative source has bit 13; from shader model 2 on, a0.x's token follows it.
    bool found = false;
    for (std::size_t k = 0; k + 1 < t.size(); ++k)
      if ((t[k] & 0x80002000u) == 0x80002000u && ((t[k] >> 28) & 7) == d3d9::kConst) {
        found = true;
        if (std::string(profile) != "vs_1_1") {
          EXPECT_EQ(t[k + 1], 0xB0000000u);
        }
      }
    EXPECT_TRUE(found) << profile;
  }
}

// A loop counted up to a uniform in vs_2_0 repeats with rep on an integer
// register; the effect fills it from the parameter, with the count's bias.
TEST(Codegen, CountedLoopsReadTheirRoundsFromIntegerRegisters) {
  const std::string source =
      "int n; int m;\n"
      "float4 VS(float4 p : POSITION) : POSITION {\n"
      "  for (int i = 0; i < n; i++) p.x += 1;\n"
      "  for (int j = 2; j <= m; j++) p.y += 1;\n"
      "  [loop] for (int k = 0; k < n; k++) p.z += 1;\n"
      "  return p; }\n";
  const ShaderCompileResult r = CompileShader(source, "VS", "vs_2_0");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const CompiledShader& shader = r.effect.shaders[0];
  EXPECT_NE(shader.assembly.find("rep i0"), std::string::npos) << shader.assembly;
  EXPECT_NE(shader.assembly.find("rep i1"), std::string::npos) << shader.assembly;
  EXPECT_EQ(shader.assembly.find("defi"), std::string::npos) << shader.assembly;
  ParameterValues values = DefaultValues(r.effect);
  const float n = 3, m = 300;
  SetParameter(r.effect, values, "n", &n, 1);
  SetParameter(r.effect, values, "m", &m, 1);
  const auto registers = IntegerRegisters(shader, values);
  ASSERT_EQ(registers.size(), 2u);
  EXPECT_EQ(registers[0].first, 0);
  EXPECT_EQ(registers[0].second, (std::array<int, 4>{3, 0, 1, 0}));
  EXPECT_EQ(registers[1].first, 1);
  EXPECT_EQ(registers[1].second, (std::array<int, 4>{255, 0, 1, 0}));  // 300 - 2 + 1, within rep's 255
  // The same count on the interpreter: n = 3 rounds of each loop that n counts.
  const PixelRun run = RunPixel(source, "VS", "vs_2_0", {{"POSITION0", {0, 0, 0, 1}}}, {{"n", {3}}, {"m", {4}}});
  ASSERT_TRUE(run.compiled) << run.errors;
  EXPECT_EQ(run.color, (hlsl::Float4{3, 3, 3, 1}));
}

}  // namespace

namespace {

// A gradient inside a loop whose rounds differ between neighbouring pixels
// is undefined: such a loop unrolls where its rounds are known (also when
// asked to be a loop), and stays a loop with a warning where they are not.
TEST(Codegen, AGradientInALoopOfVaryingRoundsUnrollsWhereItCan) {
  const std::string known =
      "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
      "  float t = 0;\n"
      "  [loop] for (int j = 0; j < 4; j++) { t += ddx(uv.x) + 1; if (t > uv.y) break; }\n"
      "  return t; }\n";
  const std::string unknown =
      "int n; sampler2D s;\n"
      "float4 main(float2 uv : TEXCOORD0) : COLOR {\n"
      "  float4 c = 0;\n"
      "  for (int i = 0; i < n; i++) { c += tex2D(s, uv * i); if (c.x > uv.y) break; }\n"
      "  for (int k = 0; k < n; k++) c += tex2D(s, uv * k);\n"
      "  [loop] for (int m = 0; m < 8; m++) { if (m >= n) break; c += tex2D(s, uv * m); }\n"
      "  return c; }\n";
  for (const char* profile : {"ps_2_a", "ps_3_0"}) {
    const ShaderCompileResult a = CompileShader(known, "main", profile);
    ASSERT_TRUE(a.log.ok) << a.log.listing;
    EXPECT_EQ(a.effect.shaders[0].assembly.find("rep"), std::string::npos) << a.effect.shaders[0].assembly;
    EXPECT_NE(a.log.listing.find("3:10: warning: the loop holds a gradient"), std::string::npos) << a.log.listing;
    EXPECT_NE(a.log.listing.find("from pixel to pixel: it is unrolled"), std::string::npos) << a.log.listing;
    const PixelRun run = RunPixel(known, "main", profile, {{"TEXCOORD0", {0, 2.5f, 0, 0}}}, {});
    ASSERT_TRUE(run.compiled) << run.errors;
    EXPECT_EQ(run.color[0], 3);  // uv.x is the same across the quad: ddx is 0
    // Rounds that come from uniforms stay a loop: only the one a break
    // leaves per pixel is warned about.
    const ShaderCompileResult b = CompileShader(unknown, "main", profile);
    ASSERT_TRUE(b.log.ok) << b.log.listing;
    const std::string& code = b.effect.shaders[0].assembly;
    EXPECT_NE(code.find("rep i0"), std::string::npos) << code;
    EXPECT_NE(code.find("rep i0", code.find("rep i0") + 1), std::string::npos) << code;
    EXPECT_NE(b.log.listing.find("4:3: warning: the loop holds a gradient"), std::string::npos) << b.log.listing;
    EXPECT_NE(b.log.listing.find("it cannot be unrolled"), std::string::npos) << b.log.listing;
    EXPECT_EQ(b.log.listing.find("warning", b.log.listing.find("warning") + 1), std::string::npos) << b.log.listing;
    EXPECT_NE(code.find("rep i1"), std::string::npos) << code;  // the third, left by the uniform
  }
}

}  // namespace
