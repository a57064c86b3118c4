// Code selection: registers for the shader's constants, inputs, outputs
// and samplers, then machine instructions for each instruction of the
// intermediate form, made legal for the profile (swizzles, source
// modifiers, register read limits, instructions it lacks).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "hlsl/codegen_internal.h"
#include "hlsl/lower.h"

namespace hlsl {

using namespace d3d9;

bool IsPixel(const Profile& p) { return p.stage == Stage::kPixel; }
bool IsMajor3(const Profile& p) { return p.major >= 3; }

namespace {

// The bit pattern is copied with memcpy because reading a float through an integer pointer would
// break the aliasing rules. Run stores the same bits in the def instructions, so a literal reaches
// the shader unchanged.
std::uint32_t FloatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Literals are compared by bits and not by value: 0.0 and -0.0 stay two different literals, and a
// NaN matches a NaN of the same pattern, which == would never report.
bool SameBits(float a, float b) { return FloatBits(a) == FloatBits(b); }

// The comparison is exact, so a name in lower case or with its index still attached is not found.
// Callers take -1 as "not a semantic of this profile" and report the error themselves.
int UsageOf(const std::string& name) {
  static const struct { const char* name; int usage; } kUsages[] = {
      {"POSITION", kUsagePosition}, {"BLENDWEIGHT", kUsageBlendWeight}, {"BLENDINDICES", kUsageBlendIndices},
      {"NORMAL", kUsageNormal}, {"PSIZE", kUsagePSize}, {"TEXCOORD", kUsageTexCoord}, {"TANGENT", kUsageTangent},
      {"BINORMAL", kUsageBinormal}, {"TESSFACTOR", kUsageTessFactor}, {"POSITIONT", kUsagePositionT},
      {"COLOR", kUsageColor}, {"FOG", kUsageFog}, {"DEPTH", kUsageDepth}, {"SAMPLE", kUsageSample}};
  for (const auto& u : kUsages)
    if (name == u.name) return u.usage;
  return -1;
}

// Bit 31 is set in every dcl token. The rest of the token depends on the caller: usage and usage
// index for shader inputs and outputs, the texture type for samplers, 0 where the register alone
// says enough.
MachineInst Declaration(std::uint32_t dcl, int type, int index, std::uint8_t mask) {
  MachineInst d;
  d.opcode = kDcl;
  d.dcl = 0x80000000u | dcl;
  d.has_dst = true;
  d.dst.type = type;
  d.dst.index = index;
  d.dst.mask = mask;
  return d;
}

// The written components by the source component they read: (that
// component's first position, every position reading it), for scalar
// instructions that write all the components reading one value at once.
std::vector<std::pair<int, std::uint8_t>> ComponentGroups(std::uint8_t mask, const std::uint8_t* swizzle) {
  // With mask xyzw and swizzle .xxyx the groups are (0, xyw) and (2, z): two scalar instructions
  // instead of four. Components outside the mask appear in no group, and an empty mask gives no
  // groups.
  std::vector<std::pair<int, std::uint8_t>> groups;
  std::uint8_t done = 0;
  for (int c = 0; c < 4; ++c) {
    if (!(mask & (1 << c)) || (done & (1 << c))) continue;
    std::uint8_t group = 0;
    for (int k = c; k < 4; ++k)
      if ((mask & (1 << k)) && swizzle[k] == swizzle[c]) group |= static_cast<std::uint8_t>(1 << k);
    done |= group;
    groups.push_back({c, group});
  }
  return groups;
}

}  // namespace

// Only the positions given are looked at, so .xyxx counts as identity when just x and y are read.
// With no positions the answer is true.
bool IsIdentity(const MachineSrc& s, std::uint8_t positions) {
  for (int p = 0; p < 4; ++p)
    if ((positions & (1 << p)) && s.swizzle[p] != p) return false;
  return true;
}

void FillUnreadPositions(MachineSrc& s, std::uint8_t positions) {
  if (!positions) return;
  const bool identity = IsIdentity(s, positions);
  int last = 0;
  for (int p = 0; p < 4; ++p)
    if (positions & (1 << p)) last = p;
  for (int p = 0; p < 4; ++p)
    if (!(positions & (1 << p))) s.swizzle[p] = identity && positions != 0x1 ? static_cast<std::uint8_t>(p) : s.swizzle[last];
}

// The result is the highest register in use plus one, not the number of registers taken: with only
// c0 and c5 used it is 6. Registers taken for literals count too, since they are marked in the
// same table.
int CodeGenerator::ConstantsInUse() const {
  int n = 0;
  for (std::size_t i = 0; i < constant_used_.size(); ++i)
    if (constant_used_[i]) n = static_cast<int>(i) + 1;
  return n;
}

// Places the uniforms in the float constant registers and leaves constant_used_ behind as the map
// of what is free. It has to run before any instruction is selected, because Source needs
// uniform_base_ and NewLiteralRegister takes its registers from the gaps left here.
bool CodeGenerator::AssignConstants() {
  // A base of -1 marks a uniform that got no registers, either because it is not used or because
  // no instruction reads it as a float constant.
  uniform_base_.assign(ir_.uniforms.size(), -1);
  constant_used_.assign(profile_.float_constants, false);
  auto fits = [&](int base, int count) {
    // The range check comes first because constant_used_ has exactly float_constants entries, and
    // the loop below indexes it without another test.
    if (base < 0 || base + count > profile_.float_constants) return false;
    for (int r = base; r < base + count; ++r)
      if (constant_used_[r]) return false;
    return true;
  };
  // A parameter takes its registers up to the last one the code reads
  // (all of an array read at a run-time index).
  std::vector<int> count(ir_.uniforms.size(), 0);
  auto reads = [&](int slot, int last) {
    if (slot >= 0 && slot < static_cast<int>(count.size())) count[slot] = std::max(count[slot], last + 1);
  };
  for (const IrInst& inst : ir_.code) {
    if (inst.op == IrOp::kLoop) continue;  // a loop count goes to an integer register
    for (const Operand& o : inst.src)
      if (o.kind == OperandKind::kUniform) reads(o.index, o.offset);
    // The last register an indexed read can reach counts, whatever the index turns out to be at
    // run time. With offset 1, count 4 and stride 3 that is register 1 + 3 * 3 = 10, so the
    // uniform needs 11 registers.
    if (inst.op == IrOp::kLoadUniform) reads(inst.uniform, inst.offset + (inst.count - 1) * inst.stride);
  }
  auto take = [&](int slot, int base) {
    const IrUniform& u = ir_.uniforms[slot];
    for (int r = base; r < base + count[slot]; ++r) constant_used_[r] = true;
    uniform_base_[slot] = base;
    code_.constants.push_back(ConstantRange{slot, u.parameter, u.name, base, count[slot]});
  };
  // Uniforms with register(cN) first, the rest as the reference places
  // them: the ones taking more registers first, in declaration order
  // among equals.
  std::vector<int> order;
  for (std::size_t i = 0; i < ir_.uniforms.size(); ++i)
    if (ir_.uniforms[i].used && count[i] > 0) order.push_back(static_cast<int>(i));
  // (The preshader's values after the parameters, in the order it makes them.)
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const IrUniform& x = ir_.uniforms[a];
    const IrUniform& y = ir_.uniforms[b];
    if ((x.derived >= 0) != (y.derived >= 0)) return y.derived >= 0;
    if (x.derived >= 0) return x.derived < y.derived;
    if (count[a] != count[b]) return count[a] > count[b];
    return x.parameter < y.parameter;
  });
  int needed = 0;
  for (int slot : order) needed += count[slot];
  // Fixed registers are all taken before the search starts, so a freely placed uniform can never
  // occupy a register that another one asks for by number.
  for (int slot : order) {
    const IrUniform& u = ir_.uniforms[slot];
    if (u.fixed_register < 0) continue;
    if (!fits(u.fixed_register, count[slot])) {
      Error("'" + u.name + "' cannot have register c" + std::to_string(u.fixed_register) + ": taken or beyond the " +
            std::to_string(profile_.float_constants) + " constant registers of " + profile_.name);
      return false;
    }
    take(slot, u.fixed_register);
  }
  for (int slot : order) {
    const IrUniform& u = ir_.uniforms[slot];
    if (u.fixed_register >= 0) continue;
    // First fit from c0 up, and a uniform's registers must be adjacent. If c2 is fixed for another
    // uniform, one of three registers goes to c3, and a later one of a single register still gets
    // c0.
    int base = 0;
    while (base < profile_.float_constants && !fits(base, count[slot])) ++base;
    if (base >= profile_.float_constants) {
      Error("too many constants: the shader's parameters need " + std::to_string(needed) + " constant registers, " +
            profile_.name + " has " + std::to_string(profile_.float_constants));
      return false;
    }
    take(slot, base);
  }
  return true;
}

