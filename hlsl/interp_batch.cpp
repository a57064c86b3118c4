/*
 * Turns a program into steps whose operands are pointers into one register array, then runs each
 * step over a full batch of lanes. The constructor lays out temporaries, inputs, outputs and
 * constants and works out which registers need clearing; Run clears those and executes the steps
 * in order. A caller fills lanes through Input, calls Run and reads them through Output. Input
 * values survive a Run, so the caller has to overwrite the ones that change between batches.
 */
#include "hlsl/interp_batch.h"

#include <algorithm>
#include <cmath>

namespace hlsl {

namespace {

constexpr int kLanes = TexelBatch::kLanes;

// One component-wise operation over the lanes. The common operations are
// written out so that the compiler can work on several lanes at once; each
// is the expression EvalComponent gives for one value, so every lane gets
// the same float. The rest go through EvalComponent lane by lane.
void Apply(IrOp op, const float* a, const float* b, const float* c, float* r) {
  switch (op) {
    case IrOp::kMov: for (int i = 0; i < kLanes; ++i) r[i] = a[i]; break;
    case IrOp::kAdd: for (int i = 0; i < kLanes; ++i) r[i] = a[i] + b[i]; break;
    case IrOp::kMul: for (int i = 0; i < kLanes; ++i) r[i] = a[i] * b[i]; break;
    case IrOp::kMad: for (int i = 0; i < kLanes; ++i) r[i] = a[i] * b[i] + c[i]; break;
    case IrOp::kMin: for (int i = 0; i < kLanes; ++i) r[i] = a[i] < b[i] ? a[i] : b[i]; break;
    case IrOp::kMax: for (int i = 0; i < kLanes; ++i) r[i] = a[i] >= b[i] ? a[i] : b[i]; break;
    case IrOp::kSlt: for (int i = 0; i < kLanes; ++i) r[i] = a[i] < b[i] ? 1.0f : 0.0f; break;
    case IrOp::kSge: for (int i = 0; i < kLanes; ++i) r[i] = a[i] >= b[i] ? 1.0f : 0.0f; break;
    case IrOp::kCmp: for (int i = 0; i < kLanes; ++i) r[i] = a[i] >= 0 ? b[i] : c[i]; break;
    default: for (int i = 0; i < kLanes; ++i) r[i] = EvalComponent(op, a[i], b[i], c[i]); break;
  }
}

// The positions of the sources an instruction reads.
std::uint8_t PositionsOf(const IrInst& inst) {
  // The constructor uses this mask to find components read before they are written, so it must
  // cover what Run looks at. A kill step has no destination and Run skips it, so it reads nothing.
  switch (inst.op) {
    case IrOp::kDp3: return 0x7;
    case IrOp::kDp4: case IrOp::kOutput: return 0xF;
    case IrOp::kNoise: return static_cast<std::uint8_t>(inst.src[0].width >= 3 ? 0x7 : inst.src[0].width == 2 ? 0x3 : 0x1);
    case IrOp::kKill: return 0;
    default: return inst.mask;
  }
}

// Turns down operations that need a texture source, per-lane control flow, neighbouring lanes or a
// register index known only at run time, none of which Run provides.
bool Batched(IrOp op) {
  switch (op) {
    case IrOp::kTex: case IrOp::kLoop: case IrOp::kBreakIf: case IrOp::kEndLoop: case IrOp::kDsx: case IrOp::kDsy:
    case IrOp::kLoadUniform:
      return false;
    default: return true;
  }
}

}  // namespace

bool TexelBatch::Supports(const IrProgram& program) {
  // Straight-line code takes one step per instruction, so a longer program is one RunShader would
  // stop with an error. Run has no such limit of its own.
  if (program.code.size() > static_cast<std::size_t>(kMaxInterpreterSteps)) return false;
  return std::all_of(program.code.begin(), program.code.end(), [](const IrInst& inst) { return Batched(inst.op); });
}

TexelBatch::TexelBatch(const IrProgram& program, const UniformValues& uniforms)
    : temps_(static_cast<int>(program.temps.size())),
      inputs_(static_cast<int>(program.inputs.size())),
      outputs_(static_cast<int>(program.outputs.size())) {
  // Registers: the temporaries, the inputs, the outputs, then one for each
  // value known before the run (literals, uniforms, reads of nothing), its
  // swizzle and modifiers applied, the same in every lane.
  std::vector<Float4> constants;
  // Holds, for each temporary, a mask of the components that earlier instructions wrote. This
  // works because straight-line code runs in the order it is listed.
  std::vector<std::uint8_t> written(static_cast<std::size_t>(temps_), 0);
  std::vector<bool> zero(static_cast<std::size_t>(temps_ + inputs_ + outputs_), false);
  for (int o = 0; o < outputs_; ++o) zero[static_cast<std::size_t>(temps_ + inputs_ + o)] = true;
  // Turns an operand into a Source and a register number. A known value goes into a new constant
  // register with a default Source, since swizzle and modifiers are already in the value. Uniforms
  // are therefore copied here, and later changes to them do not reach the batch.
  const auto decode = [&](const Operand& o, std::uint8_t positions, int& reg) {
    Source s;
    Float4 raw{0, 0, 0, 0};
    bool known = true;
    switch (o.kind) {
      case OperandKind::kTemp: {
        reg = o.index;
        // A component of a temporary read before it is written reads 0.
        std::uint8_t read = 0;
        for (int p = 0; p < 4; ++p)
          if (positions & (1 << p)) read |= static_cast<std::uint8_t>(1 << o.swizzle[p]);
        // With only x written so far, a read of .xy gives read = 3 and written = 1, and 3 & ~1 =
        // 2, so the register is marked for clearing.
        if (read & ~written[static_cast<std::size_t>(o.index)]) zero[static_cast<std::size_t>(o.index)] = true;
        known = false;
        break;
      }
      case OperandKind::kInput:
        if (o.index < inputs_) {
          reg = temps_ + o.index;
          known = false;
        }
        break;
      case OperandKind::kLiteral:
        for (int c = 0; c < 4; ++c) raw[c] = static_cast<float>(o.literal[c]);
        break;
      case OperandKind::kUniform:
        if (o.index < static_cast<int>(uniforms.size()) && o.offset < static_cast<int>(uniforms[o.index].size()))
          raw = uniforms[o.index][o.offset];
        break;
      case OperandKind::kNone: break;
    }
    if (!known) {
      std::copy(o.swizzle, o.swizzle + 4, s.swizzle);
      s.negate = o.negate;
      s.absolute = o.absolute;
      return s;
    }
    Float4 value;
    for (int c = 0; c < 4; ++c) {
      float x = raw[o.swizzle[c]];
      if (o.absolute) x = std::fabs(x);
      if (o.negate) x = -x;
      value[c] = x;
    }
    reg = temps_ + inputs_ + outputs_ + static_cast<int>(constants.size());
    constants.push_back(value);
    return s;
  };

  std::vector<std::array<int, 4>> regs;  // per step: the source registers, then the destination
  for (const IrInst& inst : program.code) {
    Step step;
    step.op = inst.op;
    step.mask = inst.mask;
    step.saturate = inst.saturate;
    step.width = inst.src[0].width;
    std::array<int, 4> r{-1, -1, -1, -1};
    // Sources are decoded before written is updated, so an instruction that reads its own
    // destination counts as reading the old value.
    for (int k = 0; k < 3; ++k) step.src[k] = decode(inst.src[k], PositionsOf(inst), r[k]);
    if (inst.op == IrOp::kOutput) {  // the output register takes the whole value
      r[3] = inst.index >= 0 && inst.index < outputs_ ? temps_ + inputs_ + inst.index : -1;
      step.op = IrOp::kMov;
      // RunShader stores an output without mask or saturation, so the move drops both.
      step.mask = 0xF;
      step.saturate = false;
    } else if (inst.op != IrOp::kKill && inst.dst >= 0) {
      r[3] = inst.dst;
      written[static_cast<std::size_t>(inst.dst)] |= inst.mask;
    }
    steps_.push_back(step);
    regs.push_back(r);
  }

  const int count = temps_ + inputs_ + outputs_ + static_cast<int>(constants.size());
  // Sized once, after the constants are counted, because the steps keep pointers into it; it must
  // not be resized afterwards. That is why regs holds numbers until now.
  registers_.assign(static_cast<std::size_t>(count) * 4 * kLanes, 0.0f);
  for (std::size_t k = 0; k < constants.size(); ++k) {
    float* at = Register(temps_ + inputs_ + outputs_ + static_cast<int>(k));
    for (int c = 0; c < 4; ++c) std::fill(at + c * kLanes, at + (c + 1) * kLanes, constants[k][c]);
  }
  for (std::size_t k = 0; k < steps_.size(); ++k) {
    for (int s = 0; s < 3; ++s) steps_[k].src[s].base = Register(regs[k][s]);
    steps_[k].dst = regs[k][3] >= 0 ? Register(regs[k][3]) : nullptr;
  }
  for (std::size_t r = 0; r < zero.size(); ++r)
    if (zero[r]) zeroed_.push_back(static_cast<int>(r));
}

float* TexelBatch::Input(int input, int component) { return Register(temps_ + input) + component * kLanes; }

const float* TexelBatch::Output(int output, int component) const {
  // With 3 temporaries and 2 inputs, output 1 is register 6, so its component 2 starts at (6 * 4 +
  // 2) * 64 = 1664.
  return &registers_[(static_cast<std::size_t>(temps_ + inputs_ + output) * 4 + component) * kLanes];
}

const float* TexelBatch::Lanes(const Source& s, int position, float* scratch) const {
  const float* lanes = s.base + s.swizzle[position] * kLanes;
  // Without modifiers the register itself is returned, which saves a copy, so the caller must
  // finish reading before it writes the destination.
  if (!s.negate && !s.absolute) return lanes;
  for (int i = 0; i < kLanes; ++i) {
    float x = lanes[i];
    if (s.absolute) x = std::fabs(x);
    if (s.negate) x = -x;
    scratch[i] = x;
  }
  return scratch;
}

void TexelBatch::Run() {
  // Temporaries not listed here may still hold values from the previous run, which no step reads
  // before writing.
  for (int r : zeroed_) std::fill(Register(r), Register(r) + 4 * kLanes, 0.0f);
  // One buffer per source and position, because a four-component dot product holds eight of these
  // pointers at once.
  float scratch[3][4][kLanes];
  // Results are gathered here and stored afterwards, so that r0.xy = r0.yx reads the old values
  // for both components.
  float result[4][kLanes];
  for (const Step& step : steps_) {
    if (!step.dst) continue;
    const auto source = [&](int k, int position) { return Lanes(step.src[k], position, scratch[k][position]); };
    int same = -1;  // the one result every written component takes, or -1
    switch (step.op) {
      case IrOp::kDp3: case IrOp::kDp4: {
        const float *a0 = source(0, 0), *a1 = source(0, 1), *a2 = source(0, 2);
        const float *b0 = source(1, 0), *b1 = source(1, 1), *b2 = source(1, 2);
        if (step.op == IrOp::kDp3) {
          for (int i = 0; i < kLanes; ++i) result[0][i] = a0[i] * b0[i] + a1[i] * b1[i] + a2[i] * b2[i];
        } else {
          const float *a3 = source(0, 3), *b3 = source(1, 3);
          for (int i = 0; i < kLanes; ++i) {
            // The fourth product is added to the finished sum of three, as in RunShader, because
            // another order could round differently.
            float sum = a0[i] * b0[i] + a1[i] * b1[i] + a2[i] * b2[i];
            sum += a3[i] * b3[i];
            result[0][i] = sum;
          }
        }
        same = 0;
        break;
      }
      case IrOp::kNoise: {
        const float* x = source(0, 0);
        const float* y = step.width > 1 ? source(0, 1) : nullptr;
        const float* z = step.width > 2 ? source(0, 2) : nullptr;
        for (int i = 0; i < kLanes; ++i) result[0][i] = Noise3(x[i], y ? y[i] : 0, z ? z[i] : 0);
        same = 0;
        break;
      }
      default:
        for (int k = 0; k < 4; ++k)
          if (step.mask & (1 << k)) Apply(step.op, source(0, k), source(1, k), source(2, k), result[k]);
        break;
    }
    for (int k = 0; k < 4; ++k) {
      if (!(step.mask & (1 << k))) continue;
      const float* from = result[same >= 0 ? same : k];
      float* to = step.dst + k * kLanes;
      if (step.saturate)
        for (int i = 0; i < kLanes; ++i) to[i] = SaturateValue(from[i]);
      else
        std::copy(from, from + kLanes, to);
    }
  }
}

}  // namespace hlsl
