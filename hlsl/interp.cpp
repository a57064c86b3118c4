/*
 * Executes an IrProgram on the CPU one instruction at a time, for one lane or the four lanes of a
 * quad. RunShader keeps the control state (the program counter, a stack of open loops and a bit
 * mask of active lanes) and applies an instruction to the active lanes in turn. Machine holds the
 * temporaries and turns operands into values. Noise3 does not touch that state, so the batched
 * interpreter can call it directly and get the same floats.
 */
#include "hlsl/interp.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace hlsl {

Float4 TextureSource::Sample(int, TexForm, const Float4&, float, const Float4&, const Float4&) { return {0, 0, 0, 1}; }

namespace {

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope and curvature at both ends, so the noise
// shows no creases where lattice cells meet.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// A fixed permutation of 0..255, shuffled once by a small linear
// congruential generator.
const int* Permutation() {
  static int table[512];
  static bool made = false;
  if (!made) {
    int p[256];
    for (int i = 0; i < 256; ++i) p[i] = i;
    unsigned state = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
      state = state * 1664525u + 1013904223u;
      const int j = static_cast<int>((state >> 8) % static_cast<unsigned>(i + 1));
      const int t = p[i];
      p[i] = p[j];
      p[j] = t;
    }
    // The permutation is stored twice so that sums of an entry and a cell need no wrapping: in
    // Noise3 the largest index is 255 + 255 + 1 = 511.
    for (int i = 0; i < 512; ++i) table[i] = p[i & 255];
    made = true;
  }
  return table;
}

float Gradient(int hash, float x, float y, float z) {
  // Twelve edge directions of a cube (four repeated).
  const int h = hash & 15;
  // Hash 5 picks u = x and v = z, and its low bit negates u, giving z - x.
  const float u = h < 8 ? x : y;
  const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

float Lerp(float t, float a, float b) { return a + t * (b - a); }

// The lattice coordinate `f` (a whole number) modulo 256, as 0 to 255; any
// finite float, however far beyond the integers' range. Below 2^22 it is
// read from the low bits of 1.5 x 2^23 plus it (exact), which costs neither
// a division nor a conversion (on 32-bit x86 each conversion switches the
// rounding mode twice).
int LatticeCell(float f) {
  // For -1 the sum is 12582911, or 0xBFFFFF, whose low eight bits are 255, the cell just below 0.
  if (std::fabs(f) < 4194304.0f) return static_cast<int>(std::bit_cast<std::uint32_t>(f + 12582912.0f) & 255u);
  return static_cast<int>(std::fmod(f, 256.0f)) & 255;
}

}  // namespace

float Noise3(float x, float y, float z) {
  // NaN and infinities have no lattice cell, and converting them to an integer is undefined, so
  // they give 0 before any lookup.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0;
  const int* p = Permutation();
  const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int X = LatticeCell(fx), Y = LatticeCell(fy), Z = LatticeCell(fz);
  x -= fx;
  y -= fy;
  z -= fz;
  const float u = Fade(x), v = Fade(y), w = Fade(z);
  // Hashes the eight corners of the cell by chained lookups: x picks an entry, y is added and
  // looked up, then z. AA is the corner at low x, y and z, and AA + 1 is its neighbour one step up
  // in z.
  const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z, B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
  const float r = Lerp(w, Lerp(v, Lerp(u, Gradient(p[AA], x, y, z), Gradient(p[BA], x - 1, y, z)),
                               Lerp(u, Gradient(p[AB], x, y - 1, z), Gradient(p[BB], x - 1, y - 1, z))),
                       Lerp(v, Lerp(u, Gradient(p[AA + 1], x, y, z - 1), Gradient(p[BA + 1], x - 1, y, z - 1)),
                            Lerp(u, Gradient(p[AB + 1], x, y - 1, z - 1), Gradient(p[BB + 1], x - 1, y - 1, z - 1))));
  return r < -1 ? -1 : r > 1 ? 1 : r;
}

namespace {

struct Machine {
  const IrProgram& program;
  const UniformValues& uniforms;
  const std::vector<Float4>& inputs;
  int lanes;
  std::vector<Float4> temps;  // [temp * lanes + lane]

