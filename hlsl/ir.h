// The intermediate form between the syntax tree and the shader code: a list
// of four-wide vector instructions over virtual registers, close to the
// Direct3D 9 instruction set. The optimiser, the code generator and the CPU
// interpreter all read it, so a shader computes the same on the device and
// in the interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/diagnostics.h"
#include "hlsl/intrinsics.h"

namespace hlsl {

// Component-wise unless said otherwise. Rcp, Rsq, Exp2, Log2, Sin and Cos
// work on each written component separately.
enum class IrOp {
  kMov,      // a
  kAdd,      // a + b
  kMul,      // a * b
  kMad,      // a * b + c
  kDp3,      // a.xyz . b.xyz, in every written component
  kDp4,      // a . b
  kMin, kMax,
  kRcp,      // 1 / a  (1/0 = +inf)
  kRsq,      // 1 / sqrt(|a|)
  kExp2,     // 2^a
  kLog2,     // log2(|a|)  (log2(0) = -inf)
  kFrc,      // a - floor(a)
  kSlt,      // a < b ? 1 : 0
  kSge,      // a >= b ? 1 : 0
  kCmp,      // a >= 0 ? b : c
  kSin, kCos,
  kDsx, kDsy,  // screen-space derivatives (pixel shaders)
  kTex,      // sample `sampler` at a (form: plain, bias/lod in a.w, proj by a.w, grad with b and c)
  kNoise,    // Perlin noise of a (texture shaders), in every written component
  kKill,     // discard the pixel when any of the first `index` components of a is below 0
  kOutput,   // shader output `index` = a
  kLoop,     // a loop of at most `index` rounds; with a (a uniform) exactly a.x + `count` rounds (0 to 255)
  kBreakIf,  // leave the innermost loop when a.x != 0
  kEndLoop,
  kLoadUniform,  // register offset + round(a.x) * stride of uniform `uniform` (vertex shaders; 0 outside the array)
};

const char* IrOpName(IrOp op);
bool IsComponentwise(IrOp op);   // each result component from the same component of the operands
bool HasSideEffect(IrOp op);

enum class OperandKind : std::uint8_t { kNone, kTemp, kLiteral, kUniform, kInput };

struct Operand {
  OperandKind kind = OperandKind::kNone;
  int index = 0;       // temp, uniform slot or input number
  int offset = 0;      // uniform: register within the parameter
  std::uint8_t swizzle[4] = {0, 1, 2, 3};
  std::uint8_t width = 4;  // meaningful components (for the lowering)
  bool negate = false;
  bool absolute = false;   // |x|, applied before negate
  // kLiteral: the component values (swizzle applied). Doubles, so that an
  // integer constant keeps all its 32 bits while it is folded; a float
  // value is always a float's.
  double literal[4] = {0, 0, 0, 0};
};

Operand Literal(float x, float y, float z, float w, int width);
Operand LiteralScalar(float x);
// An integer constant, exactly.
Operand LiteralInteger(double x);
bool IsLiteral(const Operand& o);
// Component `c` of a literal with its modifiers applied.
float LiteralComponent(const Operand& o, int c);
// The same exactly (an integer constant's full value).
double LiteralValue(const Operand& o, int c);
// `o` seen through `swizzle` (component i of the result = component
// swizzle[i] of o).
Operand Swizzled(const Operand& o, const int* swizzle, int count);
Operand Negated(const Operand& o);
Operand Absolute(const Operand& o);
bool SameOperand(const Operand& a, const Operand& b);

struct IrInst {
  IrOp op = IrOp::kMov;
  int dst = -1;             // temp written, or -1
  std::uint8_t mask = 0;    // components of dst written
  bool saturate = false;
  Operand src[3];
  int sampler = -1;
  TexForm form = TexForm::kPlain;
  int index = 0;            // kOutput: output number; kLoop: round limit; kKill: components
  int uniform = -1;         // kLoadUniform: the uniform slot, its first register, the step and the element count
  int offset = 0;
  int stride = 1;
  int count = 0;
  SourceLocation location;
};

struct IrTemp {
  int width = 4;
  bool pinned = false;  // written more than once (variables carried round a loop)
};

// Shader inputs and outputs by semantic ("TEXCOORD", 2).
struct IrSemantic {
  std::string name;
  int index = 0;
  int width = 4;
  SourceLocation location;
  bool centroid = false;  // inputs: sampled at the centroid (TEXCOORD0_centroid)
};

// A uniform parameter the shader reads: its registers and where their
// components come from in the parameter's values (row-major floats).
struct IrUniform {
  int parameter = -1;                           // index among the program's globals
  std::string name;
  std::vector<std::array<int, 4>> registers;    // per register: source component, or -1
  int fixed_register = -1;                      // register(cN) given in the source
  bool used = false;
  int derived = -1;  // >= 0: no parameter's; the value of the preshader's output `derived` (hlsl/preshader.h)
};

struct IrSampler {
  int parameter = -1;
  int element = -1;  // of a sampler array, -1 for a sampler alone
  std::string name;
  ObjectDim dim = ObjectDim::k2D;
  int fixed_register = -1;
};

enum class Stage { kVertex, kPixel, kTexture };

struct IrProgram {
  Stage stage = Stage::kPixel;
  std::vector<IrInst> code;
  std::vector<IrTemp> temps;
  std::vector<IrSemantic> inputs;
  std::vector<IrSemantic> outputs;
  std::vector<IrUniform> uniforms;
  std::vector<IrSampler> samplers;
};

int NewTemp(IrProgram& program, int width, bool pinned = false);

// _sat: clamped to 0..1, NaN to 0.
float SaturateValue(float x);
// The value of a component-wise operation on one component.
float EvalComponent(IrOp op, float a, float b, float c);
// Folds an instruction whose operands are all literals; false if it cannot.
bool FoldInstruction(const IrInst& inst, float result[4]);

// A readable listing, for tests and debugging.
std::string PrintIr(const IrProgram& program);

}  // namespace hlsl

namespace hlsl {

// Which positions (bits 0..3) of operand `src` the instruction reads.
std::uint8_t PositionsRead(const IrProgram& program, const IrInst& inst, int src);
// The components of the operand's register those positions read.
std::uint8_t ComponentsRead(const Operand& o, std::uint8_t positions);

}  // namespace hlsl
