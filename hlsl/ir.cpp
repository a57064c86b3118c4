/*
 * Holds the shared rules for IR operands and instructions: how operands are built and modified,
 * what an operation computes on constants, which components it reads and how a program is printed.
 * Constant folding runs from FoldInstruction through LiteralComponent to EvalComponent, with
 * SaturateValue last. Apart from NewTemp, which appends to the program, the functions leave the
 * program they are given unchanged. The name table and the switches follow the IrOp enum, so a new
 * operation must be considered in each of them.
 */
#include "hlsl/ir.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace hlsl {

// Indexed by the enum value, so the names must stay in the order of IrOp, one for each operation.
const char* IrOpName(IrOp op) {
  static const char* const kNames[] = {"mov", "add", "mul", "mad", "dp3", "dp4", "min", "max", "rcp", "rsq", "exp2",
                                       "log2", "frc", "slt", "sge", "cmp", "sin", "cos", "dsx", "dsy", "tex", "noise",
                                       "kill", "output", "loop", "breakif", "endloop", "loaduniform"};
  return kNames[static_cast<int>(op)];
}

// Derivatives count as not component-wise because they depend on neighbouring pixels, which one
// component's value can't give. A new operation lands in the default; unless EvalComponent also
// knows it, FoldInstruction would fold it to 0.
bool IsComponentwise(IrOp op) {
  switch (op) {
    case IrOp::kDp3: case IrOp::kDp4: case IrOp::kTex: case IrOp::kNoise: case IrOp::kKill: case IrOp::kOutput:
    case IrOp::kLoop: case IrOp::kBreakIf: case IrOp::kEndLoop: case IrOp::kDsx: case IrOp::kDsy: case IrOp::kLoadUniform:
      return false;
    default: return true;
  }
}

bool HasSideEffect(IrOp op) {
  return op == IrOp::kKill || op == IrOp::kOutput || op == IrOp::kLoop || op == IrOp::kBreakIf || op == IrOp::kEndLoop;
}

Operand Literal(float x, float y, float z, float w, int width) {
  Operand o;
  o.kind = OperandKind::kLiteral;
  o.literal[0] = x;
  o.literal[1] = y;
  o.literal[2] = z;
  o.literal[3] = w;
  o.width = static_cast<std::uint8_t>(width);
  return o;
}

Operand LiteralScalar(float x) { return Literal(x, x, x, x, 1); }
bool IsLiteral(const Operand& o) { return o.kind == OperandKind::kLiteral; }

// The order matters: the swizzle picks the stored value, then absolute, then negate, so both flags
// together give -|x|.
double LiteralValue(const Operand& o, int c) {
  double v = o.literal[o.swizzle[c]];
  if (o.absolute) v = std::fabs(v);
  if (o.negate) v = -v;
  return v;
}

float LiteralComponent(const Operand& o, int c) { return static_cast<float>(LiteralValue(o, c)); }

// Writes the doubles directly because Literal takes floats: 16777217 would come back from a float
// as 16777216.
Operand LiteralInteger(double x) {
  Operand o = LiteralScalar(0);
  for (double& v : o.literal) v = x;
  return o;
}

// Composes the two swizzles and repeats the last chosen component in the unused positions. With
// o.swizzle {2,1,0,3}, swizzle {1,0} and count 2 the result is {1,2,2,2}. `count` must be at least
// 1.
Operand Swizzled(const Operand& o, const int* swizzle, int count) {
  Operand r = o;
  for (int i = 0; i < 4; ++i) r.swizzle[i] = o.swizzle[swizzle[i < count ? i : count - 1]];
  r.width = static_cast<std::uint8_t>(count);
  return r;
}

// Flips the flag, so negating twice restores the operand.
Operand Negated(const Operand& o) {
  Operand r = o;
  r.negate = !r.negate;
  return r;
}

// Clears negate because |-x| equals |x|; a kept flag would turn the result into -|x|.
Operand Absolute(const Operand& o) {
  Operand r = o;
  r.absolute = true;
  r.negate = false;
  return r;
}

