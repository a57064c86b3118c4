// A texture level filled in batches holds what the interpreter gives each
// texel alone (tests/support/texture_shader_cases.h): for every operation
// a texture shader can use over values at their edges, for the shipped and
// corpus shaders, and for values a program reads before writing them.
#include <gtest/gtest.h>

#include <cstring>

#include "hlsl/interp_batch.h"
#include "support.h"
#include "tests/support/texture_shader_cases.h"

using namespace hlsl;

namespace {

TEST(TexelBatch, EveryOperationGivesEachTexelWhatItGetsAlone) {
  for (const std::string& text : TextureShaderCases()) {
    const TextureShaderResult r = CompileTextureShader(text);
    ASSERT_TRUE(r.log.ok) << text << "\n" << r.log.listing;
    ASSERT_TRUE(TexelBatch::Supports(*r.shader.program)) << text;
    EXPECT_EQ(FirstFillDifference(r.shader, 17, 9, 3), "") << text;
  }
}

TEST(TexelBatch, TheShippedAndCorpusTextureShadersFillAsTexelByTexel) {
  for (const std::string file : {"corpus/noise_texture.fx", "../../content/effects/marble.fx"}) {
    const TextureShaderResult r = CompileTextureShader(ReadTestFile(file));
    ASSERT_TRUE(r.log.ok) << file << "\n" << r.log.listing;
    ASSERT_TRUE(TexelBatch::Supports(*r.shader.program)) << file;
    EXPECT_EQ(FirstFillDifference(r.shader, 256, 256, 1), "") << file;
  }
}

// Hand-made code: a temporary read before it is written reads 0 in every
// batch (its lanes do not keep the last batch's values), an output never
// written reads 0, and reads of nothing and of uniforms past their
// registers read 0 with their modifiers.
TEST(TexelBatch, UnwrittenValuesReadAsZeroInEveryRun) {
  IrProgram program;
  program.stage = Stage::kTexture;
  program.temps.resize(2);
  program.inputs.resize(1);
  program.outputs.resize(2);
  const auto inst = [](IrOp op, int dst, std::uint8_t mask, Operand a, Operand b = {}) {
    IrInst i;
    i.op = op;
    i.dst = dst;
    i.mask = mask;
    i.src[0] = a;
    i.src[1] = b;
    return i;
  };
  Operand in;
  in.kind = OperandKind::kInput;
  Operand t0, t1;
  t0.kind = t1.kind = OperandKind::kTemp;
  t1.index = 1;
  Operand none_negated;
  none_negated.negate = true;
  Operand beyond;
  beyond.kind = OperandKind::kUniform;
  beyond.index = 0;
  beyond.offset = 5;
  beyond.negate = true;
  program.code = {
      inst(IrOp::kAdd, 1, 0x3, t1, in),            // t1.xy = t1.xy (0) + in
      inst(IrOp::kMov, 0, 0x1, t1),                // t0.x = t1.x
      inst(IrOp::kAdd, 0, 0x2, t0, t1),            // t0.y = t0.y (0) + t1.y
      inst(IrOp::kMov, 0, 0x4, none_negated),      // t0.z = -0
      inst(IrOp::kMov, 0, 0x8, beyond),            // t0.w = -0
      inst(IrOp::kMov, 1, 0x3, in),                // t1 ends as the input: a later batch must not see it
  };
  IrInst out;
  out.op = IrOp::kOutput;
  out.index = 1;
  out.src[0] = t0;
  program.code.push_back(out);
  const UniformValues uniforms{{Float4{1, 2, 3, 4}}};
  ASSERT_TRUE(TexelBatch::Supports(program));
  TexelBatch batch(program, uniforms);
  for (int round = 0; round < 2; ++round) {
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < TexelBatch::kLanes; ++i) batch.Input(0, c)[i] = static_cast<float>(round * 100 + i + c);
    batch.Run();
    for (int lane : {0, 7, TexelBatch::kLanes - 1}) {
      const std::vector<Float4> inputs{Float4{static_cast<float>(round * 100 + lane), static_cast<float>(round * 100 + lane + 1),
                                              static_cast<float>(round * 100 + lane + 2), static_cast<float>(round * 100 + lane + 3)}};
      const ShaderRunResult alone = RunShader(program, uniforms, inputs, 1);
      for (int output = 0; output < 2; ++output)
        for (int c = 0; c < 4; ++c) {
          const float a = alone.outputs[output][c], b = batch.Output(output, c)[lane];
          EXPECT_TRUE(SameValue(a, b))
              << "round " << round << " lane " << lane << " output " << output << "." << c << ": " << a << " alone, "
              << b << " batched";
        }
    }
  }
}

TEST(TexelBatch, LoopsAndTextureReadsRunTexelByTexel) {
  IrProgram program;
  program.code.resize(1);
  for (IrOp op : {IrOp::kLoop, IrOp::kBreakIf, IrOp::kEndLoop, IrOp::kTex, IrOp::kDsx, IrOp::kDsy, IrOp::kLoadUniform}) {
    program.code[0].op = op;
    EXPECT_FALSE(TexelBatch::Supports(program)) << IrOpName(op);
  }
  for (IrOp op : {IrOp::kMad, IrOp::kNoise, IrOp::kOutput, IrOp::kKill, IrOp::kDp4, IrOp::kSin}) {
    program.code[0].op = op;
    EXPECT_TRUE(TexelBatch::Supports(program)) << IrOpName(op);
  }
}

}  // namespace