// Gives each input that is read its register and declaration. inputs_ grows by one entry for each
// entry of ir_.inputs, read or not, because Source looks registers up by the operand's input
// index.
bool CodeGenerator::AssignInputs() {
  const bool pixel = IsPixel(profile_);
  int next = 0;
  std::vector<bool> read(ir_.inputs.size(), false);
  for (const IrInst& inst : ir_.code)
    for (const Operand& o : inst.src)
      if (o.kind == OperandKind::kInput && o.index < static_cast<int>(read.size())) read[o.index] = true;
  for (std::size_t k = 0; k < ir_.inputs.size(); ++k) {
    const IrSemantic& in = ir_.inputs[k];
    if (!read[k]) {
      inputs_.push_back(RegisterRef{kInput, 0});  // never read: no register, no declaration
      continue;
    }
    error_location_ = in.location;
    const std::string semantic = in.name + std::to_string(in.index);
    RegisterRef r;
    // The low in.width bits: a float3 has width 3 and mask (1 << 3) - 1 = 0x7, which is xyz.
    const std::uint8_t mask = static_cast<std::uint8_t>((1 << in.width) - 1);
    if (pixel && (in.name == "VPOS" || in.name == "VFACE")) {
      if (!IsMajor3(profile_)) {
        Error(in.name + " needs ps_3_0, not " + profile_.name);
        return false;
      }
      // Position and face are not ordinary inputs: they live in the misc registers, use up none of
      // the numbered inputs and are declared without a usage. Position has only x and y.
      r = {kMisc, in.name == "VPOS" ? kMiscPosition : kMiscFace};
      decls_.push_back(Declaration(0, r.type, r.index, in.name == "VPOS" ? 0x3 : 0xF));
    } else if (pixel && !IsMajor3(profile_)) {
      // Before ps_3_0 the semantic index is the register number itself, so TEXCOORD3 is always t3
      // and COLOR1 always v1. That is why the index is bounded here and no counter is used.
      if (in.name == "TEXCOORD" && in.index < 8) {
        r = {kTexture, in.index};
      } else if (in.name == "COLOR" && in.index < 2) {
        r = {kInput, in.index};
      } else {
        Error("semantic " + semantic + " is no " + profile_.name + " input (TEXCOORD0 to TEXCOORD7, COLOR0 and COLOR1 are)");
        return false;
      }
      decls_.push_back(Declaration(0, r.type, r.index, 0xF));
      decls_.back().dst.centroid = in.centroid;
    } else {
      const int usage = UsageOf(in.name);
      if (usage < 0) {
        Error("semantic " + semantic + " is no " + profile_.name + " input");
        return false;
      }
      if (next >= profile_.inputs) {
        Error(std::string("too many inputs: ") + profile_.name + " has " + std::to_string(profile_.inputs) + " input registers");
        return false;
      }
      // From here registers are numbered in the order of the inputs that are read, and the
      // semantic is carried only by the declaration. The usage sits in the low bits and its index
      // from bit 16 up, so TEXCOORD3 adds 0x30000 to the usage number.
      r = {kInput, next++};
      decls_.push_back(Declaration(static_cast<std::uint32_t>(usage) | (static_cast<std::uint32_t>(in.index) << 16), r.type, r.index,
                                   pixel ? mask : 0xF));
      decls_.back().dst.centroid = pixel && in.centroid;
    }
    inputs_.push_back(r);
  }
  return true;
}

