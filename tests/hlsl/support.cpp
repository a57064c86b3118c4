/*
 * Runs one pixel of a shader on the interpreter and, where the compiled shader has tokens, runs
 * its machine code on the same inputs as well. Each RunPixel call is thereby also a check that the
 * two agree: a difference is reported as a test failure, while the caller gets the interpreter's
 * result. The other functions supply texts from the test directory and repeatable values worked
 * out from indexes and a round number. No state is kept between calls.
 */
#include "support.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "hlsl/codegen.h"
#include "hlsl/lower.h"
#include "hlsl/profiles.h"
#include "machine_runner.h"

using namespace hlsl;

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string.
std::string ReadTestFile(const std::string& relative_path) {
  std::ifstream in(std::string(HLSL_TEST_DIR) + "/" + relative_path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  if (DIR* d = opendir((std::string(HLSL_TEST_DIR) + "/corpus").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The length test keeps `size() - 3` from wrapping on short names and leaves out a file
      // called just ".fx".
      if (name.size() > 3 && name.substr(name.size() - 3) == ".fx") files.push_back(name);
    }
    closedir(d);
  }
  // readdir gives names in no particular order; sorting makes runs comparable.
  std::sort(files.begin(), files.end());
  return files;
}

ParameterValues VariedValues(const EffectDescription& effect, int round) {
  ParameterValues values = DefaultValues(effect);
  for (std::size_t p = 0; p < effect.parameters.size(); ++p) {
    std::vector<float>& v = values.values[p];
    for (std::size_t i = 0; i < v.size(); ++i) {
      // The fractional part lies in [0, 1), so the default case gives values from -0.9 up to 0.9.
      // For the first value of the first parameter in round 0, step is 0.618 and the value about
      // 0.212.
      const float step = std::fmod(0.618034f * static_cast<float>(p + 1 + round) + 0.381966f * static_cast<float>(i), 1.0f);
      switch (effect.parameters[p].base) {
        case BaseType::kBool: v[i] = (p + i + round) % 2 ? 1.0f : 0.0f; break;
        // Gives 1, 2 or 3, never zero, so a shader can divide by it.
        case BaseType::kInt: case BaseType::kUint: v[i] = static_cast<float>(1 + (p + i + round) % 3); break;
        default: v[i] = -0.9f + 1.8f * step; break;
      }
    }
  }
  return values;
}

std::vector<Float4> VariedInputs(const IrProgram& program, int round) {
  std::vector<Float4> inputs;
  for (std::size_t i = 0; i < program.inputs.size(); ++i) {
    const float k = static_cast<float>(i + 1) * 0.37f + static_cast<float>(round) * 0.21f;
    inputs.push_back({std::sin(k) * 0.8f, std::cos(k * 1.3f) * 0.7f, 0.5f + 0.4f * std::sin(k * 2.1f), 1.0f});
  }
  return inputs;
}

bool Close(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // Without this an infinite `a` would equal any finite `b`, because the tolerance below would be
  // infinite too.
  if (std::isinf(a) || std::isinf(b)) return a == b;
  // The tolerance is 0.002 up to a magnitude of 1 and grows with `a` beyond it: at 100 it is 0.2.
  return std::fabs(a - b) <= 2e-3f * std::max(1.0f, std::fabs(a));
}

PixelRun RunPixel(const std::string& source, const std::string& entry, const std::string& profile,
                  const std::map<std::string, Float4>& inputs, const std::map<std::string, std::vector<float>>& parameters,
                  TextureSource* textures, const std::map<int, Float4>& registers) {
  PixelRun run;
  const ShaderCompileResult r = CompileShader(source, entry, profile, "test.fx");
  if (!r.log.ok || r.effect.shaders.empty()) {
    run.errors = r.log.listing;
    return run;
  }
  run.compiled = true;
  const CompiledShader& shader = r.effect.shaders[0];
  ParameterValues values = DefaultValues(r.effect);
  for (const auto& [name, v] : parameters) SetParameter(r.effect, values, name, v.data(), static_cast<int>(v.size()));
  const IrProgram& ir = *shader.program;
  std::vector<Float4> in;
  for (const IrSemantic& s : ir.inputs) {
    // The key has to carry the index ("TEXCOORD0"). An input the caller does not name reads as
    // zeros.
    auto found = inputs.find(s.name + std::to_string(s.index));
    in.push_back(found != inputs.end() ? found->second : Float4{0, 0, 0, 0});
  }
  // The same parameter values in two shapes: by uniform for the interpreter, by register number
  // for the machine code.
  UniformValues uniforms = InterpreterUniforms(shader, values);
  std::vector<Float4> registers_given = ConstantRegisters(shader, values);
  if (!registers.empty()) {
    // The constant registers as given, for both runs.
    for (const ConstantBinding& b : shader.constants)
      for (int r = 0; r < b.register_count; ++r) {
        auto found = registers.find(b.first_register + r);
        // Register first_register + r is row r of the uniform, so a binding that starts at 4 takes
        // register 6 as its row 2. The vector is grown first, so that the row exists.
        uniforms[b.uniform].resize(std::max<std::size_t>(uniforms[b.uniform].size(), r + 1));
        uniforms[b.uniform][r] = found != registers.end() ? found->second : Float4{0, 0, 0, 0};
      }
    for (const auto& [reg, value] : registers) {
      if (reg >= static_cast<int>(registers_given.size())) registers_given.resize(reg + 1, Float4{0, 0, 0, 0});
      registers_given[reg] = value;
    }
  }
  const ShaderRunResult result = RunShader(ir, uniforms, in, 1, textures);
  for (std::size_t i = 0; i < ir.outputs.size(); ++i) run.outputs[ir.outputs[i].name + std::to_string(ir.outputs[i].index)] = result.outputs[i];
  // Our machine code computes the same.
  if (!shader.tokens.empty()) {
    ShaderCode code;
    Diagnostics d;
    const Profile& p = *FindProfile(shader.profile);
    if (GenerateCode(ir, p, code, d, {})) {
      // Passing null would make RunMachineCode use CoordinateTextures, and the two runs would then
      // read different texels.
      TextureSource unbound;  // what the interpreter reads without textures
      const MachineRun machine =
          RunMachineCode(ir, p, code, registers_given, in, textures ? textures : &unbound, IntegerRegisters(shader, values));
      bool same = machine.error.empty() && machine.killed == result.killed[0];
      for (std::size_t o = 0; o < ir.outputs.size(); ++o)
        for (int c = 0; c < ir.outputs[o].width; ++c) same = same && Close(machine.outputs[o][c], result.outputs[o][c]);
      if (!same) {
        std::string outputs;
        for (std::size_t o = 0; o < ir.outputs.size(); ++o)
          for (int c = 0; c < ir.outputs[o].width; ++c)
            outputs += " " + std::to_string(machine.outputs[o][c]) + "/" + std::to_string(result.outputs[o][c]);
        ADD_FAILURE() << "machine code and interpreter differ (" << profile << ", machine/interpreter:" << outputs << " "
                      << machine.error << ")\n" << source << "\n" << code.assembly;
      }
    }
  }
  for (std::size_t i = 0; i < ir.outputs.size(); ++i)
    if ((ir.outputs[i].name == "COLOR" && ir.outputs[i].index == 0) || (ir.outputs[i].name == "POSITION" && ir.outputs.size() == 1))
      run.color = result.outputs[i];
  run.killed = result.killed[0];
  return run;
}
