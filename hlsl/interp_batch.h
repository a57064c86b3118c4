// The interpreter's batched form, for texture shaders: a program of
// straight-line code decoded once (its operands turned into the places
// their values are read from, its constants made once) and then run for a
// batch of texels at a time, each instruction over the whole batch. It
// gives every texel the values RunShader gives it alone, bit for bit: the
// same operations in the same order on the same floats. Programs with
// loops, texture reads, derivatives or uniform arrays run texel by texel
// in RunShader instead.
#pragma once

#include <cstdint>
#include <vector>

#include "hlsl/interp.h"
#include "hlsl/ir.h"

namespace hlsl {

class TexelBatch {
 public:
  static constexpr int kLanes = 64;

  // Whether `program` can run batched.
  static bool Supports(const IrProgram& program);

  // The program must be one Supports accepts; it and `uniforms` must
  // outlive the batch.
  TexelBatch(const IrProgram& program, const UniformValues& uniforms);

  // Input `input`'s component `component` for every lane: set before Run.
  // Inputs that are not set read as 0.
  float* Input(int input, int component);
  // Runs the program for every lane, each from zeroed temporaries and
  // outputs, as RunShader runs it for one pixel.
  void Run();
  // Output `output`'s component `component` for every lane, after Run.
  const float* Output(int output, int component) const;

 private:
  struct Source {
    const float* base = nullptr;  // component 0 of the register; the others follow kLanes apart
    std::uint8_t swizzle[4] = {0, 1, 2, 3};
    bool negate = false;
    bool absolute = false;
  };
  struct Step {
    IrOp op = IrOp::kMov;
    float* dst = nullptr;  // null: writes no register
    std::uint8_t mask = 0;
    bool saturate = false;
    int width = 4;         // noise: the coordinate's components
    Source src[3];
  };

  float* Register(int index) { return &registers_[static_cast<std::size_t>(index) * 4 * kLanes]; }
  // The lanes of position `position` of `s`, with its modifiers applied in
  // `scratch` where it has any.
  const float* Lanes(const Source& s, int position, float* scratch) const;

  std::vector<float> registers_;  // [register][component][lane]
  int temps_ = 0;
  int inputs_ = 0;
  int outputs_ = 0;
  std::vector<int> zeroed_;       // registers cleared before each run
  std::vector<Step> steps_;
};

}  // namespace hlsl
