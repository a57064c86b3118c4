// Texture shaders that try every operation a texture shader can hold on
// values at their edges, and the comparison of a level filled in batches
// with the interpreter's texel-by-texel values: the native tests and the
// player's build (engine-scenes.exe) both check that they agree.
//
// A NaN is any NaN: which of two NaN operands an addition passes on, and
// so the sign of the NaN, is the processor's choice (and the compiler's,
// which may swap them); no other value depends on it, and a texel of a
// fixed-point format reads every NaN as 0.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "hlsl/compiler.h"

// q spans -20..20 with exact zeros at the centre column of a level of odd
// width, h reaches 1e30, t lies below 1e-30; the expressions compile to
// every operation of the intermediate form a texture shader can hold, with
// negated, absolute and swizzled operands, saturation and literals.
inline std::vector<std::string> TextureShaderCases() {
  const char* const expressions[] = {
      "q.x + q.y",        "q.x * q.y - q.z",      "min(q.x, q.y)",      "max(-q.x, q.z)",     "frac(q.x)",
      "1 / q.x",          "rsqrt(q.x)",           "exp2(q.y)",          "log2(q.x)",          "sin(h)",
      "cos(q.y)",         "step(q.x, q.y)",       "q.x < q.y ? q.z : -q.z", "saturate(q.x)",  "abs(q.x) - q.y",
      "dot(q, q.yzx)",    "dot(float4(q, 1), q.zxyy)", "noise(q)",      "noise(q.xy)",        "noise(q.x)",
      "lerp(q.x, q.y, p.z)", "pow(abs(q.x), 0.6)", "sqrt(q.y)",         "fmod(h, q.y)",       "q.x * t",
      "h * h",            "floor(q.y) + ceil(q.z)", "sign(q.x)",        "length(q)",          "normalize(q).y",
      "smoothstep(-1, 1, q.x)", "atan2(q.x, q.y)", "s.x * 17 + q.y",     "clamp(q.x, -2, 2) / q.y",
  };
  std::vector<std::string> sources;
  for (const char* expression : expressions)
    sources.push_back(std::string("float4 Testout(float3 p : POSITION, float3 s : PSIZE) : COLOR {\n"
                                  "  float3 q = (p - 0.5) * 40; float h = q.y * 5e28; float t = q.z * 1e-32;\n"
                                  "  float v = ") +
                      expression + ";\n  return float4(v, -v, saturate(v), 1);\n}\n");
  return sources;
}

inline bool SameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

// Where FillTextureLevel and EvaluateTextureShader texel by texel first
// differ, or "" when they agree.
inline std::string FirstFillDifference(const hlsl::TextureShader& shader, int width, int height, int depth) {
  const std::vector<hlsl::Float4> batched = hlsl::FillTextureLevel(shader, width, height, depth);
  if (batched.size() != static_cast<std::size_t>(width) * height * depth) return "wrong texel count";
  const hlsl::Float4 size{1.0f / width, 1.0f / height, 1.0f / depth, 0};
  std::size_t i = 0;
  for (int z = 0; z < depth; ++z)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x, ++i) {
        const hlsl::Float4 alone =
            hlsl::EvaluateTextureShader(shader, (x + 0.5f) / width, (y + 0.5f) / height, (z + 0.5f) / depth, size);
        for (int c = 0; c < 4; ++c)
          if (!SameValue(alone[c], batched[i][c]))
            return "texel " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + " component " +
                   std::to_string(c) + ": " + std::to_string(alone[c]) + " alone, " + std::to_string(batched[i][c]) +
                   " batched";
      }
  return "";
}
