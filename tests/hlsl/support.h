// Helpers of the effect compiler's tests: corpus files, and running one
// pixel of a compiled shader on the interpreter.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hlsl/compiler.h"

std::string ReadTestFile(const std::string& relative_path);
// The names of the corpus effects (corpus/*.fx), sorted.
std::vector<std::string> CorpusFiles();

// Parameter values of every kind, different for each parameter, value and
// round.
hlsl::ParameterValues VariedValues(const hlsl::EffectDescription& effect, int round);
// Inputs for each of the program's inputs, different for each round.
std::vector<hlsl::Float4> VariedInputs(const hlsl::IrProgram& program, int round);
// Equal within what float evaluation orders and the device's sine differ by.
bool Close(float a, float b);

struct PixelRun {
  bool compiled = false;
  std::string errors;  // the listing when it did not compile
  hlsl::Float4 color{0, 0, 0, 0};
  std::map<std::string, hlsl::Float4> outputs;  // every output by semantic ("COLOR1")
  bool killed = false;
};

// Compiles `entry` of `source` for `profile` and runs it once with inputs
// by semantic ("TEXCOORD0") and parameters by name, or (when `registers`
// are given) with the constant registers' values as the device has them.
PixelRun RunPixel(const std::string& source, const std::string& entry, const std::string& profile,
                  const std::map<std::string, hlsl::Float4>& inputs,
                  const std::map<std::string, std::vector<float>>& parameters = {}, hlsl::TextureSource* textures = nullptr,
                  const std::map<int, hlsl::Float4>& registers = {});
