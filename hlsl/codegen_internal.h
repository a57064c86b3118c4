// The code generator's state, shared by code selection
// (codegen_select.cpp) and register allocation and limits
// (codegen_alloc.cpp).
#pragma once

#include <map>
#include <string>

#include "hlsl/codegen.h"
#include "hlsl/d3d9_tokens.h"

namespace hlsl {

struct RegisterRef {
  int type = 0;
  int index = 0;
};

class CodeGenerator {
 public:
  CodeGenerator(const IrProgram& ir, const Profile& profile, ShaderCode& code, Diagnostics& diagnostics, SourceLocation location)
      : ir_(ir), profile_(profile), code_(code), diagnostics_(diagnostics), location_(location) {}
  bool Run();

  // Registers of constants, inputs, outputs and samplers (codegen_select.cpp).
  bool AssignConstants();
  bool AssignInputs();
  bool AssignOutputs();
  void AssignSamplers();
  int ConstantsInUse() const;

  // Code selection.
  void Select(const IrInst& inst);
  MachineSrc Source(const Operand& o, std::uint8_t positions);
  MachineSrc LiteralSource(const float* values, std::uint8_t positions);
  MachineSrc ScalarLiteral(float value);
  MachineSrc VectorLiteral(const float values[4]);
  int NewLiteralRegister(const float values[4], std::uint8_t defined);
  MachineDst TempDst(int temp, std::uint8_t mask);
  int NewVirtual() { return next_virtual_++; }
  void Push(MachineInst inst, const std::uint8_t* positions);
  void Emit(std::uint32_t opcode, MachineDst dst, std::vector<MachineSrc> src, std::vector<std::uint8_t> positions, std::uint32_t control = 0);
  MachineSrc Materialize(const MachineSrc& src, std::uint8_t positions);
  MachineSrc Replicate(const MachineSrc& src, int component);
  void Saturate(MachineDst dst, const MachineSrc& value);
  MachineSrc ReduceAngle(const MachineSrc& x, std::uint8_t mask);
  int SinCos(const MachineSrc& angle);
  void Error(const std::string& message) { ReportError(diagnostics_, error_location_, message); }

  // Moves read through (codegen_moves.cpp), allocation and limits
  // (codegen_alloc.cpp).
  void PropagateMoves();
  bool AllocateTemps();
  bool CheckLimits();
  bool CheckDependentReads();

  const IrProgram& ir_;
  const Profile& profile_;
  ShaderCode& code_;
  Diagnostics& diagnostics_;
  SourceLocation location_;
  SourceLocation error_location_;
  std::vector<MachineInst> decls_;
  std::vector<MachineInst> body_;
  int next_virtual_ = 0;
  std::vector<int> uniform_base_;
  std::vector<RegisterRef> inputs_;
  std::vector<RegisterRef> outputs_;
  std::vector<int> sampler_regs_;
  struct Literal {
    int reg;
    float values[4];
    std::uint8_t defined;
  };
  std::vector<Literal> literals_;
  std::vector<bool> constant_used_;
  int loop_counter_reg_ = -1;
  int next_integer_reg_ = 0;
  std::map<std::string, int> abs_cache_;
  std::map<std::string, int> trig_cache_;  // an angle's component -> the virtual with its cosine and sine
};

bool IsIdentity(const MachineSrc& s, std::uint8_t positions);
// Unread positions of a swizzle: the identity where the read ones are, else
// the last read component, so that a swizzle prints as short as it is.
void FillUnreadPositions(MachineSrc& s, std::uint8_t positions);

// Machine instructions (codegen_alloc.cpp): each component of the result
// from the same component of the sources; one value in every written
// component; the positions of its sources an instruction reads (sincos
// and texture reads: all, their other sources being constants and
// samplers); the components a swizzle reads at those positions.
bool Componentwise(const Profile& profile, std::uint32_t opcode);
bool Replicating(std::uint32_t opcode);
bool TextureOpcode(std::uint32_t opcode);
std::uint8_t ReadPositions(const Profile& profile, const MachineInst& inst);
std::uint8_t Components(const std::uint8_t* swizzle, std::uint8_t positions);

bool IsPixel(const Profile& p);
bool IsMajor3(const Profile& p);

}  // namespace hlsl