// Maps each output semantic to a register, one entry in outputs_ for each entry of ir_.outputs,
// since the kOutput instruction finds its register by that index.
bool CodeGenerator::AssignOutputs() {
  const bool pixel = IsPixel(profile_);
  bool position = false;
  int next = 0;
  for (const IrSemantic& out : ir_.outputs) {
    error_location_ = out.location;
    const std::string semantic = out.name + std::to_string(out.index);
    // Type -1 means no register was found. Each branch below sets r only for what its profile
    // accepts, so one test after them reports everything that was not matched.
    RegisterRef r{-1, 0};
    if (pixel) {
      if (out.name == "COLOR" && out.index < 4) r = {kColorOut, out.index};
      else if (out.name == "DEPTH" && out.index == 0) r = {kDepthOut, 0};
    } else if (!IsMajor3(profile_)) {
      // Before vs_3_0 each output has a register of its own kind and needs no declaration.
      // Position, fog and point size are three indices of the same rasterizer register type.
      if (out.name == "POSITION" && out.index == 0) r = {kRastOut, kRastPosition};
      else if (out.name == "FOG" && out.index == 0) r = {kRastOut, kRastFog};
      else if (out.name == "PSIZE" && out.index == 0) r = {kRastOut, kRastPointSize};
      else if (out.name == "COLOR" && out.index < 2) r = {kAttrOut, out.index};
      else if (out.name == "TEXCOORD" && out.index < 8) r = {kTexCrdOut, out.index};
    } else {
      const int usage = UsageOf(out.name);
      // vs_3_0 has twelve output registers of one kind, o0 to o11, handed out in order. The
      // declaration is what ties each of them to its semantic.
      if (usage >= 0 && next < 12) {
        r = {kOutput, next++};
        decls_.push_back(Declaration(static_cast<std::uint32_t>(usage) | (static_cast<std::uint32_t>(out.index) << 16), r.type, r.index,
                                     usage == kUsagePosition ? 0xF : static_cast<std::uint8_t>((1 << out.width) - 1)));
      }
    }
    if (r.type < 0) {
      Error("semantic " + semantic + " is no " + profile_.name + " output");
      return false;
    }
    position = position || out.name == "POSITION";
    outputs_.push_back(r);
  }
  // Checked after the loop because the semantics may come in any order. The error is given the
  // shader's own location, as there is no output to point at.
  if (!pixel && !position) {
    error_location_ = location_;
    Error("a vertex shader must write POSITION");
    return false;
  }
  return true;
}

// Gives registers to the samplers some texture instruction reads. It returns nothing: when the
// registers run out it reports an error and stops, and Run notices that by the error count.
void CodeGenerator::AssignSamplers() {
  std::vector<bool> taken(16, false);
  sampler_regs_.assign(ir_.samplers.size(), -1);
  std::vector<bool> used(ir_.samplers.size(), false);
  for (const IrInst& inst : ir_.code)
    if (inst.op == IrOp::kTex && inst.sampler >= 0) used[inst.sampler] = true;
  // One block of registers per sampler parameter, in declaration order: a
  // sampler array takes its elements' up to the last one used.
  struct Block {
    int parameter = -1, count = 0, fixed = -1;
    std::vector<int> samplers;
  };
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < ir_.samplers.size(); ++i) {
    if (!used[i]) continue;
    const IrSampler& s = ir_.samplers[i];
    // A negative element stands for a sampler that is not part of an array and counts as element
    // 0.
    const int element = std::max(s.element, 0);
    auto b = std::find_if(blocks.begin(), blocks.end(), [&](const Block& x) { return x.parameter == s.parameter; });
    if (b == blocks.end()) b = blocks.insert(blocks.end(), Block{s.parameter, 0, -1, {}});
    // Elements that are not used still hold a place below the last used one: if only element 2 of
    // an array is sampled, the block takes three registers and element 2 has the third.
    b->count = std::max(b->count, element + 1);
    // The block's base is worked back from the element: element 2 fixed at s5 puts the block at
    // s3.
    if (s.fixed_register >= 0) b->fixed = s.fixed_register - element;
    b->samplers.push_back(static_cast<int>(i));
  }
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.parameter < b.parameter; });
  auto fits = [&](int base, int count) {
    if (base < 0 || base + count > profile_.samplers) return false;
    for (int r = base; r < base + count; ++r)
      if (taken[r]) return false;
    return true;
  };
  // Blocks with a fixed place go first. One whose registers do not fit is left unplaced here and
  // then goes through the same first-fit search as the others.
  std::vector<bool> placed(blocks.size(), false);
  auto place = [&](std::size_t k, int base) {
    for (int r = base; r < base + blocks[k].count; ++r) taken[r] = true;
    for (int i : blocks[k].samplers) sampler_regs_[i] = base + std::max(ir_.samplers[i].element, 0);
    placed[k] = true;
  };
  for (std::size_t k = 0; k < blocks.size(); ++k)
    if (blocks[k].fixed >= 0 && fits(blocks[k].fixed, blocks[k].count)) place(k, blocks[k].fixed);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    if (placed[k]) continue;
    int base = 0;
    while (base < profile_.samplers && !fits(base, blocks[k].count)) ++base;
    if (base >= profile_.samplers) {
      error_location_ = location_;
      Error(std::string("too many samplers: ") + profile_.name + " has " + std::to_string(profile_.samplers));
      return;
    }
    place(k, base);
  }
  for (std::size_t i = 0; i < ir_.samplers.size(); ++i) {
    if (sampler_regs_[i] < 0) continue;
    const IrSampler& s = ir_.samplers[i];
    const int kind = s.dim == ObjectDim::kCube ? kTextureCube : s.dim == ObjectDim::k3D ? kTextureVolume : kTexture2D;
    // The texture type belongs in the sampler's dcl token from bit 27 up, where the Direct3D 9
    // token format keeps it.
    decls_.push_back(Declaration(static_cast<std::uint32_t>(kind) << 27, kSampler, sampler_regs_[i], 0xF));
    code_.samplers.push_back(SamplerRegister{sampler_regs_[i], static_cast<int>(i), s.parameter, s.name, s.dim});
  }
}

// Returns a source that reads the given values in the given positions, using as few constant
// registers as it can. Values outside the positions are ignored. Registers already handed out may
// still gain components, because the def instructions are built only after the whole body has been
// selected.
MachineSrc CodeGenerator::LiteralSource(const float* values, std::uint8_t positions) {
  // One value in every read position: a component of any literal register.
  bool scalar = true;
  float first = 0;
  bool have = false;
  for (int p = 0; p < 4; ++p) {
    if (!(positions & (1 << p))) continue;
    if (!have) {
      first = values[p];
      have = true;
    } else if (!SameBits(first, values[p])) {
      scalar = false;
    }
  }
  // Nothing is read, so any literal will do.
  if (!have) return ScalarLiteral(0);
  if (scalar) return ScalarLiteral(first);
  // Several values: a register holding them in their positions.
  for (Literal& l : literals_) {
    bool fits = true;
    // A register fits if each wanted component is either still undefined there or already holds
    // the same bits. A register with only x = 1 defined can serve (1, 2) in xy: y becomes 2, and
    // earlier readers of x are not affected.
    for (int p = 0; p < 4; ++p)
      if ((positions & (1 << p)) && (l.defined & (1 << p)) && !SameBits(l.values[p], values[p])) fits = false;
    if (!fits) continue;
    for (int p = 0; p < 4; ++p)
      if (positions & (1 << p)) {
        l.values[p] = values[p];
        l.defined |= static_cast<std::uint8_t>(1 << p);
      }
    return MachineSrc{d3d9::kConst, l.reg, {0, 1, 2, 3}, kModNone};
  }
  return MachineSrc{d3d9::kConst, NewLiteralRegister(values, positions), {0, 1, 2, 3}, kModNone};
}