  // Fetches the register, then applies swizzle, absolute value and negation in that order, so an
  // operand with both modifiers gives -|x|. A uniform or input past the end of its array reads as
  // zeros; a temporary's index must lie within program.temps.
  Float4 Read(const Operand& o, int lane) const {
    Float4 raw{0, 0, 0, 0};
    switch (o.kind) {
      case OperandKind::kTemp: raw = temps[o.index * lanes + lane]; break;
      case OperandKind::kLiteral:
        for (int c = 0; c < 4; ++c) raw[c] = static_cast<float>(o.literal[c]);
        break;
      case OperandKind::kUniform:
        if (o.index < static_cast<int>(uniforms.size()) && o.offset < static_cast<int>(uniforms[o.index].size()))
          raw = uniforms[o.index][o.offset];
        break;
      case OperandKind::kInput: {
        const std::size_t at = static_cast<std::size_t>(o.index) * lanes + lane;
        if (at < inputs.size()) raw = inputs[at];
        break;
      }
      case OperandKind::kNone: break;
    }
    Float4 v;
    for (int c = 0; c < 4; ++c) {
      float x = raw[o.swizzle[c]];
      if (o.absolute) x = std::fabs(x);
      if (o.negate) x = -x;
      v[c] = x;
    }
    return v;
  }

  // The difference across the quad: right minus left, or bottom minus top.
  Float4 Derivative(const Operand& o, int lane, bool horizontal) const {
    if (lanes != 4) return {0, 0, 0, 0};
    // Lane 3 gives a = 2 and b = 3 horizontally, or a = 1 and b = 3 vertically. The pair is read
    // whether or not its lanes are active.
    const int a = horizontal ? (lane & 2) : (lane & 1);
    const int b = horizontal ? a + 1 : a + 2;
    const Float4 va = Read(o, a), vb = Read(o, b);
    return {vb[0] - va[0], vb[1] - va[1], vb[2] - va[2], vb[3] - va[3]};
  }
};

}  // namespace

