// What the compiler refuses, as a table: each source and the first error
// it gives, at its line and column, in the "line:column: message" form of
// the player's error box.
#include <gtest/gtest.h>

#include "hlsl/compiler.h"

namespace {

// The source is a whole effect, compiled with nothing put before it, so the positions can be
// counted in the string itself.
struct Case {
  const char* source;
  // Stopping early leaves out what may vary: the case with 80 rounds of sin ends at "the shader
  // needs", before the number of instructions.
  const char* expected;  // the start of the first error line
};

// The refusals come from different stages, from reading characters and syntax through names and
// types to the limits of a profile. A row must fail with its own message first, so a new check
// that runs earlier can change the result of an old row.
TEST(Errors, TableOfRefusals) {
  // Lines and columns count from 1: in the first row the closing brace is the 32nd character. Many
  // rows have no technique, so a function is checked even if no pass compiles it. Errors that
  // depend on the profile need a technique, and some are placed at the 'compile' expression (2:38)
  // and others at the code concerned, such as 2:51 for tex2Dlod. The loop up to n fails because n
  // is a parameter, whose value is not known when unrolling.
  const Case cases[] = {
      {"float4 PS() : COLOR { return 1 }", "1:32: ';' expected before '}'"},
      {"float4 PS() : COLOR { return x; }", "1:30: unknown name 'x'"},
      {"float4 PS() : COLOR { float3x3 m = 1; return m; }", "1:46: return value: cannot convert float3x3 to float4"},
      {"float4 PS() : COLOR { return dot(1); }", "1:30: dot takes 2 arguments, 1 given"},
      {"float k;\nfloat4 PS() : COLOR { k = 1; return k; }", "2:23: assignment: 'k' is a uniform parameter and cannot be changed"},
      {"#include \"common.fxh\"\n", "1:2: #include is not supported"},
      {"float4 PS() : COLOR { return undefined_function(1); }", "1:30: unknown function 'undefined_function'"},
      {"float F(float x) { return F(x); }", "1:7: 'F' calls itself"},
      {"float4 PS() : COLOR { break; return 1; }", "1:23: break outside a loop"},
      {"float4 PS() : COLOR { return tex2D(1, 2); }", "1:30: tex2D: the first argument must be a sampler"},
      {"float4 PS() : COLOR { float2 v = 1; return v.xyz; }", "1:46: 'xyz' is no member or swizzle of float2"},
      {"float4 PS() : COLOR { int i = 1; return i << 1.5; }", "1:43: bitwise operators need integers"},
      {"float4 PS() : COLOR { return 1; }\ntechnique T { pass P { PixelShader = asm { ps_2_0 mov oC0, c0 }; } }",
       "2:38: asm shader blocks are not supported"},
      {"float4 PS() : COLOR { return 1; }\ntechnique T { pass P { PixelShader = compile ps_9_9 PS(); } }",
       "2:38: unknown shader profile 'ps_9_9'"},
      {"float4 PS() : COLOR { return 1; }\ntechnique T { pass P { VertexShader = compile ps_2_0 PS(); } }",
       "2:39: profile ps_2_0 does not make a vertex shader"},
      {"sampler2D s;\nfloat4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2Dlod(s, float4(uv, 0, 0)); }\n"
       "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
       "2:51: tex2Dlod needs ps_3_0, not ps_2_0"},
      {"int n;\nfloat4 PS() : COLOR { float s = 0; for (int i = 0; i < n; i++) s += i; return s; }\n"
       "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
       "2:36: the loop cannot be unrolled: it does not end within 1024 rounds"},
      {"float4 PS(float2 uv) : COLOR { return 1; }\ntechnique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
       "1:18: a shader input needs a semantic"},
      {"float4 VS(float4 p : POSITION) : POSITION { discard; return p; }\ntechnique T { pass P { VertexShader = compile vs_2_0 VS(); } }",
       "1:45: discard and clip are only available in pixel shaders"},
      {"float4 PS(float2 uv : TEXCOORD0) : COLOR { float s = 0; for (int i = 0; i < 80; i++) s += sin(uv.x * i); return s; }\n"
       "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
       "2:38: too many arithmetic instructions: the shader needs"},
      {"float4 VS(float4 p : POSITION) : COLOR0 { return p; }\ntechnique T { pass P { VertexShader = compile vs_1_1 VS(); } }",
       "2:39: a vertex shader must write POSITION"},
      {"float4 PS(float4 p : NORMAL) : COLOR { return p; }\ntechnique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
       "1:18: semantic NORMAL0 is no ps_2_0 input"},
      {"float4 PS(float2 p : VPOS) : COLOR { return p.x; }\ntechnique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
       "1:18: VPOS needs ps_3_0, not ps_2_0"},
      {"sampler s;\nfloat4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2Dgrad(s, uv, uv, uv); }\n"
       "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
       "2:51: gradient sampling needs ps_2_a or ps_3_0, not ps_2_0"},
      {"float4 PS(uniform float k) : COLOR { return k; }\ntechnique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
       "2:53: 'PS' has no form with 0 uniform parameters"},
      {"float a < float UIMin = b; >;", "1:25: unknown name 'b'"},
      {"float4 PS() : COLOR { return 1; }\ntechnique T { pass P { ZEnable = Sometimes; } }", "2:24: unknown value 'Sometimes' for state 'ZENABLE'"},
      {"texture t; sampler2D s = sampler_state { Texture = <t>; MinFilter = Cubic; };", "1:57: unknown value 'Cubic' for state 'MINFILTER'"},
      {"float4 PS() : COLOR { /* unterminated", "1:23: unterminated comment"},
      {"float4 PS() : COLOR { return 1.5e; }", "1:30: malformed number '1.5e'"},
      {"technique10 T { }", "1:1: 'technique10' is not a Direct3D 9 effect construct"},
  };
  for (const Case& c : cases) {
    const hlsl::EffectCompileResult r = hlsl::CompileEffect(c.source);
    EXPECT_FALSE(r.log.ok) << c.source;
    // Compares only as many characters as the row gives. A shorter or empty log yields a shorter
    // string and fails.
    EXPECT_EQ(r.log.error_lines.substr(0, std::string(c.expected).size()), c.expected) << c.source << "\n" << r.log.listing;
  }
}

// One mistake must not hide the next: names are checked in each function, and the parser recovers
// after a syntax error.
TEST(Errors, SeveralAreReportedWithCarets) {
  const hlsl::EffectCompileResult r = hlsl::CompileEffect(
      "float4 A() : COLOR { return x; }\n"
      "float4 B() : COLOR { return y; }\n"
      "float4 C() : COLOR { return A() + z; }\n",
      "three.fx");
  ASSERT_FALSE(r.log.ok);
  // Here the whole text is compared, so no extra error may appear. C calls A, which has failed
  // already, and that must add nothing beyond C's own unknown name.
  EXPECT_EQ(r.log.error_lines, "1:29: unknown name 'x'\n2:29: unknown name 'y'\n3:35: unknown name 'z'\n") << r.log.error_lines;
  // The listing carries the file name given to CompileEffect, then the source line, then a caret
  // under the column: 28 spaces put it below column 29.
  EXPECT_NE(r.log.listing.find("three.fx:1:29: error: unknown name 'x'\n"
                               "float4 A() : COLOR { return x; }\n"
                               "                            ^\n"),
            std::string::npos)
      << r.log.listing;
  // Syntax errors are collected too: the parser starts again at the next statement.
  const hlsl::EffectCompileResult syntax = hlsl::CompileEffect("float4 A() : COLOR { float a = ; return 1 }\nfloat4 B( : COLOR { }\n");
  EXPECT_EQ(syntax.log.error_lines,
            "1:32: an expression expected before ';'\n1:43: ';' expected before '}'\n2:11: a parameter type expected before ':'\n")
      << syntax.log.error_lines;
}

// Both limits depend on how values flow through the shader, not on its length, so the sources are
// built to force that flow.
TEST(Errors, ProfileLimitsAreNamed) {
  // Thirteen samples alive at once: more than ps_2_0's twelve temps.
  std::string body = "sampler2D s;\nfloat4 PS(float2 uv : TEXCOORD0) : COLOR {\n";
  // Each sample has its own scale, uv * 1 to uv * 13, so no two are equal and none can be shared.
  for (int i = 0; i < 13; ++i) body += "float4 t" + std::to_string(i) + " = tex2D(s, uv * " + std::to_string(i + 1) + ");\n";
  body += "float4 sum = 0, product = 1;\n";
  // The sum needs all thirteen samples and is complete only after this loop.
  for (int i = 0; i < 13; ++i) body += "sum += t" + std::to_string(i) + ";\n";
  // Each sample is used a second time, together with the finished sum, so none can be dropped once
  // it has been added. That is what keeps all thirteen alive at the same moment.
  for (int i = 12; i >= 0; --i) body += "product *= t" + std::to_string(i) + " + sum;\n";
  body += "return product; }\ntechnique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
  const hlsl::EffectCompileResult r = hlsl::CompileEffect(body);
  // The number needed is left out of both searches, since it depends on how registers are
  // assigned. Only the limit of 12 is fixed by the profile.
  EXPECT_NE(r.log.error_lines.find("too many temporary registers: the shader needs"), std::string::npos) << r.log.error_lines;
  EXPECT_NE(r.log.error_lines.find("ps_2_0 has 12"), std::string::npos) << r.log.error_lines;
  // Five dependent reads where ps_2_0 allows four.
  const hlsl::EffectCompileResult deep = hlsl::CompileEffect(
      "sampler2D s;\nfloat4 PS(float2 uv : TEXCOORD0) : COLOR { float4 c = tex2D(s, uv);\n"
      "c = tex2D(s, c.xy); c = tex2D(s, c.xy); c = tex2D(s, c.xy); c = tex2D(s, c.xy); return c; }\n"
      "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n");
  // The first read uses uv and is level 1. The four that follow each take their coordinates from
  // the one before, which makes 5.
  EXPECT_NE(deep.log.error_lines.find("texture reads depend on each other 5 levels deep; ps_2_0 allows 4"), std::string::npos)
      << deep.log.error_lines;
}

}  // namespace