// Takes the lowest constant register that neither a uniform nor another literal holds. When none
// is left it reports the error and returns 0 so that selection can go on; Run discards the result
// because of the error count.
int CodeGenerator::NewLiteralRegister(const float values[4], std::uint8_t defined) {
  int reg = 0;
  while (reg < static_cast<int>(constant_used_.size()) && constant_used_[reg]) ++reg;
  if (reg >= profile_.float_constants) {
    Error(std::string("too many constants: with the literal values the shader needs more than the ") +
          std::to_string(profile_.float_constants) + " constant registers of " + profile_.name);
    return 0;
  }
  constant_used_[reg] = true;
  Literal l{reg, {0, 0, 0, 0}, defined};
  for (int p = 0; p < 4; ++p)
    if (defined & (1 << p)) l.values[p] = values[p];
  literals_.push_back(l);
  return reg;
}

// Tries the cheapest way first: a component that already holds the value, then an undefined
// component of a literal register, then a new register. Packing scalars this way also helps the
// read limits in Push, where two literals in one register count as a single constant.
MachineSrc CodeGenerator::ScalarLiteral(float value) {
  for (const Literal& l : literals_)
    for (int c = 0; c < 4; ++c)
      if ((l.defined & (1 << c)) && SameBits(l.values[c], value)) {
        const auto s = static_cast<std::uint8_t>(c);
        return MachineSrc{d3d9::kConst, l.reg, {s, s, s, s}, kModNone};
      }
  for (Literal& l : literals_)
    for (int c = 0; c < 4; ++c)
      if (!(l.defined & (1 << c))) {
        l.values[c] = value;
        l.defined |= static_cast<std::uint8_t>(1 << c);
        const auto s = static_cast<std::uint8_t>(c);
        return MachineSrc{d3d9::kConst, l.reg, {s, s, s, s}, kModNone};
      }
  const float values[4] = {value, 0, 0, 0};
  return MachineSrc{d3d9::kConst, NewLiteralRegister(values, 0x1), {0, 0, 0, 0}, kModNone};
}

// Unlike LiteralSource this neither fills up a partly defined register nor reduces equal values to
// one component: the match must have all four components defined with the same bits.
MachineSrc CodeGenerator::VectorLiteral(const float values[4]) {
  // Needs its own register with all four values (sincos constants).
  for (const Literal& l : literals_) {
    bool same = l.defined == 0xF;
    for (int c = 0; c < 4 && same; ++c) same = SameBits(l.values[c], values[c]);
    if (same) return MachineSrc{d3d9::kConst, l.reg, {0, 1, 2, 3}, kModNone};
  }
  return MachineSrc{d3d9::kConst, NewLiteralRegister(values, 0xF), {0, 1, 2, 3}, kModNone};
}

// Turns an operand of the intermediate form into a machine source. The positions matter only for
// literals, where they decide which values need a place; other operands keep their full swizzle.
// The result may still be illegal for the profile, which Push puts right.
MachineSrc CodeGenerator::Source(const Operand& o, std::uint8_t positions) {
  if (o.kind == OperandKind::kLiteral) {
    float values[4];
    for (int p = 0; p < 4; ++p) values[p] = LiteralComponent(o, p);
    return LiteralSource(values, positions);
  }
  MachineSrc s;
  switch (o.kind) {
    // Temps keep their number from the intermediate form. Run starts NewVirtual's numbers after
    // the last of these, so the two kinds never collide.
    case OperandKind::kTemp: s.type = kVirtualTemp; s.index = o.index; break;
    case OperandKind::kUniform:
      s.type = d3d9::kConst;
      s.index = (o.index < static_cast<int>(uniform_base_.size()) ? uniform_base_[o.index] : 0) + o.offset;
      break;
    case OperandKind::kInput: s.type = inputs_[o.index].type; s.index = inputs_[o.index].index; break;
    default: break;
  }
  for (int p = 0; p < 4; ++p) s.swizzle[p] = o.swizzle[p];
  // With both flags set the absolute value is taken first and then negated: -|x|, not |-x|.
  s.modifier = o.absolute ? (o.negate ? kModAbsNegate : kModAbs) : (o.negate ? kModNegate : kModNone);
  return s;
}

MachineDst CodeGenerator::TempDst(int temp, std::uint8_t mask) { return MachineDst{kVirtualTemp, temp, mask, false}; }

// The component is a position in the source's swizzle, not a register component: position 1 of
// .zwxy gives .wwww. The modifier is kept.
MachineSrc CodeGenerator::Replicate(const MachineSrc& src, int component) {
  MachineSrc r = src;
  const std::uint8_t c = src.swizzle[component];
  r.swizzle[0] = r.swizzle[1] = r.swizzle[2] = r.swizzle[3] = c;
  return r;
}

void CodeGenerator::Emit(std::uint32_t opcode, MachineDst dst, std::vector<MachineSrc> src, std::vector<std::uint8_t> positions,
                         std::uint32_t control) {
  MachineInst inst;
  inst.opcode = opcode;
  inst.control = control;
  inst.has_dst = true;
  inst.dst = dst;
  inst.src = std::move(src);
  // Sources without a position mask of their own are read where the destination is written, and
  // surplus masks are dropped. Instructions that read other components than they write, such as
  // dp3, have to pass their masks.
  positions.resize(inst.src.size(), dst.mask);
  Push(inst, positions.data());
}

// Copies a source into a new temp, which settles its swizzle and modifier, and returns the plain
// temp. The move goes through Push as well, so a modifier or swizzle the profile lacks is dealt
// with there; having one source, it cannot exceed the read limits.
MachineSrc CodeGenerator::Materialize(const MachineSrc& src, std::uint8_t positions) {
  const int t = NewVirtual();
  Emit(kMov, TempDst(t, positions), {src}, {positions});
  return MachineSrc{kVirtualTemp, t, {0, 1, 2, 3}, kModNone};
}