// Literals compare by effective value, so their swizzles may differ, but the flags must match
// first: a stored -1 is not the same as a negated 1. A literal holding NaN doesn't even equal
// itself. Width is ignored, while all four positions count.
bool SameOperand(const Operand& a, const Operand& b) {
  if (a.kind != b.kind || a.negate != b.negate || a.absolute != b.absolute) return false;
  for (int i = 0; i < 4; ++i) {
    if (a.kind == OperandKind::kLiteral) {
      if (LiteralValue(a, i) != LiteralValue(b, i)) return false;
    } else if (a.swizzle[i] != b.swizzle[i]) {
      return false;
    }
  }
  return a.kind == OperandKind::kLiteral || (a.index == b.index && a.offset == b.offset);
}

// The returned index is what Operand::index and IrInst::dst refer to, so entries of `temps` must
// not be reordered without renumbering the code.
int NewTemp(IrProgram& program, int width, bool pinned) {
  program.temps.push_back(IrTemp{width, pinned});
  return static_cast<int>(program.temps.size()) - 1;
}

// Written as !(x > 0) so that NaN, which fails every comparison, takes the 0 branch.
float SaturateValue(float x) { return !(x > 0) ? 0.0f : x > 1 ? 1.0f : x; }

float EvalComponent(IrOp op, float a, float b, float c) {
  switch (op) {
    case IrOp::kMov: return a;
    case IrOp::kAdd: return a + b;
    case IrOp::kMul: return a * b;
    case IrOp::kMad: return a * b + c;
    // With a NaN on either side the comparison fails and b is returned; kMax does the same.
    case IrOp::kMin: return a < b ? a : b;
    case IrOp::kMax: return a >= b ? a : b;
    case IrOp::kRcp: return a == 0 ? std::numeric_limits<float>::infinity() : 1.0f / a;
    case IrOp::kRsq: {
      const float m = std::fabs(a);
      return m == 0 ? std::numeric_limits<float>::infinity() : 1.0f / std::sqrt(m);
    }
    case IrOp::kExp2: return std::exp2(a);
    case IrOp::kLog2: {
      const float m = std::fabs(a);
      return m == 0 ? -std::numeric_limits<float>::infinity() : std::log2(m);
    }
    case IrOp::kFrc: return a - std::floor(a);
    case IrOp::kSlt: return a < b ? 1.0f : 0.0f;
    case IrOp::kSge: return a >= b ? 1.0f : 0.0f;
    // Negative zero passes a >= 0 and selects b; NaN selects c.
    case IrOp::kCmp: return a >= 0 ? b : c;
    case IrOp::kSin: return std::sin(a);
    case IrOp::kCos: return std::cos(a);
    default: return 0;
  }
}

// All present operands must be literals; absent ones read as 0. On success all four results are
// filled whatever the mask says, and on failure `result` is left untouched.
bool FoldInstruction(const IrInst& inst, float result[4]) {
  for (const Operand& s : inst.src)
    if (s.kind != OperandKind::kNone && s.kind != OperandKind::kLiteral) return false;
  auto comp = [&](int i, int c) { return inst.src[i].kind == OperandKind::kNone ? 0.0f : LiteralComponent(inst.src[i], c); };
  // Dot products mix components, so they are summed here rather than in EvalComponent. For kDp3,
  // (1,2,3) and (4,5,6) give 4 + 10 + 18 = 32 in every component.
  if (inst.op == IrOp::kDp3 || inst.op == IrOp::kDp4) {
    const int n = inst.op == IrOp::kDp3 ? 3 : 4;
    float sum = 0;
    for (int c = 0; c < n; ++c) sum += comp(0, c) * comp(1, c);
    for (int c = 0; c < 4; ++c) result[c] = sum;
  } else if (IsComponentwise(inst.op)) {
    for (int c = 0; c < 4; ++c) result[c] = EvalComponent(inst.op, comp(0, c), comp(1, c), comp(2, c));
  } else {
    return false;
  }
  if (inst.saturate)
    for (int c = 0; c < 4; ++c) result[c] = SaturateValue(result[c]);
  return true;
}