ShaderRunResult RunShader(const IrProgram& program, const UniformValues& uniforms, const std::vector<Float4>& inputs,
                          int lanes, TextureSource* textures) {
  TextureSource fallback;
  if (!textures) textures = &fallback;
  if (lanes != 4) lanes = 1;
  Machine m{program, uniforms, inputs, lanes, std::vector<Float4>(program.temps.size() * lanes, Float4{0, 0, 0, 0})};
  ShaderRunResult result;
  result.lanes = lanes;
  result.outputs.assign(program.outputs.size() * lanes, Float4{0, 0, 0, 0});
  // entry_active is the lane mask from before the loop, restored when the loop ends so that lanes
  // which broke out run again after it.
  struct Loop {
    std::size_t begin;
    int rounds_left;
    unsigned entry_active;
  };
  std::vector<Loop> loops;
  unsigned active = (1u << lanes) - 1;
  long steps = 0;
  for (std::size_t pc = 0; pc < program.code.size(); ++pc) {
    // The limit counts instructions, not lanes. A stopped run returns with the outputs written so
    // far.
    if (++steps > kMaxInterpreterSteps) {
      result.error = "the shader ran too long";
      break;
    }
    const IrInst& inst = program.code[pc];
    switch (inst.op) {
      case IrOp::kLoop: {
        int rounds = inst.index;
        if (inst.src[0].kind != OperandKind::kNone) {
          // Counted by an integer constant: the uniform's value plus the bias, within rep's 0 to 255.
          const float v = std::nearbyint(m.Read(inst.src[0], 0)[0]) + static_cast<float>(inst.count);
          // The negated test sends NaN to 0 along with zero and negatives. A uniform of 2.6 with a
          // bias of -1 gives 3 - 1 = 2 rounds.
          rounds = !(v > 0) ? 0 : v > 255 ? 255 : static_cast<int>(v);
        }
        loops.push_back({pc, rounds - 1, active});
        // A loop of no rounds is still stepped through, with no lane active, until its kEndLoop
        // restores the mask.
        if (rounds <= 0) active = 0;
        continue;
      }
      case IrOp::kEndLoop:
        if (loops.empty()) continue;
        if (active && loops.back().rounds_left > 0) {
          --loops.back().rounds_left;
          // The for statement's increment then moves to the first instruction of the body, so
          // kLoop is not run again and its count is not read again.
          pc = loops.back().begin;
          continue;
        }
        active = loops.back().entry_active;
        loops.pop_back();
        continue;
      case IrOp::kBreakIf:
        for (int l = 0; l < lanes; ++l)
          if ((active & (1u << l)) && m.Read(inst.src[0], l)[0] != 0) active &= ~(1u << l);
        continue;
      default: break;
    }
    for (int lane = 0; lane < lanes; ++lane) {
      if (!(active & (1u << lane))) continue;
      Float4 a = m.Read(inst.src[0], lane);
      Float4 r{0, 0, 0, 0};
      switch (inst.op) {
        case IrOp::kDp3: case IrOp::kDp4: {
          const Float4 b = m.Read(inst.src[1], lane);
          float sum = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
          if (inst.op == IrOp::kDp4) sum += a[3] * b[3];
          r = {sum, sum, sum, sum};
          break;
        }
        case IrOp::kDsx: case IrOp::kDsy:
          r = m.Derivative(inst.src[0], lane, inst.op == IrOp::kDsx);
          break;
        case IrOp::kNoise: {
          const int w = inst.src[0].width;
          const float n = Noise3(a[0], w > 1 ? a[1] : 0, w > 2 ? a[2] : 0);
          r = {n, n, n, n};
          break;
        }
        case IrOp::kTex: {
          Float4 coord = a;
          float lod = 0;
          Float4 dx = m.Derivative(inst.src[0], lane, true), dy = m.Derivative(inst.src[0], lane, false);
          if (inst.form == TexForm::kProj && coord[3] != 0) {
            for (int c = 0; c < 3; ++c) coord[c] /= coord[3];
          }
          if (inst.form == TexForm::kBias || inst.form == TexForm::kLod) lod = coord[3];
          if (inst.form == TexForm::kGrad) {
            dx = m.Read(inst.src[1], lane);
            dy = m.Read(inst.src[2], lane);
          }
          r = textures->Sample(inst.sampler, inst.form, coord, lod, dx, dy);
          break;
        }
        case IrOp::kLoadUniform: {
          const float at = std::nearbyint(a[0]);
          r = {0, 0, 0, 0};
          // The range test comes before the conversion to int, and NaN fails it, leaving zeros.
          // With offset 4 and stride 3, element 2 is register 4 + 2 * 3 = 10.
          if (at >= 0 && at < inst.count && inst.uniform >= 0 && inst.uniform < static_cast<int>(m.uniforms.size())) {
            const std::size_t reg = static_cast<std::size_t>(inst.offset + static_cast<int>(at) * inst.stride);
            if (reg < m.uniforms[inst.uniform].size()) r = m.uniforms[inst.uniform][reg];
          }
          break;
        }
        case IrOp::kKill:
          // inst.index is the number of components to test. A killed lane stays active, so its
          // later outputs are still written and the caller must look at killed.
          for (int c = 0; c < inst.index; ++c)
            if (a[c] < 0) result.killed[lane] = true;
          continue;
        case IrOp::kOutput:
          result.outputs[inst.index * lanes + lane] = a;
          continue;
        default: {
          const Float4 b = m.Read(inst.src[1], lane);
          const Float4 c = m.Read(inst.src[2], lane);
          for (int k = 0; k < 4; ++k) r[k] = EvalComponent(inst.op, a[k], b[k], c[k]);
          break;
        }
      }
      if (inst.dst < 0) continue;
      Float4& d = m.temps[inst.dst * lanes + lane];
      // The lane's r was computed in full first, so an instruction may swizzle its own
      // destination, as in r0.xy = r0.yx.
      for (int k = 0; k < 4; ++k)
        if (inst.mask & (1 << k)) d[k] = inst.saturate ? SaturateValue(r[k]) : r[k];
    }
  }
  result.steps = steps;
  return result;
}

}  // namespace hlsl