// Makes an instruction legal for the profile and appends it to the body. Each helper instruction
// is emitted through Emit, and so through Push again, before the instruction itself is appended,
// so its result is ready when it is read. The steps depend on their order: modifiers and swizzles
// are settled first, then texture coordinates, and the read limits last, on the registers that
// really remain.
void CodeGenerator::Push(MachineInst inst, const std::uint8_t* read_positions) {
  const bool texture_op = inst.opcode == kTex || inst.opcode == kTexLdl || inst.opcode == kTexLdd;
  // A scalar instruction reads the one component its source's replicate
  // swizzle names (the device takes .w of any other swizzle), so the whole
  // swizzle is read there.
  std::uint8_t positions[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < inst.src.size() && i < 4; ++i) {
    const bool scalar = inst.opcode == kRcp || inst.opcode == kRsq || inst.opcode == kExp || inst.opcode == kLog ||
                        inst.opcode == kPow || (inst.opcode == kSinCos && i == 0);
    positions[i] = scalar ? 0xF : read_positions[i];
  }
  for (std::size_t i = 0; i < inst.src.size(); ++i) {
    MachineSrc& s = inst.src[i];
    // Samplers and integer constants carry no swizzle or modifier that would need work.
    if (s.type == kSampler || s.type == kConstInt) continue;
    // |x| without the source modifier: an abs instruction first.
    if ((s.modifier == kModAbs || s.modifier == kModAbsNegate) && !profile_.source_abs) {
      const bool negate = s.modifier == kModAbsNegate;
      MachineSrc plain = s;
      plain.modifier = kModNone;
      // The same |register.swizzle| is made once (registers other than
      // loop-carried temps never change).
      std::string key = std::to_string(plain.type) + ":" + std::to_string(plain.index) + ":";
      // Unread positions are written as '_' so that two reads differing only there share one temp,
      // while a read of more components gets its own.
      for (int p = 0; p < 4; ++p) key += (positions[i] & (1 << p)) ? static_cast<char>('0' + plain.swizzle[p]) : '_';
      const bool cacheable = !(plain.type == kVirtualTemp && plain.index < static_cast<int>(ir_.temps.size()) && ir_.temps[plain.index].pinned);
      auto found = abs_cache_.find(key);
      int t;
      if (cacheable && found != abs_cache_.end()) {
        t = found->second;
      } else {
        t = NewVirtual();
        // vs_1_1 has no abs instruction, but |x| is max(x, -x): for x = -3 that is max(-3, 3) = 3.
        if (profile_.stage == Stage::kVertex && profile_.major < 2) {
          MachineSrc neg = plain;
          neg.modifier = kModNegate;
          Emit(kMax, TempDst(t, positions[i]), {plain, neg}, {positions[i], positions[i]});
        } else {
          Emit(kAbs, TempDst(t, positions[i]), {plain}, {positions[i]});
        }
        if (cacheable) abs_cache_[key] = t;
      }
      // The negation stays on the read of the temp, so |x| and -|x| share the same cached value.
      s = MachineSrc{kVirtualTemp, t, {0, 1, 2, 3}, negate ? kModNegate : kModNone};
    }
    // ps_2_0 knows five swizzles; others are built with replicating moves.
    if (!profile_.arbitrary_swizzle && !AllowedSwizzle(s.swizzle, positions[i])) {
      const int t = NewVirtual();
      std::uint8_t done = 0;
      // One move for each distinct component read. Reading .yxy in xyz takes two: t.xz from .yyyy,
      // then t.y from .xxxx. A replicated swizzle is allowed, so these moves are not split again.
      for (int p = 0; p < 4; ++p) {
        if (!(positions[i] & (1 << p)) || (done & (1 << p))) continue;
        std::uint8_t mask = 0;
        for (int q = p; q < 4; ++q)
          if ((positions[i] & (1 << q)) && s.swizzle[q] == s.swizzle[p]) mask |= static_cast<std::uint8_t>(1 << q);
        done |= mask;
        MachineSrc part = Replicate(s, p);
        // The modifier is left off the moves because the final read of the temp still carries it;
        // applying it in both places would negate twice.
        part.modifier = kModNone;
        Emit(kMov, TempDst(t, mask), {part}, {mask});
      }
      s = MachineSrc{kVirtualTemp, t, {0, 1, 2, 3}, s.modifier};
    }
    if (profile_.arbitrary_swizzle) FillUnreadPositions(s, positions[i]);
  }
  // Texture coordinates: a temp or an input, unswizzled and unmodified.
  if (texture_op && !inst.src.empty()) {
    MachineSrc& c = inst.src[0];
    // A vertex shader can pass only a temp here. A pixel shader can also pass a texture coordinate
    // register, and from ps_3_0 on an input register.
    const bool plain_reg = c.type == kVirtualTemp || (IsPixel(profile_) && (c.type == kTexture || (IsMajor3(profile_) && c.type == kInput)));
    if (!plain_reg || c.modifier != kModNone || !IsIdentity(c, 0xF)) c = Materialize(c, 0xF);
    // Source 1 is the sampler, so the gradients of texldd start at 2.
    for (std::size_t i = 2; i < inst.src.size(); ++i)
      if (inst.src[i].type != kVirtualTemp || inst.src[i].modifier != kModNone) inst.src[i] = Materialize(inst.src[i], 0xF);
  }
  // Read ports: one constant and one input register per instruction in
  // vertex shaders, two constants and one input in pixel shaders.
  const int max_constants = IsPixel(profile_) ? 2 : 1;
  const int max_inputs = 1;
  std::vector<int> constants, inputs;
  for (std::size_t i = 0; i < inst.src.size(); ++i) {
    MachineSrc& s = inst.src[i];
    const bool is_const = s.type == d3d9::kConst;
    const bool is_input = s.type == kInput || s.type == kTexture;
    if (!is_const && !is_input) continue;
    std::vector<int>& seen = is_const ? constants : inputs;
    // Type and index make one number, so v0 and t0 are different registers although both count
    // against the single input. Reading the same register twice uses one port, whatever the
    // swizzles.
    const int key = s.type * 100000 + s.index;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    if (static_cast<int>(seen.size()) < (is_const ? max_constants : max_inputs)) {
      seen.push_back(key);
      continue;
    }
    // The whole register is copied plainly and the source keeps its own swizzle and modifier, now
    // reading the copy. In a pixel shader mad(c0, c1, c2) becomes a move of c2 to a temp followed
    // by mad(c0, c1, temp).
    MachineSrc whole = s;
    whole.modifier = kModNone;
    for (int p = 0; p < 4; ++p) whole.swizzle[p] = static_cast<std::uint8_t>(p);
    const MachineSrc moved = Materialize(whole, 0xF);
    s.type = moved.type;
    s.index = moved.index;
  }
  body_.push_back(inst);
}

// Writes value clamped to 0..1 into dst. Without the _sat modifier this takes min with 1 and then
// max with 0: 1.5 becomes 1 and stays 1, -0.25 passes the min and becomes 0.
void CodeGenerator::Saturate(MachineDst dst, const MachineSrc& value) {
  if (profile_.saturate) {
    dst.saturate = true;
    Emit(kMov, dst, {value}, {dst.mask});
    return;
  }
  const int t = NewVirtual();
  Emit(kMin, TempDst(t, dst.mask), {value, ScalarLiteral(1)}, {dst.mask, dst.mask});
  Emit(kMax, dst, {MachineSrc{kVirtualTemp, t, {0, 1, 2, 3}, kModNone}, ScalarLiteral(0)}, {dst.mask, dst.mask});
}