namespace {

// Literals print with swizzle and modifiers already applied. Registers print them as written,
// absolute inside negate, as in -|t3.xy|.
std::string PrintOperand(const Operand& o) {
  static const char kXyzw[] = "xyzw";
  std::string s;
  if (o.kind == OperandKind::kLiteral) {
    s = "(";
    for (int c = 0; c < o.width; ++c) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%s%g", c ? ", " : "", LiteralComponent(o, c));
      s += buffer;
    }
    return s + ")";
  }
  switch (o.kind) {
    case OperandKind::kTemp: s = "t"; s += std::to_string(o.index); break;
    case OperandKind::kUniform: s = "u"; s += std::to_string(o.index) + "[" + std::to_string(o.offset) + "]"; break;
    case OperandKind::kInput: s = "in" + std::to_string(o.index); break;
    default: return "_";
  }
  s += ".";
  for (int c = 0; c < o.width; ++c) s += kXyzw[o.swizzle[c]];
  if (o.absolute) s = "|" + s + "|";
  if (o.negate) s = "-" + s;
  return s;
}

}  // namespace

// Instructions without a destination go straight to their operands, so an output reads like
// "output, t3.xyzw #0".
std::string PrintIr(const IrProgram& program) {
  static const char kXyzw[] = "xyzw";
  std::string out;
  for (const IrInst& inst : program.code) {
    out += IrOpName(inst.op);
    if (inst.saturate) out += "_sat";
    if (inst.dst >= 0) {
      out += " t" + std::to_string(inst.dst) + ".";
      for (int c = 0; c < 4; ++c)
        if (inst.mask & (1 << c)) out += kXyzw[c];
    }
    for (const Operand& s : inst.src)
      if (s.kind != OperandKind::kNone) out += ", " + PrintOperand(s);
    if (inst.op == IrOp::kTex) out += ", s" + std::to_string(inst.sampler);
    if (inst.op == IrOp::kOutput || inst.op == IrOp::kLoop) out += " #" + std::to_string(inst.index);
    if (inst.op == IrOp::kLoadUniform)
      out += " u" + std::to_string(inst.uniform) + "[" + std::to_string(inst.offset) + " + i * " + std::to_string(inst.stride) + "] of " +
             std::to_string(inst.count);
    out += "\n";
  }
  return out;
}

}  // namespace hlsl

namespace hlsl {

// Positions are counted before the operand's swizzle; ComponentsRead maps them to register
// components. Most operations read just the positions they write, but those listed here read a
// fixed set or one given by a width or count.
std::uint8_t PositionsRead(const IrProgram& program, const IrInst& inst, int src) {
  if (inst.src[src].kind == OperandKind::kNone) return 0;
  switch (inst.op) {
    case IrOp::kDp3: return 0x7;
    case IrOp::kDp4: return 0xF;
    // Reports all four positions whatever the form or sampler dimension, which may be more than
    // the lookup needs.
    case IrOp::kTex: return 0xF;
    case IrOp::kNoise: return static_cast<std::uint8_t>((1 << inst.src[0].width) - 1);
    // A count of n becomes the lowest n bits: index 3 gives (1 << 3) - 1 = 0x7.
    case IrOp::kKill: return static_cast<std::uint8_t>((1 << inst.index) - 1);
    case IrOp::kOutput:
      return static_cast<std::uint8_t>((1 << program.outputs[inst.index].width) - 1);
    case IrOp::kBreakIf: case IrOp::kLoadUniform: return 0x1;
    case IrOp::kLoop: case IrOp::kEndLoop: return 0;
    case IrOp::kDsx: case IrOp::kDsy: return inst.mask;
    default: return inst.mask;
  }
}

// Positions that share a component collapse into one bit: swizzle {2,2,0,1} with positions 0x3
// gives 0x4, only z.
std::uint8_t ComponentsRead(const Operand& o, std::uint8_t positions) {
  std::uint8_t mask = 0;
  for (int p = 0; p < 4; ++p)
    if (positions & (1 << p)) mask |= static_cast<std::uint8_t>(1 << o.swizzle[p]);
  return mask;
}

}  // namespace hlsl
