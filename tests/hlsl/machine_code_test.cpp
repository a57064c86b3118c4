// Our machine code against the interpreter: every shader of the corpus,
// run instruction by instruction as the device runs it (registers packed
// by component, sines and cosines shared, constants the effect feeds),
// gives the interpreter's outputs for the same inputs and parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "hlsl/profiles.h"
#include "machine_runner.h"
#include "support.h"

using namespace hlsl;

namespace {

TEST(MachineCode, EveryCorpusShaderComputesWhatTheInterpreterComputes) {
  const std::vector<std::string> files = CorpusFiles();
  ASSERT_GE(files.size(), 11u);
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
        const ParameterValues values = VariedValues(r.effect, round);
        const std::vector<Float4> inputs = VariedInputs(ir, round);
        CoordinateTextures textures;
        const ShaderRunResult expected = RunShader(ir, InterpreterUniforms(shader, values), inputs, 1, &textures);
        const MachineRun got =
            RunMachineCode(ir, profile, code, ConstantRegisters(shader, values), inputs, nullptr, IntegerRegisters(shader, values));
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
  EXPECT_GE(shaders, 28);
}

}  // namespace
