// A texture shader of fuzzed text compiled as the player compiles one
// (entry Testout, profile tx_1_0) and evaluated by the interpreter: a few
// single texels and a small 3 x 2 x 2 level, which must hold what the
// texels give one by one (a level of straight-line code is filled in
// batches).
#include <cstddef>
#include <cstdint>
#include <string>

#include "hlsl/compiler.h"
#include "tests/support/texture_shader_cases.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const hlsl::TextureShaderResult r = hlsl::CompileTextureShader(text);
  if (!r.log.ok) return 0;
  const hlsl::Float4 texel{0.25f, 0.5f, 1.0f, 0};
  hlsl::EvaluateTextureShader(r.shader, 0.125f, 0.25f, 0.5f, texel);
  hlsl::EvaluateTextureShader(r.shader, -1.0f, 2.0f, 1e30f, texel);
  if (!FirstFillDifference(r.shader, 3, 2, 2).empty()) __builtin_trap();
  return 0;
}