// Angles into -pi..pi, all components at once: frac(x / 2pi + 0.5) * 2pi - pi.
MachineSrc CodeGenerator::ReduceAngle(const MachineSrc& x, std::uint8_t mask) {
  constexpr float kTwoPi = 6.28318530717959f;
  if (profile_.stage == Stage::kVertex && profile_.major < 2) {
    Error("sin and cos need vs_2_0 or later");
    return x;
  }
  const int t = NewVirtual();
  const MachineSrc tx{kVirtualTemp, t, {0, 1, 2, 3}, kModNone};
  Emit(kMad, TempDst(t, mask), {x, ScalarLiteral(1.0f / kTwoPi), ScalarLiteral(0.5f)}, {mask, mask, mask});
  Emit(kFrc, TempDst(t, mask), {tx}, {mask});
  Emit(kMad, TempDst(t, mask), {tx, ScalarLiteral(kTwoPi), ScalarLiteral(-3.14159265358979f)}, {mask, mask, mask});
  return tx;
}

// Cosine in .x and sine in .y of a reduced angle (replicated).
int CodeGenerator::SinCos(const MachineSrc& angle) {
  const int u = NewVirtual();
  if (IsMajor3(profile_)) {
    Emit(kSinCos, TempDst(u, 0x3), {angle}, {0x3});
  } else {
    Emit(kSinCos, TempDst(u, 0x3), {angle, VectorLiteral(kSinCosConst1), VectorLiteral(kSinCosConst2)}, {0x3, 0xF, 0xF});
  }
  return u;
}

