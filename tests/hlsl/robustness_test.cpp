// Malformed input of every kind gives errors, never a crash or a hang:
// damaged corpus texts, deep nesting, endless loops and macro cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support.h"

using namespace hlsl;

namespace {

// A small deterministic generator, so that a failure can be replayed.
unsigned Next(unsigned& state) {
  // Unsigned arithmetic wraps, which the generator relies on. Bits 16 to 30 are returned, giving 0
  // to 32767, because the low bits of such a generator repeat after very few steps and the callers
  // take small remainders.
  state = state * 1103515245u + 12345u;
  return (state >> 16) & 0x7FFF;
}

TEST(Robustness, DamagedCorpusTexts) {
  // These are 20 characters, counting the escaped quote, backslash and newline once each; the `%
  // 20` that picks one below has to follow any change here.
  const char* const damage = "{}();,<>=+-*/[].#\"\\\n";
  // HLSL_DAMAGE_ROUNDS asks for a longer run (under a sanitizer, say).
  const char* asked = std::getenv("HLSL_DAMAGE_ROUNDS");
  // atoi gives 0 for text that is not a number, so the maximum keeps at least one round.
  const int rounds = asked ? std::max(1, std::atoi(asked)) : 40;
  int compiled = 0, refused = 0;
  for (const char* file : {"phong.fx", "raster.fx", "shadow.fx", "sm3.fx", "noise_texture.fx", "object3d.fx", "blur.fx", "layer.fx"}) {
    const std::string original = ReadTestFile(std::string("corpus/") + file);
    // The state starts afresh for each file, so the damage done to one file does not depend on
    // which files come before it in the list.
    unsigned state = 1234;
    for (int round = 0; round < rounds; ++round) {
      std::string text = original;
      const int edits = 1 + static_cast<int>(Next(state) % 4);
      // An erase can leave the text empty, and `% text.size()` would then divide by zero, so the
      // edits end there.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = Next(state) % text.size();
        // The four edits are: erase 1 to 20 characters, insert a piece of punctuation, copy in up
        // to 30 characters from elsewhere in the text, or overwrite one character with any byte
        // value, NUL included. erase and substr stop at the end of the text by themselves.
        switch (Next(state) % 4) {
          case 0: text.erase(at, 1 + Next(state) % 20); break;
          case 1: text.insert(at, 1, damage[Next(state) % 20]); break;
          case 2: text.insert(at, text.substr(Next(state) % text.size(), 30)); break;
          default: text[at] = static_cast<char>(Next(state) % 256); break;
        }
      }
      const EffectCompileResult r = CompileEffect(text, file);
      if (r.log.ok) {
        ++compiled;
      } else {
        ++refused;
        EXPECT_FALSE(r.log.error_lines.empty());
      }
    }
  }
  // Guards the test itself: damage that never led to an error would leave the check of the error
  // lines unused.
  EXPECT_GT(refused, 0);
  EXPECT_GT(compiled + refused, 0);
}

