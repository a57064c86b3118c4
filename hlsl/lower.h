// Lowering: one entry function of the syntax tree, with its uniform
// arguments, to the intermediate form. Every call is inlined; loops are
// unrolled where their end is known (or the profile has no loops);
// branches become selections, so straight code results except for the
// real loops of profiles that have them.
#pragma once

#include <vector>

#include "hlsl/ast.h"
#include "hlsl/ir.h"
#include "hlsl/profiles.h"

namespace hlsl {

constexpr int kMaxUnrollRounds = 1024;
constexpr int kMaxLoopRounds = 255;       // rep's limit: a real loop runs at most this often
constexpr int kMaxInlineDepth = 64;
constexpr std::size_t kMaxIrInstructions = 200000;

// The work lowering may do for one effect, shared by its shaders and its
// constants: loop rounds unrolled and calls inlined (counted even when
// what they make folds away), and statements and expressions lowered.
// Going over is an error at the place where it happened.
constexpr long kMaxLoweringRounds = 1L << 18;
constexpr long kMaxLoweringSteps = 1L << 22;
struct LoweringBudget {
  long rounds = 0;
  long steps = 0;
  bool exhausted = false;
};

struct ShaderRequest {
  const Program* program = nullptr;
  const FunctionDecl* entry = nullptr;
  std::vector<const Expr*> uniform_args;  // bound to the entry's uniform parameters in order
  const Profile* profile = nullptr;
  SourceLocation location;                // where the shader is asked for (the compile expression)
  LoweringBudget* budget = nullptr;       // the effect's; null: one of its own
  // The entry's uniform parameters past uniform_args are constants of the
  // shader (a shader compiled on its own), read from the effect
  // parameters numbered from the program's globals on.
  bool uniform_parameters = false;
};

bool LowerShader(const ShaderRequest& request, IrProgram& ir, Diagnostics& diagnostics);

// The registers of a uniform parameter of this type (HLSL's packing:
// matrices by column unless row_major, every array element and struct
// member from a new register), as the source component of each register
// component within the parameter's row-major values.
std::vector<std::array<int, 4>> UniformRegisters(const Type* type, bool row_major);

// Splits "TEXCOORD3" into ("TEXCOORD", 3); upper case, SV_ names mapped,
// a "_centroid" suffix taken off (and told in `centroid`).
void SplitSemantic(const std::string& semantic, std::string& name, int& index, bool* centroid = nullptr);
// The consecutive semantic indices a value of the type takes.
int SemanticSpan(const Type* type);

}  // namespace hlsl

namespace hlsl {

// The value of a constant expression (a default, an annotation, a compile
// argument) as `type`'s numbers in row-major order; false when it is not
// constant.
bool EvaluateConstant(const Program& program, const Expr* e, const Type* type, std::vector<float>& out,
                      LoweringBudget* budget = nullptr);

}  // namespace hlsl
