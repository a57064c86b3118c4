// Our machine code against the interpreter: every shader of the corpus,
// run instruction by instruction as the device runs it (registers packed
// by component, sines and cosines shared, constants the effect feeds),
// gives the interpreter's outputs for the same inputs and parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>

#include "hlsl/profiles.h"
#include "machine_runner.h"
#include "support.h"

using namespace hlsl;

namespace {

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  if (DIR* d = opendir((std::string(HLSL_TEST_DIR) + "/corpus").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 3 && name.substr(name.size() - 3) == ".fx") files.push_back(name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Parameter values of every kind, different for each parameter and value.
ParameterValues Values(const EffectDescription& effect, int round) {
  ParameterValues values = DefaultValues(effect);
  for (std::size_t p = 0; p < effect.parameters.size(); ++p) {
    std::vector<float>& v = values.values[p];
    for (std::size_t i = 0; i < v.size(); ++i) {
      const float step = std::fmod(0.618034f * static_cast<float>(p + 1 + round) + 0.381966f * static_cast<float>(i), 1.0f);
      switch (effect.parameters[p].base) {
        case BaseType::kBool: v[i] = (p + i + round) % 2 ? 1.0f : 0.0f; break;
        case BaseType::kInt: case BaseType::kUint: v[i] = static_cast<float>(1 + (p + i + round) % 3); break;
        default: v[i] = -0.9f + 1.8f * step; break;
      }
    }
  }
  return values;
}

bool Close(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= 2e-3f * std::max(1.0f, std::fabs(a));
}

TEST(MachineCode, EveryCorpusShaderComputesWhatTheInterpreterComputes) {
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_GE(files.size(), 7u);
  int shaders = 0;
  for (const std::string& file : files) {
    const EffectCompileResult r = CompileEffect(ReadTestFile("corpus/" + file), file);
    ASSERT_TRUE(r.log.ok) << file << "\n" << r.log.listing;
    for (const CompiledShader& shader : r.effect.shaders) {
      if (shader.tokens.empty()) continue;
      const Profile& profile = *FindProfile(shader.profile);
      ShaderCode code;
      Diagnostics d;
      ASSERT_TRUE(GenerateCode(*shader.program, profile, code, d, {})) << file << " " << shader.entry;
      const IrProgram& ir = *shader.program;
      ++shaders;
      for (int round = 0; round < 3; ++round) {
        const ParameterValues values = Values(r.effect, round);
        std::vector<Float4> inputs;
        for (std::size_t i = 0; i < ir.inputs.size(); ++i) {
          const float k = static_cast<float>(i + 1) * 0.37f + static_cast<float>(round) * 0.21f;
          inputs.push_back({std::sin(k) * 0.8f, std::cos(k * 1.3f) * 0.7f, 0.5f + 0.4f * std::sin(k * 2.1f), 1.0f});
        }
        CoordinateTextures textures;
        const ShaderRunResult expected = RunShader(ir, InterpreterUniforms(shader, values), inputs, 1, &textures);
        const MachineRun got = RunMachineCode(ir, profile, code.instructions, ConstantRegisters(shader, values), inputs);
        ASSERT_EQ(got.error, "") << file << " " << shader.entry;
        EXPECT_EQ(got.killed, expected.killed[0]) << file << " " << shader.entry;
        for (std::size_t o = 0; o < ir.outputs.size(); ++o)
          for (int c = 0; c < ir.outputs[o].width; ++c)
            EXPECT_TRUE(Close(got.outputs[o][c], expected.outputs[o][c]))
                << file << " " << shader.entry << " " << shader.profile << " round " << round << " output "
                << ir.outputs[o].name << ir.outputs[o].index << "." << "xyzw"[c] << ": machine " << got.outputs[o][c]
                << ", interpreter " << expected.outputs[o][c] << "\n" << code.assembly;
      }
    }
  }
  EXPECT_GE(shaders, 19);
}

}  // namespace
