// A small executor of our machine code (the instructions the code
// generator hands the encoder), for tests: it runs a shader the way the
// device would, register by register, so that what register allocation,
// packing and code selection made can be held against the interpreter's
// run of the intermediate form.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "hlsl/codegen.h"
#include "hlsl/effect.h"

struct MachineRun {
  std::vector<hlsl::Float4> outputs;  // per output of the program, as the interpreter gives them
  bool killed = false;
  std::string error;                  // an instruction the executor does not know
};

// `constants` from register 0 (ConstantRegisters); `inputs` per input of
// the program. Temporaries start as NaN, so that a read of a component
// nothing wrote shows. Texture reads go to `textures` (null:
// CoordinateTextures) by the program's sampler numbers, as the
// interpreter's do.
// `integers` are the integer registers the effect sets (IntegerRegisters).
MachineRun RunMachineCode(const hlsl::IrProgram& program, const hlsl::Profile& profile, const hlsl::ShaderCode& code,
                          const std::vector<hlsl::Float4>& constants, const std::vector<hlsl::Float4>& inputs,
                          hlsl::TextureSource* textures = nullptr,
                          const std::vector<std::pair<int, std::array<int, 4>>>& integers = {});

// Textures that read (u, v, u * v, 1).
class CoordinateTextures : public hlsl::TextureSource {
 public:
  hlsl::Float4 Sample(int sampler, hlsl::TexForm form, const hlsl::Float4& coord, float lod_bias, const hlsl::Float4& ddx,
                      const hlsl::Float4& ddy) override;
};