// Emits the machine instructions for one instruction of the intermediate form. Most cases go
// through finish, which takes care of saturation; those that build their result from several
// instructions collect it in a temp and call Saturate themselves.
void CodeGenerator::Select(const IrInst& inst) {
  error_location_ = inst.location;
  const std::uint8_t mask = inst.mask;
  const MachineDst dst = TempDst(inst.dst, mask);
  auto src = [&](int i, std::uint8_t positions) { return Source(inst.src[i], positions); };
  auto temp_src = [&](int t) { return MachineSrc{kVirtualTemp, t, {0, 1, 2, 3}, kModNone}; };
  // With saturation the result goes through a temp unless the profile has _sat.
  auto finish = [&](std::uint32_t opcode, std::vector<MachineSrc> sources, std::vector<std::uint8_t> positions) {
    // A saturated move needs no temp: the clamp can read the move's source directly.
    if (inst.saturate && !profile_.saturate && opcode == kMov) {
      Saturate(dst, sources[0]);
    } else if (!inst.saturate) {
      Emit(opcode, dst, std::move(sources), std::move(positions));
    } else if (profile_.saturate) {
      MachineDst d = dst;
      d.saturate = true;
      Emit(opcode, d, std::move(sources), std::move(positions));
    } else {
      const int t = NewVirtual();
      Emit(opcode, TempDst(t, mask), std::move(sources), std::move(positions));
      Saturate(dst, temp_src(t));
    }
  };
  switch (inst.op) {
    case IrOp::kMov: finish(kMov, {src(0, mask)}, {mask}); return;
    case IrOp::kAdd: finish(kAdd, {src(0, mask), src(1, mask)}, {mask, mask}); return;
    case IrOp::kMul: finish(kMul, {src(0, mask), src(1, mask)}, {mask, mask}); return;
    case IrOp::kMad: finish(kMad, {src(0, mask), src(1, mask), src(2, mask)}, {mask, mask, mask}); return;
    case IrOp::kMin: finish(kMin, {src(0, mask), src(1, mask)}, {mask, mask}); return;
    case IrOp::kMax: finish(kMax, {src(0, mask), src(1, mask)}, {mask, mask}); return;
    // A dot product reads three or four components whatever it writes, so its position masks are
    // fixed and do not follow the destination mask.
    case IrOp::kDp3: finish(kDp3, {src(0, 0x7), src(1, 0x7)}, {0x7, 0x7}); return;
    case IrOp::kDp4: finish(kDp4, {src(0, 0xF), src(1, 0xF)}, {0xF, 0xF}); return;
    case IrOp::kDsx: case IrOp::kDsy: finish(inst.op == IrOp::kDsx ? kDsx : kDsy, {src(0, mask)}, {mask}); return;
    case IrOp::kSin: case IrOp::kCos: {
      // One sincos gives both of a value: each is made once and kept for
      // the other (what a loop made is forgotten when it ends).
      const int t = inst.saturate ? NewVirtual() : -1;
      const MachineDst target = t >= 0 ? TempDst(t, mask) : dst;
      const MachineSrc original = src(0, mask);
      const Operand& o = inst.src[0];
      // Literals are left out because the key holds no value, only the operand's place. Pinned
      // temps are left out because a loop changes them, so the same key could mean a different
      // angle later.
      const bool cacheable = o.kind != OperandKind::kLiteral && !(o.kind == OperandKind::kTemp && ir_.temps[o.index].pinned);
      auto key = [&](int c) {
        return std::to_string(static_cast<int>(o.kind)) + ":" + std::to_string(o.index) + ":" + std::to_string(o.offset) + ":" +
               std::to_string(o.swizzle[c]) + (o.negate ? "n" : "") + (o.absolute ? "a" : "");
      };
      // Only the components without a cached result have their angle reduced. When everything is
      // cached, neither the reduction nor a sincos is emitted, just the moves.
      std::uint8_t missing = 0;
      for (int c = 0; c < 4; ++c)
        if ((mask & (1 << c)) && (!cacheable || !trig_cache_.count(key(c)))) missing |= static_cast<std::uint8_t>(1 << c);
      const MachineSrc x = missing ? ReduceAngle(original, missing) : original;
      // Components in one group read the same source component and so have the same key; the
      // missing bit of the first one speaks for all of them.
      for (const auto& [c, group] : ComponentGroups(mask, original.swizzle)) {
        int u;
        if (missing & (1 << c)) {
          u = SinCos(Replicate(x, c));
          if (cacheable) trig_cache_[key(c)] = u;
        } else {
          u = trig_cache_[key(c)];
        }
        MachineDst d = target;
        d.mask = group;
        // SinCos leaves the cosine in x and the sine in y, so the part is a component number.
        const std::uint8_t part = inst.op == IrOp::kSin ? 1 : 0;
        Emit(kMov, d, {MachineSrc{kVirtualTemp, u, {part, part, part, part}, kModNone}}, {group});
      }
      if (t >= 0) Saturate(dst, temp_src(t));
      return;
    }
    case IrOp::kRcp: case IrOp::kRsq: case IrOp::kExp2: case IrOp::kLog2: case IrOp::kFrc: {
      const bool frc_vs11 = inst.op == IrOp::kFrc && profile_.stage == Stage::kVertex && profile_.major < 2;
      if (inst.op == IrOp::kFrc && !frc_vs11) {
        finish(kFrc, {src(0, mask)}, {mask});
        return;
      }
      const int t = inst.saturate ? NewVirtual() : -1;
      const MachineDst target = t >= 0 ? TempDst(t, mask) : dst;
      const MachineSrc x = src(0, mask);
      // One scalar instruction per source component, writing every
      // component that reads it.
      for (const auto& [c, group] : ComponentGroups(mask, x.swizzle)) {
        MachineDst d = target;
        d.mask = group;
        if (inst.op == IrOp::kFrc) {
          // vs_1_1 writes frc to .y only.
          const int f = NewVirtual();
          Emit(kFrc, TempDst(f, 0x2), {Replicate(x, c)}, {0x2});
          Emit(kMov, d, {MachineSrc{kVirtualTemp, f, {1, 1, 1, 1}, kModNone}}, {group});
        } else {
          const std::uint32_t op = inst.op == IrOp::kRcp ? kRcp : inst.op == IrOp::kRsq ? kRsq : inst.op == IrOp::kExp2 ? kExp : kLog;
          Emit(op, d, {Replicate(x, c)}, {group});
        }
      }
      if (t >= 0) Saturate(dst, temp_src(t));
      return;
    }
    // Vertex shaders have slt and sge; pixel shaders build them from cmp, which takes its second
    // source where the first is >= 0 and its third elsewhere. For 2 < 3 the difference is -1, so
    // cmp takes the third source, 1. The result is 0 or 1, so saturation would change nothing and
    // is not applied.
    case IrOp::kSlt: case IrOp::kSge: {
      if (!IsPixel(profile_)) {
        finish(inst.op == IrOp::kSlt ? kSlt : kSge, {src(0, mask), src(1, mask)}, {mask, mask});
        return;
      }
      // a - b >= 0 chooses.
      const int t = NewVirtual();
      MachineSrc b = src(1, mask);
      // Negating a source flips its modifier: x becomes -x, -x becomes x, |x| becomes -|x| and
      // -|x| becomes |x|. No extra instruction is needed for the subtraction.
      b.modifier = b.modifier == kModNone ? kModNegate : b.modifier == kModNegate ? kModNone : b.modifier == kModAbs ? kModAbsNegate : kModAbs;
      Emit(kAdd, TempDst(t, mask), {src(0, mask), b}, {mask, mask});
      const bool less = inst.op == IrOp::kSlt;
      Emit(kCmp, dst, {temp_src(t), ScalarLiteral(less ? 0.0f : 1.0f), ScalarLiteral(less ? 1.0f : 0.0f)}, {mask, mask, mask});
      return;
    }
    case IrOp::kCmp: {
      if (IsPixel(profile_)) {
        finish(kCmp, {src(0, mask), src(1, mask), src(2, mask)}, {mask, mask, mask});
        return;
      }
      // c + (a >= 0) * (b - c)
      const int t = NewVirtual(), u = NewVirtual();
      Emit(kSge, TempDst(t, mask), {src(0, mask), ScalarLiteral(0)}, {mask, mask});
      MachineSrc c = src(2, mask);
      MachineSrc nc = c;
      nc.modifier = c.modifier == kModNone ? kModNegate : c.modifier == kModNegate ? kModNone : c.modifier == kModAbs ? kModAbsNegate : kModAbs;
      Emit(kAdd, TempDst(u, mask), {src(1, mask), nc}, {mask, mask});
      finish(kMad, {temp_src(t), temp_src(u), c}, {mask, mask, mask});
      return;
    }
    case IrOp::kTex: {
      const int s = inst.sampler >= 0 && inst.sampler < static_cast<int>(sampler_regs_.size()) ? sampler_regs_[inst.sampler] : 0;
      const MachineSrc sampler{kSampler, s, {0, 1, 2, 3}, kModNone};
      // All four coordinate components are read, since w holds the divisor, the bias or the level
      // in the projected, biased and explicit-level forms.
      std::vector<MachineSrc> sources{src(0, 0xF), sampler};
      std::uint32_t opcode = kTex, control = 0;
      switch (inst.form) {
        case TexForm::kPlain: break;
        case TexForm::kProj: control = kTexLdProject; break;
        case TexForm::kBias: control = kTexLdBias; break;
        case TexForm::kLod: opcode = kTexLdl; break;
        case TexForm::kGrad:
          opcode = kTexLdd;
          sources.push_back(src(1, 0xF));
          sources.push_back(src(2, 0xF));
          break;
      }
      // The load writes the whole register and does not use inst.mask. Four position masks are
      // passed for either form; Emit drops those beyond the number of sources.
      Emit(opcode, TempDst(inst.dst, 0xF), sources, {0xF, 0xF, 0xF, 0xF}, control);
      return;
    }
    case IrOp::kKill: {
      // texkill tests all four components: repeat the last one tested.
      Operand o = inst.src[0];
      // inst.index is the number of components tested and must be at least 1. For 2 components a
      // swizzle .xy.. becomes .xyyy, so the extra tests repeat one already made and cannot discard
      // a pixel on their own.
      for (int p = inst.index; p < 4; ++p) o.swizzle[p] = o.swizzle[inst.index - 1];
      MachineSrc v = Source(o, 0xF);
      // texkill names its register in the destination field, which has no room for a swizzle or
      // modifier, so anything but a plain temp is copied first. With no sources left to make
      // legal, the instruction is appended without Push.
      if (v.type != kVirtualTemp || v.modifier != kModNone || !IsIdentity(v, 0xF)) v = Materialize(v, 0xF);
      MachineInst k;
      k.opcode = kTexKill;
      k.has_dst = true;
      k.dst = MachineDst{v.type, v.index, 0xF, false};
      body_.push_back(k);
      return;
    }
    case IrOp::kOutput: {
      const RegisterRef r = outputs_[inst.index];
      const IrSemantic& out = ir_.outputs[inst.index];
      const std::uint8_t positions = static_cast<std::uint8_t>((1 << out.width) - 1);
      MachineDst d{r.type, r.index, positions, false};
      MachineSrc v = src(0, positions);
      // Depth, fog and point size are single values: the first component is repeated into all
      // positions, so it does not matter which one is taken.
      if (r.type == kDepthOut || (r.type == kRastOut && r.index != kRastPosition)) {
        d.mask = 0xF;
        v = Replicate(v, 0);
        Emit(kMov, d, {v}, {0xF});
        return;
      }
      // A colour output is written in all four components even if its semantic is narrower.
      if (r.type == kColorOut) d.mask = 0xF;
      Emit(kMov, d, {v}, {d.mask});
      return;
    }
    case IrOp::kLoop: {
      int reg = -1;
      const Operand& count = inst.src[0];
      if (count.kind == OperandKind::kUniform) {
        // Counted by a uniform: an integer register the effect sets.
        for (const IntegerRegister& i : code_.integers)
          if (i.uniform == count.index && i.offset == count.offset && i.component == count.swizzle[0] && i.bias == inst.count)
            reg = i.register_index;
        if (reg < 0) {
          reg = next_integer_reg_++;
          code_.integers.push_back(IntegerRegister{reg, count.index, count.offset, count.swizzle[0], inst.count});
        }
      } else {
        // A loop not counted by a uniform uses one integer register, defined by the first such
        // loop from its inst.index and reused by the later ones. The defi goes to decls_, which
        // Run puts ahead of the whole body, so it is in place even when the loop comes late.
        if (loop_counter_reg_ < 0) {
          loop_counter_reg_ = next_integer_reg_++;
          MachineInst def;
          def.opcode = kDefI;
          def.has_dst = true;
          def.dst = MachineDst{kConstInt, loop_counter_reg_, 0xF, false};
          def.def[0] = static_cast<std::uint32_t>(inst.index);
          decls_.push_back(def);
        }
        reg = loop_counter_reg_;
      }
      // Absolute values made before the loop are not reused inside it, while sines and cosines
      // are: trig_cache_ is cleared only at the end.
      abs_cache_.clear();
      MachineInst rep;
      rep.opcode = kRep;
      rep.src.push_back(MachineSrc{kConstInt, reg, {0, 1, 2, 3}, kModNone});
      body_.push_back(rep);
      return;
    }
    // The body may have run zero times or been left early by a break, so temps filled inside it
    // cannot be relied on afterwards. Both caches are emptied for that reason.
    case IrOp::kEndLoop: {
      abs_cache_.clear();
      trig_cache_.clear();
      MachineInst end;
      end.opcode = kEndRep;
      body_.push_back(end);
      return;
    }
    case IrOp::kBreakIf: {
      const Operand& c = inst.src[0];
      // A condition known now needs no comparison: nonzero becomes a plain break, zero leaves no
      // instruction at all.
      if (IsLiteral(c)) {
        if (LiteralComponent(c, 0) != 0) {
          MachineInst b;
          b.opcode = kBreak;
          body_.push_back(b);
        }
        return;
      }
      MachineInst b;
      b.opcode = kBreakc;
      b.control = kNotEqual;
      // The loop is left when the condition's first component differs from 0. Going through Push
      // makes its modifier and swizzle legal, like those of other instructions.
      b.src = {Replicate(Source(c, 0x1), 0), ScalarLiteral(0)};
      const std::uint8_t positions[2] = {0x1, 0x1};
      Push(b, positions);
      return;
    }
    case IrOp::kNoise:
      Error("noise is only available in texture shaders (tx_1_0)");
      return;
    case IrOp::kLoadUniform: {
      // a0.x = index * stride, then a relative read.
      MachineSrc at = Replicate(Source(inst.src[0], 0x1), 0);
      // With the uniform at c4, offset 1, stride 3 and index 2, a0.x becomes 6 and the read of c[5
      // + a0.x] reaches c11. A stride of 1 needs no multiplication.
      if (inst.stride != 1) {
        const int t = NewVirtual();
        Emit(kMul, TempDst(t, 0x1), {at, ScalarLiteral(static_cast<float>(inst.stride))}, {0x1, 0x1});
        at = MachineSrc{kVirtualTemp, t, {0, 0, 0, 0}, kModNone};
      }
      // From vs_2_0 on the address register is loaded with mova, which rounds to the nearest
      // integer; vs_1_1 uses mov.
      Emit(profile_.major >= 2 ? kMova : kMov, MachineDst{kAddress, 0, 0x1, false}, {at}, {0x1});
      MachineSrc c{d3d9::kConst, uniform_base_[inst.uniform] + inst.offset, {0, 1, 2, 3}, kModNone};
      c.relative = true;
      Emit(kMov, dst, {c}, {mask});
      return;
    }
  }
}

