// The CPU interpreter of the intermediate form: runs a shader for one
// pixel or a 2 x 2 quad of pixels (for derivatives and texture level of
// detail), with the same semantics the code generator gives the device.
// Texture shaders (tx_1_0) run only here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "hlsl/ir.h"

namespace hlsl {

using Float4 = std::array<float, 4>;

// Where texture samples come from. The default gives (0, 0, 0, 1), what an
// unbound sampler reads.
class TextureSource {
 public:
  virtual ~TextureSource() = default;
  // `coord` after the form's adjustments (projection done); `lod_bias` is
  // the bias or the level for those forms; `ddx`/`ddy` the coordinate's
  // screen-space derivatives (zero outside a quad).
  virtual Float4 Sample(int sampler, TexForm form, const Float4& coord, float lod_bias, const Float4& ddx, const Float4& ddy);
};

// The values of a shader's uniforms: [uniform slot][register].
using UniformValues = std::vector<std::vector<Float4>>;

struct ShaderRunResult {
  int lanes = 1;
  std::vector<Float4> outputs;  // [output * lanes + lane]
  bool killed[4] = {false, false, false, false};
  std::string error;            // set when the run was stopped (too many steps)
  long steps = 0;               // instructions run
};

constexpr long kMaxInterpreterSteps = 20000000;

// `inputs[input * lanes + lane]`; lanes is 1 or 4 (a quad: 0 1 / 2 3).
ShaderRunResult RunShader(const IrProgram& program, const UniformValues& uniforms, const std::vector<Float4>& inputs,
                          int lanes, TextureSource* textures = nullptr);

// Gradient noise in [-1, 1] of up to four coordinates (the texture
// shaders' noise).
float Noise3(float x, float y, float z);

}  // namespace hlsl
