// The code generator: the intermediate form of one shader to Direct3D 9
// shader byte code and its assembly listing, with the registers of its
// constants, samplers, inputs and outputs. A program over the profile's
// limits is an error that names the limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/ir.h"
#include "hlsl/profiles.h"

namespace hlsl {

// One machine instruction, before encoding. Registers use the Direct3D
// register types; during code selection temps are virtual (kVirtualTemp).
constexpr int kVirtualTemp = 100;

struct MachineDst {
  int type = 0;
  int index = 0;
  std::uint8_t mask = 0xF;
  bool saturate = false;
  bool centroid = false;  // declarations of pixel shader inputs
};

struct MachineSrc {
  int type = 0;
  int index = 0;
  std::uint8_t swizzle[4] = {0, 1, 2, 3};
  int modifier = 0;  // d3d9::SourceModifier
  bool relative = false;  // c[a0.x + index]
};

struct MachineInst {
  std::uint32_t opcode = 0;
  std::uint32_t control = 0;   // texld form, comparison
  bool has_dst = false;
  MachineDst dst;
  std::vector<MachineSrc> src;
  std::uint32_t dcl = 0;        // the declaration token of dcl
  std::uint32_t def[4] = {0, 0, 0, 0};  // def / defi values (float bits or integers)
};

struct ConstantRange {
  int uniform = -1;       // index in IrProgram::uniforms
  int parameter = -1;     // index among the program's globals
  std::string name;
  int first_register = 0;
  int register_count = 0;
};

// An integer constant register the effect sets before drawing: x is the
// uniform's value plus `bias` (clamped to 0..255), then 0, 1, 0, as rep
// and loop read it.
struct IntegerRegister {
  int register_index = 0;
  int uniform = -1;       // index in IrProgram::uniforms
  int offset = 0;         // its register
  int component = 0;      // and component
  int bias = 0;
};

struct LiteralRegister {
  int register_index = 0;
  float values[4] = {0, 0, 0, 0};
};

struct SamplerRegister {
  int sampler_register = 0;
  int sampler = -1;       // index in IrProgram::samplers
  int parameter = -1;
  std::string name;
  ObjectDim dim = ObjectDim::k2D;
};

struct ShaderCode {
  std::vector<std::uint32_t> tokens;
  std::string assembly;
  std::vector<MachineInst> instructions;
  std::vector<ConstantRange> constants;
  std::vector<LiteralRegister> literals;
  std::vector<IntegerRegister> integers;
  std::vector<SamplerRegister> samplers;
  int instruction_slots = 0;
  int texture_slots = 0;
  int temps_used = 0;
};

bool GenerateCode(const IrProgram& ir, const Profile& profile, ShaderCode& code, Diagnostics& diagnostics,
                  SourceLocation location);

// The assembly text and the tokens of machine instructions (both from the
// same records).
std::string PrintAssembly(const Profile& profile, const std::vector<MachineInst>& code);
std::vector<std::uint32_t> EncodeTokens(const Profile& profile, const std::vector<MachineInst>& code);

}  // namespace hlsl