TEST(Robustness, PathologicalTexts) {
  std::string parens = "float4 PS() : COLOR { return " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; }";
  std::string blocks = "float4 PS() : COLOR { " + std::string(3000, '{') + std::string(3000, '}') + " return 1; }";
  std::string calls;
  // Each function calls the one before it twice, so inlining F30, which the case below uses, would
  // take about 2^30 calls.
  for (int i = 0; i < 100; ++i) calls += "float F" + std::to_string(i + 1) + "(float x) { return F" + std::to_string(i) + "(x) + F" + std::to_string(i) + "(x); }\n";
  calls = "float F0(float x) { return x; }\n" + calls;
  std::string assignments = "float4 PS() : COLOR { float a; ";
  for (int i = 0; i < 20000; ++i) assignments += "a = ";
  assignments += "1; return a; }";
  std::string ternaries = "float4 PS() : COLOR { return ";
  for (int i = 0; i < 20000; ++i) ternaries += "1 ? 1 : ";
  ternaries += "0; }";
  std::string structs = "struct S0 { float x; };\n";
  // Each struct holds two of the one before it, so S39 would hold 2^39 floats from a text of 40
  // lines.
  for (int i = 1; i < 40; ++i) structs += "struct S" + std::to_string(i) + " { S" + std::to_string(i - 1) + " a, b; };\n";
  std::string inline_structs = "struct A { " + std::string("") ;
  for (int i = 0; i < 100; ++i) inline_structs += "struct { ";
  inline_structs += "float x; ";
  for (int i = 0; i < 100; ++i) inline_structs += "} m" + std::to_string(i) + "; ";
  inline_structs += "};";
  // The text of control bytes is given its length, 12, since a plain C string would end at its
  // first NUL. The order matters: the run after the loop takes cases[10], the [loop] shader, so a
  // case added before it shifts that index.
  const std::string cases[] = {
      assignments,
      ternaries,
      structs,
      inline_structs,
      "float a[1000][1000][1000];",
      parens,
      blocks,
      std::string("\0\1\2\377garbage\0", 12),
      "#define A(x) A(x) A(x)\nA(1)",
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { float s = 0; while (true) s += uv.x; return s; }\n"
      "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }",
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { float s = 0; [loop] while (uv.x < 2) s += 1; return s; }\n"
      "technique T { pass P { PixelShader = compile ps_3_0 PS(); } }",
      calls + "float4 PS(float2 uv : TEXCOORD0) : COLOR { return F30(uv.x); }\ntechnique T { pass P { PixelShader = compile ps_3_0 PS(); } }",
      "struct S { S s; };",
      "float a[100000000];",
      "technique T { pass P { PixelShader = compile ps_2_0 Missing(); } }",
      "float4 PS() : COLOR { return 1; } technique T { pass P { PixelShader = compile; } }",
      "sampler s = sampler_state { Texture = <s>; };",
      "float4 PS() : COLOR { int i; i.x.y.z = 1; return i[5]; }",
  };
  for (const std::string& text : cases) {
    const EffectCompileResult r = CompileEffect(text);
    // Only the 5000 nested parentheses have to be refused. The other texts may compile or not, but
    // a refusal has to say why.
    EXPECT_FALSE(r.log.ok && text == parens) << text.substr(0, 80);
    if (!r.log.ok) {
      EXPECT_FALSE(r.log.error_lines.empty()) << text.substr(0, 80);
    }
  }
  // The loop that never ends on the device's terms still runs only 255 rounds.
  const PixelRun run = RunPixel(cases[10], "PS", "ps_3_0", {{"TEXCOORD0", {0, 0, 0, 0}}});
  ASSERT_TRUE(run.compiled) << run.errors;
  // uv.x is 0, so the condition holds in every round and s grows by 1 each time: the value is the
  // number of rounds run.
  EXPECT_EQ(run.color[0], 255);
}

}  // namespace

