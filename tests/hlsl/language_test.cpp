// The language, as a table of small pixel shaders and what the interpreter
// computes with them for the inputs a = (0.5, -1.5, 2, 4) and
// b = (3, 0.25, -2, 1). Every case compiles for ps_3_0 and, unless it
// needs shader model 3, for ps_2_0 as well.
#include <gtest/gtest.h>

#include <cmath>

#include "support.h"

using hlsl::Float4;

namespace {

// The numbers are exact in binary and mix signs, whole values and fractions. The expected values
// below are worked out from them, and the Intrinsics test repeats a.x and b.x as its own x and y,
// so a change here has to be carried to both places.
const std::map<std::string, Float4> kInputs = {{"TEXCOORD0", {0.5f, -1.5f, 2, 4}}, {"TEXCOORD1", {3, 0.25f, -2, 1}}};

// One program and its answer. The two strings are pasted into a full shader by Shader(), so a body
// may name a and b and has to return by itself. Rows leave out the last fields to keep their
// defaults, so a new field belongs at the end.
struct Case {
  const char* globals;
  const char* body;
  Float4 expected;
  bool sm3_only = false;
  // An absolute bound for each component, not a relative one, so a case with large results may
  // need its own.
  float tolerance = 1e-4f;
};

// Globals go ahead of PS, so functions, structs and typedefs declared there are known to the body.
// A body that returns a scalar still fits the float4 result, since HLSL repeats the scalar:
// "return 1;" gives (1, 1, 1, 1).
std::string Shader(const Case& c) {
  return std::string(c.globals) + "\nfloat4 PS(float4 a : TEXCOORD0, float4 b : TEXCOORD1) : COLOR\n{\n" + c.body + "\n}\n";
}

// A failed ASSERT returns from this function only, so one case that doesn't compile is reported
// with its source and the table goes on with the next.
void Check(const Case& c, const char* profile) {
  const PixelRun run = RunPixel(Shader(c), "PS", profile, kInputs);
  ASSERT_TRUE(run.compiled) << profile << "\n" << Shader(c) << run.errors;
  // All four components are compared, so a scalar result is also checked for being repeated into
  // each of them.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(run.color[i], c.expected[i], c.tolerance) << profile << " component " << i << "\n" << c.body;
}

// The first row by hand: a.wzyx is (4, 2, -1.5, 0.5), doubled (8, 4, -3, 1), plus b.x = 3 gives
// (11, 7, 0, 4). A vector on the left of mul is a row: (0.5, -1.5) times {1, 2, 3, 4} is (0.5 -
// 4.5, 1 - 6) = (-4, -5). In the nested loops i = 1 is skipped and j stops at 2, so s = 0 + 1 + 20
// + 21 + 30 + 31 = 103. The do loop that ends on a.w is marked sm3_only, while its twin with a
// fixed count runs in both profiles.
const Case kCases[] = {
    // Expressions, swizzles, write masks, conversions.
    {"", "return a.wzyx * 2 + b.x;", {11, 7, 0, 4}},
    {"", "float4 r = 0; r.yw = a.xy; r.x += 1; return r;", {1, 0.5f, 0, -1.5f}},
    {"", "float3 v = a; return float4(v, b.x);", {0.5f, -1.5f, 2, 3}},
    {"", "int i = 7; int j = 2; return float4(i / j, i % j, -7 / 2, 7.5 % 2);", {3, 1, -3, 1.5f}},
    {"", "return float4((int)-1.5, (int)a.w / 3, (bool)0.5, (float)(a.x > 0));", {-1, 1, 1, 1}},
    {"", "return a > b ? a : b;", {3, 0.25f, 2, 4}},
    {"", "return a.x < 1 && b.y < 1 ? 1 : 0;", {1, 1, 1, 1}},
    {"", "float x = a.x; x *= 4; x -= 1; x /= 2; return x;", {0.5f, 0.5f, 0.5f, 0.5f}},
    {"", "return float4(-a.xy, !a.x, !0);", {-0.5f, 1.5f, 0, 1}},
    // Matrices: construction, access, products, transpose.
    {"", "float2x2 m = {1, 2, 3, 4}; return float4(mul(a.xy, m), mul(m, a.xy));", {-4, -5, -2.5f, -4.5f}},
    {"", "float2x2 m = {1, 2, 3, 4}; float2x2 t = transpose(m); return float4(t[0], t._12, m._m10);", {1, 3, 3, 3}},
    {"float4x4 M = {1,0,0,0, 0,2,0,0, 0,0,3,0, 10,20,30,1};", "return mul(float4(a.xyz, 1), M);", {10.5f, 17, 36, 1}},
    {"row_major float4x4 R = {1,0,0,0, 0,2,0,0, 0,0,3,0, 10,20,30,1};", "return mul(float4(a.xyz, 1), R);", {10.5f, 17, 36, 1}},
    {"", "float3x3 m = {2,0,0, 0,3,0, 1,0,4}; return determinant(m);", {24, 24, 24, 24}},
    {"", "float2x2 m = {1, 2, 3, 4}; m[1] = a.xy; m[0][1] = 9; return float4(m[0], m[1]);", {1, 9, 0.5f, -1.5f}},
    // Branches, loops, early return.
    {"", "float r = 0; if (a.x > 0) { if (b.y < 0.1) r = 1; else r = 2; } else r = 3; return r;", {2, 2, 2, 2}},
    {"", "float s = 0; for (int i = 0; i < 6; i++) { if (s > a.w) break; s += b.x; } return s;", {6, 6, 6, 6}},
    {"", "float s = 0; for (int i = 0; i < 5; i++) { if (i == 2) continue; s += i; } return s;", {8, 8, 8, 8}},
    {"", "float s = 0; int i = 0; while (i < 4) { s += a[i]; i++; } return s;", {5, 5, 5, 5}},
    {"", "float s = 1; do { s *= 2; } while (s < a.w * 3); return s;", {16, 16, 16, 16}, true},
    {"", "float s = 1; int i = 0; do { s *= 2; i++; } while (i < 3); return s;", {8, 8, 8, 8}},
    {"", "int i; for (i = 0; i < 4; i++) if (a[i] > 1) break; return i;", {2, 2, 2, 2}},
    {"", "if (a.x > 0) return 1; return 2;", {1, 1, 1, 1}},
    {"", "for (int i = 0; i < 4; i++) if (a[i] > 1) return i; return -1;", {2, 2, 2, 2}},
    // Functions: overloads, out and inout parameters, defaults, recursion-free nesting.
    {"float F(float x) { return 1; } float F(float2 x) { return 2; }", "return F(a.x) + F(a.xy) * 10;", {21, 21, 21, 21}},
    {"void Split(float x, out float whole, inout float acc) { whole = floor(x); acc += x - whole; }",
     "float w; float acc = 10; Split(a.w + 0.25, w, acc); return float4(w, acc, 0, 0);", {4, 10.25f, 0, 0}},
    {"float Scale(float x, float k = 3) { return x * k; }", "return float4(Scale(a.x), Scale(a.x, 2), 0, 0);", {1.5f, 1, 0, 0}},
    {"float Inner(float x) { return x * 2; } float Outer(float x) { return Inner(x) + Inner(x + 1); }", "return Outer(a.x);", {4, 4, 4, 4}},
    // Arrays and structs, with run-time indices.
    {"static const float t[4] = {10, 20, 30, 40};", "int k = (int)b.x; return float4(t[k], t[k - 1], t[0], 0);", {40, 30, 10, 0}},
    {"", "float v[3] = {1, 2, 3}; int k = (int)a.z; v[k] = 7; v[k - 2] += 1; return float4(v[0], v[1], v[2], 0);", {2, 2, 7, 0}},
    {"struct S { float2 p; float w; };", "S s; s.p = a.xy; s.w = b.x; S t = s; t.p.y = 5; return float4(s.p, t.p.y, t.w);", {0.5f, -1.5f, 5, 3}},
    {"struct S { float4 c; };", "S s = (S)0; s.c.x = 1; return s.c;", {1, 0, 0, 0}},
    {"typedef float3 Color;", "Color c = a.xyz; return float4(c, 1);", {0.5f, -1.5f, 2, 1}},
    {"static float g_count = 2;", "g_count += a.w; return g_count;", {6, 6, 6, 6}},
    // Shader model 3: real loops with run-time ends.
    {"int n = 5;", "float s = 0; [loop] for (int i = 0; i < n; i++) s += i; return s;", {10, 10, 10, 10}, true},
    {"int n = 100;", "float s = 0; for (int i = 0; i < n; i++) { s += b.x; if (s > 10) break; } return s;", {12, 12, 12, 12}, true},
    {"int n = 7;", "float s = 0; int i = 0; [loop] while (i < n) { i++; if (i == 3) continue; s += i; } return s;", {25, 25, 25, 25}, true},
    {"int n = 4; int m = 3;",
     "float s = 0; [loop] for (int i = 0; i < n; i++) { if (i == 1) continue; [loop] for (int j = 0; j < m; j++) { if (j == 2) break; s += i * 10 + j; } }\n"
     "float t = 0; int k = 0; [loop] while (true) { k++; if (k > 5) break; if (k % 2 == 0) continue; t += k; }\n"
     "return float4(s, t, k, 0);",
     {103, 9, 6, 0}, true},
    {"int n = 4; float Find(float4 v) { [loop] for (int i = 0; i < n; i++) if (v[i] > 1) return i * 10; return -1; }",
     "return float4(Find(a), Find(b), Find(-a), Find(a * 0));", {20, 0, 10, -1}, true},
    {"int n = 4; float Find2() { [loop] for (int i = 0; i < n; i++) [loop] for (int j = 0; j < n; j++) if (i * j == 6) return i * 10 + j; return -1; }",
     "float s = 0; if (a.x > 0) { [loop] for (int i = 0; i < n; i++) s += 1; } else s = 100;\n"
     "float u = 0; if (a.x < 0) { [loop] for (int i = 0; i < n; i++) u += 1; } else u = 50;\n"
     "return float4(Find2(), s, u, 0);",
     {23, 4, 50, 0}, true},
};

TEST(Language, TableOfPrograms) {
  for (const Case& c : kCases) {
    Check(c, "ps_3_0");
    // ps_2_0 has no loop instructions, so a loop can only compile for it if its number of passes
    // can be settled at compile time. A new case whose loop ends on a uniform or an input needs
    // sm3_only.
    if (!c.sm3_only) Check(c, "ps_2_0");
  }
}

// Intrinsics: the interpreter's value against the C library's.
struct IntrinsicCase {
  const char* expression;  // of x = a.x = 0.5, y = b.x = 3
  // Worked out in double, mostly by the C library, so the tolerance has to cover the float
  // rounding of the shader as well.
  double expected;
  // Tight, 1e-6, where the operation should be nearly exact, such as abs or floor, and looser for
  // functions that may be computed by approximation, up to 1e-3 for pow.
  float tolerance;
};

// Several rows test two or three calls at once by weighting them with 10 and 100, so that a wrong
// term shows in its own digit: sign(-3) + sign(0.5) * 10 + sign(0) * 100 is -1 + 10 + 0 = 9.
TEST(Language, Intrinsics) {
  const double x = 0.5, y = 3;
  // Rows with w rely on the call at the left storing w before the right side reads it: modf(3.5,
  // w) + w * 10 is 0.5 + 30, and frexp(3, w) gives 0.75 and the exponent 2, so 0.75 + 20. fmod
  // keeps the sign of its first argument, hence -1.5 for -3.5 and 2.
  const IntrinsicCase cases[] = {
      {"abs(-x)", 0.5, 1e-6f}, {"acos(x)", std::acos(x), 2e-4f}, {"asin(x)", std::asin(x), 2e-4f},
      {"atan(y)", std::atan(y), 2e-4f}, {"atan2(-x, -y)", std::atan2(-x, -y), 2e-4f}, {"ceil(-y - x)", -3, 1e-6f},
      {"clamp(y, 0, 1)", 1, 1e-6f}, {"cos(y)", std::cos(y), 1e-5f}, {"cosh(x)", std::cosh(x), 1e-4f},
      {"degrees(x)", x * 180 / 3.14159265358979, 1e-3f}, {"distance(float2(x, 0), float2(0, y))", std::hypot(x, y), 1e-5f},
      {"dot(float3(x, y, 1), float3(2, 2, 2))", 9, 1e-5f}, {"exp(x)", std::exp(x), 1e-4f}, {"exp2(y)", 8, 1e-4f},
      {"floor(-x)", -1, 1e-6f}, {"fmod(-y - x, 2)", std::fmod(-3.5, 2.0), 1e-5f}, {"frac(y + x)", 0.5, 1e-6f},
      {"isnan(x) + isinf(x) * 2 + isfinite(x) * 4", 4, 1e-6f}, {"ldexp(x, 3)", 4, 1e-5f}, {"length(float3(y, 4, 0))", 5, 1e-4f},
      {"lerp(x, y, 0.25)", 1.125, 1e-6f}, {"log(y)", std::log(y), 1e-4f}, {"log2(8)", 3, 1e-5f}, {"log10(100 * y)", std::log10(300.0), 1e-4f},
      {"max(x, y) + min(x, y) * 10", 8, 1e-5f}, {"pow(y, 2.5)", std::pow(3.0, 2.5), 1e-3f}, {"radians(180)", 3.14159265, 1e-5f},
      {"round(y - x + 0.25)", 3, 1e-6f}, {"rsqrt(4)", 0.5, 1e-6f}, {"saturate(y) + saturate(-x)", 1, 1e-6f},
      {"sign(-y) + sign(x) * 10 + sign(0) * 100", 9, 1e-6f}, {"sin(y)", std::sin(y), 1e-5f}, {"sinh(x)", std::sinh(x), 1e-4f},
      {"smoothstep(0, 1, x)", 0.5, 1e-6f}, {"sqrt(y)", std::sqrt(y), 1e-5f}, {"step(x, y) + step(y, x) * 10", 1, 1e-6f},
      {"tan(x)", std::tan(x), 1e-4f}, {"tanh(x)", std::tanh(x), 1e-4f}, {"trunc(-y - x)", -3, 1e-6f},
      {"all(float3(x, y, 1)) + any(float2(0, 0)) * 10", 1, 1e-6f}, {"cross(float3(1, 0, 0), float3(0, 1, 0)).z", 1, 1e-6f},
      {"normalize(float2(y, 4)).x", 0.6, 1e-5f}, {"reflect(float2(1, -1), float2(0, 1)).y", 1, 1e-5f},
      {"refract(float2(0, -1), float2(0, 1), 0.5).y", -1, 1e-5f}, {"faceforward(float2(0, 1), float2(0, 1), float2(0, 1)).y", -1, 1e-6f},
      {"lit(x, 0.5, 2).y + lit(x, 0.5, 2).z * 10", 0.5 + 2.5, 1e-4f}, {"modf(y + x, w) + w * 10", 30.5, 1e-5f},
      {"frexp(y, w) + w * 10", 0.75 + 20, 1e-5f}, {"(sincos(y, w, v), w + v * 10)", std::sin(3.0) + std::cos(3.0) * 10, 1e-4f},
  };
  for (const IntrinsicCase& c : cases) {
    // w and v are the targets for intrinsics with out parameters; other rows leave them unused.
    std::string body = "float x = a.x; float y = b.x; float w, v; ";
    const std::string e = c.expression;
    // sincos returns nothing, so it can't stand inside a return expression. Its row is found by
    // how it begins and is run as a statement followed by the return; the text in the table serves
    // only as its label.
    if (e.rfind("(sincos", 0) == 0) body += "sincos(y, w, v); return w + v * 10;";
    else body += "return " + e + ";";
    // The Case keeps a bare pointer into body, so body must stay alive and unchanged until both
    // runs are done. The expected value is left empty because the comparison below uses c.expected
    // instead.
    const Case program{"", body.c_str(), {}};
    const PixelRun run = RunPixel(Shader(program), "PS", "ps_3_0", kInputs);
    ASSERT_TRUE(run.compiled) << c.expression << "\n" << run.errors;
    EXPECT_NEAR(run.color[0], c.expected, c.tolerance) << c.expression;
    // For ps_2_0 only compiling is checked; the values are compared for ps_3_0 alone.
    const PixelRun run2 = RunPixel(Shader(program), "PS", "ps_2_0", kInputs);
    EXPECT_TRUE(run2.compiled) << c.expression << "\n" << run2.errors;
  }
}

// Samples come from a texture that is its own coordinates.
class CoordinateTexture : public hlsl::TextureSource {
 public:
  // Hands back what the shader asked for, so a test can read the coordinates, the form, the level
  // and the sampler number out of the color. The gradients are ignored.
  Float4 Sample(int sampler, hlsl::TexForm form, const Float4& coord, float lod, const Float4&, const Float4&) override {
    // The form counts in tens, so a lod from 0 up to 10 can be told apart from it in the sum.
    return {coord[0], coord[1], lod + static_cast<float>(form) * 10, static_cast<float>(sampler)};
  }
};

// The projected read must arrive already divided by w: (2, 4) / 2 = (1, 2). The biased read must
// pass its w, 3, as the lod, and its form is seen in the tens. The values are small whole numbers,
// so they are compared exactly.
TEST(Language, TextureForms) {
  const char* source =
      "sampler2D s0; sampler2D s1;\n"
      "float4 PS(float4 a : TEXCOORD0) : COLOR {\n"
      "  float4 p = tex2Dproj(s1, float4(2, 4, 0, 2));\n"
      "  float4 b = tex2Dbias(s0, float4(a.xy, 0, 3));\n"
      "  return float4(p.xy, b.z, p.w);\n"
      "}\n";
  CoordinateTexture texture;
  const PixelRun run = RunPixel(source, "PS", "ps_2_0", kInputs, {}, &texture);
  ASSERT_TRUE(run.compiled) << run.errors;
  // The sampler number is the shader's own (s1 is read first here).
  EXPECT_EQ(run.color, (Float4{1, 2, 3 + 10 * static_cast<float>(hlsl::TexForm::kBias), 0}));
}

// With a = (0.5, -1.5, 2, 4), PS discards on a.x > 0 and Clip on the negative a.y. Keep has both
// statements too, but neither condition holds, which shows that a kill depends on its condition
// and not on being present in the code.
TEST(Language, DiscardAndClip) {
  const char* source =
      "float4 PS(float4 a : TEXCOORD0) : COLOR { if (a.x > 0) discard; return 1; }\n"
      "float4 Clip(float4 a : TEXCOORD0) : COLOR { clip(a.y); return 1; }\n"
      "float4 Keep(float4 a : TEXCOORD0) : COLOR { clip(a.x); if (a.y > 0) discard; return 1; }\n";
  EXPECT_TRUE(RunPixel(source, "PS", "ps_2_0", kInputs).killed);
  EXPECT_TRUE(RunPixel(source, "Clip", "ps_2_0", kInputs).killed);
  EXPECT_FALSE(RunPixel(source, "Keep", "ps_2_0", kInputs).killed);
}

TEST(Language, DerivativesAcrossAQuad) {
  const hlsl::ShaderCompileResult r =
      hlsl::CompileShader("float4 PS(float2 p : VPOS) : COLOR { return float4(ddx(p.x * p.x), ddy(p.y * 3), 0, 1); }", "PS", "ps_3_0");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  // A reference into r, which has to outlive the run below.
  const hlsl::IrProgram& ir = *r.effect.shaders[0].program;
  // The four lanes are one 2x2 quad, with x changing first: top left, top right, bottom left,
  // bottom right. Derivatives are differences between these lanes, so the order matters.
  std::vector<Float4> inputs = {{4, 6, 0, 0}, {5, 6, 0, 0}, {4, 7, 0, 0}, {5, 7, 0, 0}};
  const hlsl::ShaderRunResult run = hlsl::RunShader(ir, {}, inputs, 4);
  // A difference between neighbours, 25 - 16 = 9, not the exact slope 2x = 8 at x = 4.
  EXPECT_FLOAT_EQ(run.outputs[0][0], 25 - 16);  // lane 0: right minus left
  // p.y * 3 is 21 in the lower row and 18 in the upper.
  EXPECT_FLOAT_EQ(run.outputs[3][1], 3);        // lane 3: bottom minus top
}

// The point (0.25, 0.5, 0.125) times 8 is (2, 4, 1), whole in each coordinate and so on the
// lattice, where the noise must vanish.
TEST(Language, TextureShaderNoise) {
  const hlsl::TextureShaderResult r = hlsl::CompileTextureShader(
      "float4 Testout(float3 p : POSITION, float3 size : PSIZE) : COLOR { float n = noise(p * 8); return float4(n, n * 0.5 + 0.5, size.x, 1); }");
  ASSERT_TRUE(r.log.ok) << r.log.listing;
  // Gradient noise is 0 on the lattice and within -1..1 elsewhere.
  EXPECT_NEAR(hlsl::EvaluateTextureShader(r.shader, 0.25f, 0.5f, 0.125f, {0.5f, 0, 0, 0})[0], 0, 1e-6f);
  const std::vector<Float4> texels = hlsl::FillTextureLevel(r.shader, 16, 16);
  ASSERT_EQ(texels.size(), 256u);
  // Each starts at the far end of the range, so the texels pull them apart.
  float lo = 1, hi = -1;
  for (const Float4& t : texels) {
    lo = std::min(lo, t[0]);
    hi = std::max(hi, t[0]);
    // The size passed to the shader is that of one texel, 1/16 in a level 16 wide.
    EXPECT_FLOAT_EQ(t[2], 1.0f / 16);
  }
  // Without these two bounds a noise that is 0 everywhere would pass the range checks that follow.
  EXPECT_LT(lo, -0.05f);
  EXPECT_GT(hi, 0.05f);
  EXPECT_GE(lo, -1);
  EXPECT_LE(hi, 1);
}

}  // namespace