// Runs the whole translation in a fixed order: registers first, then selection, then the passes
// over the finished body, then encoding. It returns false as soon as a stage has failed, so later
// stages see only a complete program.
bool CodeGenerator::Run() {
  error_location_ = location_;
  if (profile_.stage == Stage::kTexture) {
    Error("texture shaders (tx_1_0) are evaluated, not compiled to shader code");
    return false;
  }
  // Errors are counted from here, so ones reported earlier by other parts of the compiler do not
  // make this run fail.
  const int errors = diagnostics_.error_count;
  next_virtual_ = static_cast<int>(ir_.temps.size());
  if (!AssignConstants() || !AssignInputs() || !AssignOutputs()) return false;
  AssignSamplers();
  if (diagnostics_.error_count > errors) return false;
  // Selection continues after an error, so one run can report several; the count is tested once
  // the whole program has been through.
  for (const IrInst& inst : ir_.code) Select(inst);
  if (diagnostics_.error_count > errors) return false;
  PropagateMoves();
  if (!CheckDependentReads() || !AllocateTemps()) return false;
  // Literal constants are defined first.
  std::vector<MachineInst> all;
  // The defs can be built only now, because until selection ended a literal register could still
  // gain components. Components that were never defined are written as 0.
  for (const Literal& l : literals_) {
    MachineInst def;
    def.opcode = kDef;
    def.has_dst = true;
    def.dst = MachineDst{d3d9::kConst, l.reg, 0xF, false};
    for (int c = 0; c < 4; ++c) def.def[c] = FloatBits(l.values[c]);
    all.push_back(def);
    LiteralRegister lr{l.reg, {l.values[0], l.values[1], l.values[2], l.values[3]}};
    code_.literals.push_back(lr);
  }
  // The order of the final program is defs, then declarations together with any defi, then the
  // body.
  all.insert(all.end(), decls_.begin(), decls_.end());
  all.insert(all.end(), body_.begin(), body_.end());
  code_.instructions = std::move(all);
  if (!CheckLimits()) return false;
  code_.tokens = EncodeTokens(profile_, code_.instructions);
  code_.assembly = PrintAssembly(profile_, code_.instructions);
  return diagnostics_.error_count == errors;
}

// On false, code can already hold constant ranges, samplers or literals from the stages that
// succeeded, so the caller has to go by the return value. The generator appends to those lists, so
// code should be passed in empty.
bool GenerateCode(const IrProgram& ir, const Profile& profile, ShaderCode& code, Diagnostics& diagnostics, SourceLocation location) {
  CodeGenerator generator(ir, profile, code, diagnostics, location);
  return generator.Run();
}

}  // namespace hlsl