namespace {

TEST(Robustness, LargeUnrolledShadersStayBounded) {
  // 40 x 40 rounds unroll to a big program; compiling it is quick and the
  // profile's limit refuses it.
  const EffectCompileResult r = CompileEffect(
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { float s = 0;\n"
      "for (int i = 0; i < 40; i++) for (int j = 0; j < 40; j++) s += sin(uv.x * i + j) * uv.y;\n"
      "return s; }\ntechnique T { pass P { PixelShader = compile ps_3_0 PS(); } }\n");
  EXPECT_FALSE(r.log.ok);
  // The message tells which bound acted: here the profile's instruction limit, after the 1600
  // rounds were unrolled; for the million rounds below, the compiler's own size limit.
  EXPECT_NE(r.log.error_lines.find("too many instructions"), std::string::npos) << r.log.error_lines;
  // A million rounds pass the compiler's own bound.
  const EffectCompileResult huge = CompileEffect(
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { float s = 0;\n"
      "[unroll] for (int i = 0; i < 1000; i++) [unroll] for (int j = 0; j < 1000; j++) s += uv.x * j;\n"
      "return s; }\ntechnique T { pass P { PixelShader = compile ps_3_0 PS(); } }\n");
  EXPECT_FALSE(huge.log.ok);
  EXPECT_NE(huge.log.error_lines.find("too large"), std::string::npos) << huge.log.error_lines;
}

}  // namespace

namespace {

TEST(Robustness, ATextureLevelOfAHeavyShaderIsCutAtItsBudget) {
  // Some 7,000 instructions a texel: a 256 x 256 level would run 460
  // million, seven times the budget; the fill stops there.
  const TextureShaderResult r = CompileTextureShader(
      "float4 Testout(float3 p : POSITION) : COLOR { float c = p.x;\n"
      "for (int i = 0; i < 1000; i++) c = sin(c * 1.1 + i) * cos(c + p.y) + frac(c * 3.3);\n"
      "return float4(c, 0, 0, 1); }\n");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  const std::vector<Float4> texels = FillTextureLevel(r.shader, 256, 256);
  ASSERT_EQ(texels.size(), 256u * 256u);
  EXPECT_EQ(texels[0][3], 1) << "the first texels are filled";
  EXPECT_EQ(texels.back()[3], 0) << "the last are left at zero";
  int filled = 0;
  // The shader returns an alpha of 1 and a texel that was not run keeps 0, so alpha marks the
  // filled texels.
  for (const Float4& t : texels) filled += t[3] == 1;
  // At a budget of about a seventh, some 9,400 of the 65,536 texels are filled; the bounds are
  // 6,553 and 13,107.
  EXPECT_GT(filled, 256 * 256 / 10);
  EXPECT_LT(filled, 256 * 256 / 5);
  // Each texel costs its instructions; the cut comes before the first texel
  // that would start beyond the budget.
  EXPECT_EQ(filled, static_cast<int>(kMaxFillSteps / static_cast<long>(r.shader.program->code.size()) + 1));
}

}  // namespace

namespace {

// Work that folds away still counts: each of these small texts would run
// for minutes, and stops at its budget with an error at its place.
TEST(Robustness, WorkIsBoundedEvenWhenItFoldsAway) {
  // A billion rounds that each add 0: the result is a constant, so a limit on the size of the
  // program would not stop this.
  const std::string unroll =
      "float4 main() : COLOR {\n float s = 0;\n"
      " [unroll] for (int i = 0; i < 1000; i++) [unroll] for (int j = 0; j < 1000; j++) [unroll] for (int k = 0; k < 1000; k++) s += 0;\n"
      " return s; }\n";
  std::string calls = "float F0(float x) { return x; }\n";
  for (int i = 1; i <= 30; ++i)
    calls += "float F" + std::to_string(i) + "(float x) { return F" + std::to_string(i - 1) + "(x) + F" + std::to_string(i - 1) + "(x); }\n";
  calls += "float4 main(float4 p : TEXCOORD0) : COLOR { return F30(p.x); }\n";
  std::string macros;
  // M_0 leads to 2^20 uses of M_20, each of which just gives back its argument. The final text
  // would be only the 299 tokens of that argument (150 ones, 149 plus signs), so the tokens
  // handled on the way have to be counted, not those that remain.
  for (int i = 0; i < 20; ++i)
    macros += "#define M_" + std::to_string(i) + "(x) M_" + std::to_string(i + 1) + "(M_" + std::to_string(i + 1) + "(x))\n";
  macros += "#define M_20(x) x\nfloat4 main() : COLOR { return M_0(";
  for (int i = 0; i < 150; ++i) macros += i ? " + 1" : "1";
  macros += "); }\n";
  // Only 250 rounds, far below the limit on rounds, but with 20,000 statements each they make
  // 5,000,000 steps, above 4,194,304.
  std::string statements = "float4 main() : COLOR { float s = 0; [unroll] for (int i = 0; i < 250; i++) {";
  for (int i = 0; i < 20000; ++i) statements += " s += 0;";
  statements += " } return s; }\n";
  // The texts are held by reference, so the strings above have to outlive this array. The places
  // in the messages are where the budget ran out: 3:122 is the innermost loop's body, 2:28 the
  // first call of F0 inside F1, and 22:32 the use of M_0.
  const struct {
    const std::string& text;
    const char* error;
  } cases[] = {
      {unroll, "3:122: the effect needs more than 262144 unrolled loop rounds and inlined calls"},
      {calls, "2:28: the effect needs more than 262144 unrolled loop rounds and inlined calls"},
      {macros, "22:32: macro expansion needs more than 2097152 tokens"},
      {statements, "the effect needs more than 4194304 steps to compile"},
  };
  for (const auto& c : cases) {
    const ShaderCompileResult r = CompileShader(c.text, "main", "ps_3_0");
    EXPECT_FALSE(r.log.ok);
    EXPECT_NE(r.log.error_lines.find(c.error), std::string::npos) << r.log.error_lines.substr(0, 300);
  }
  // The budget is the effect's: shaders that each fit may not together
  // exceed it.
  std::string effect = "float4 PS(uniform int n) : COLOR { float s = 0; [unroll] for (int i = 0; i < 1000; i++) [unroll] for (int j = 0; j < 100; j++) s += 0; return s + n; }\n";
  // Each technique compiles PS with another argument and needs 1000 x 100 inner rounds. Two of
  // them stay below 262,144; the third goes beyond it.
  for (int t = 0; t < 4; ++t)
    effect += "technique T" + std::to_string(t) + " { pass P { PixelShader = compile ps_3_0 PS(" + std::to_string(t) + "); } }\n";
  const EffectCompileResult all = CompileEffect(effect);
  EXPECT_FALSE(all.log.ok);
  EXPECT_NE(all.log.error_lines.find("the effect needs more than 262144 unrolled loop rounds"), std::string::npos) << all.log.error_lines;
}

}  // namespace
