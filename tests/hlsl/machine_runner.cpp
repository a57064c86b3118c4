/*
 * Steps through the instructions of a Direct3D 9 shader for a single vertex or pixel and returns
 * its outputs, whether it was killed, and an error if it could not finish. RunMachineCode first
 * fills a register map from the constants, the definitions and the declared inputs, since the main
 * loop skips those instructions. The loop then reads operands through Executor, computes, and
 * writes back under mask and saturation, with a stack for rep loops. At the end registers are
 * matched to the program's outputs by semantic name.
 */
#include "machine_runner.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "hlsl/d3d9_tokens.h"

using namespace hlsl;
using namespace hlsl::d3d9;

// The color depends on the coordinates alone, so a wrong coordinate changes the result while
// sampler, form and lod do not.
hlsl::Float4 CoordinateTextures::Sample(int, TexForm, const Float4& coord, float, const Float4&, const Float4&) {
  return {coord[0], coord[1], coord[0] * coord[1], 1};
}

namespace {

// Indexed by the usage number in a dcl token, so the order is that of the Direct3D 9 usage codes
// and must not change.
const char* const kUsageNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
                                   "BINORMAL", "TESSFACTOR", "POSITIONT", "COLOR", "FOG", "DEPTH", "SAMPLE"};

// The index is written even when it is 0, as in "COLOR0", so names built from the program and from
// declarations compare equal.
std::string Semantic(const char* name, int index) { return std::string(name) + std::to_string(index); }

// A def carries its floats as raw 32-bit words: 0x3F800000 becomes 1.0. Copying the bytes keeps
// the bits without breaking aliasing rules.
float Bits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

struct Executor {
  const Profile& profile;
  std::map<long, Float4> registers;
  // A temporary that was never written reads as NaN, so code that depends on one tends to spoil
  // its outputs and fail the comparison. Other registers read 0.
  Float4 Get(int type, int index) {
    // Type and index share one key, which the output pass splits again, so an index has to stay
    // within 0..99999.
    const long key = static_cast<long>(type) * 100000 + index;
    auto found = registers.find(key);
    if (found != registers.end()) return found->second;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return type == kTemp ? Float4{nan, nan, nan, nan} : Float4{0, 0, 0, 0};
  }
  // A new entry starts with what Get would return, so after a partial write the other components
  // of a temporary are still NaN. Map references stay valid when more registers are added.
  Float4& Ref(int type, int index) {
    const long key = static_cast<long>(type) * 100000 + index;
    auto found = registers.find(key);
    if (found == registers.end()) found = registers.emplace(key, Get(type, index)).first;
    return found->second;
  }
  Float4 Read(const MachineSrc& s) {
    int index = s.index;
    // mova has already stored a whole number, so floor only matters for an address written by a
    // plain mov: 2.7 selects offset 2.
    if (s.relative) index += static_cast<int>(std::floor(Get(kAddress, 0)[0]));
    const Float4 raw = Get(s.type, index);
    Float4 v;
    // The order is swizzle, absolute value, negation, so with both modifiers -2 becomes 2 and then
    // -2 again.
    for (int c = 0; c < 4; ++c) {
      float x = raw[s.swizzle[c]];
      if (s.modifier == kModAbs || s.modifier == kModAbsNegate) x = std::fabs(x);
      if (s.modifier == kModNegate || s.modifier == kModAbsNegate) x = -x;
      v[c] = x;
    }
    return v;
  }
  // Saturation turns NaN into 0, because NaN > 0 is false.
  void Write(const MachineDst& d, const Float4& value) {
    Float4& r = Ref(d.type, d.index);
    for (int c = 0; c < 4; ++c)
      if (d.mask & (1 << c)) r[c] = d.saturate ? (value[c] > 0 ? (value[c] < 1 ? value[c] : 1.0f) : 0.0f) : value[c];
  }
};

// f is a plain function pointer, so the lambdas passed in can't capture anything.
Float4 Each(const Float4& a, const Float4& b, const Float4& c, float (*f)(float, float, float)) {
  return {f(a[0], b[0], c[0]), f(a[1], b[1], c[1]), f(a[2], b[2], c[2]), f(a[3], b[3], c[3])};
}

Float4 All(float v) { return {v, v, v, v}; }

}  // namespace

// constants[i] goes to float register i, while integers name their registers. An unknown opcode
// returns at once with the outputs still 0; a run that takes too long still copies out what it
// has.
MachineRun RunMachineCode(const IrProgram& program, const Profile& profile, const ShaderCode& shader,
                          const std::vector<Float4>& constants, const std::vector<Float4>& inputs, TextureSource* textures,
                          const std::vector<std::pair<int, std::array<int, 4>>>& integers) {
  const std::vector<MachineInst>& code = shader.instructions;
  // From sampler register to the shader's own sampler number, which is what Sample expects; -1
  // marks a register without one.
  std::vector<int> sampler_of(16, -1);
  for (const SamplerRegister& s : shader.samplers)
    if (s.sampler_register >= 0 && s.sampler_register < 16) sampler_of[s.sampler_register] = s.sampler;
  MachineRun run;
  run.outputs.assign(program.outputs.size(), Float4{0, 0, 0, 0});
  Executor x{profile, {}};
  // Loaded before the definitions, so a def in the code wins over a constant passed for the same
  // register.
  for (std::size_t i = 0; i < constants.size(); ++i) x.Ref(kConst, static_cast<int>(i)) = constants[i];
  for (const auto& [reg, value] : integers)
    x.Ref(kConstInt, reg) = {static_cast<float>(value[0]), static_cast<float>(value[1]), static_cast<float>(value[2]),
                             static_cast<float>(value[3])};
  std::map<std::string, int> input_of, output_of;
  for (std::size_t i = 0; i < program.inputs.size(); ++i) input_of[Semantic(program.inputs[i].name.c_str(), program.inputs[i].index)] = static_cast<int>(i);
  for (std::size_t i = 0; i < program.outputs.size(); ++i)
    output_of[Semantic(program.outputs[i].name.c_str(), program.outputs[i].index)] = static_cast<int>(i);
  // Registers of inputs and outputs by their declarations.
  std::map<long, std::string> declared;
  auto key = [](int type, int index) { return static_cast<long>(type) * 100000 + index; };
  const bool pixel = profile.stage == Stage::kPixel;
  for (const MachineInst& inst : code) {
    if (inst.opcode == kDef) {
      x.Ref(kConst, inst.dst.index) = {Bits(inst.def[0]), Bits(inst.def[1]), Bits(inst.def[2]), Bits(inst.def[3])};
      continue;
    }
    if (inst.opcode == kDefI) {
      // Only the first component is kept, since rep reads its count from there.
      x.Ref(kConstInt, inst.dst.index) = {static_cast<float>(inst.def[0]), 0, 0, 0};
      continue;
    }
    if (inst.opcode != kDcl || inst.dst.type == kSampler) continue;
    // Pixel shaders below 3 declare no usage, so the register type decides the name. Otherwise the
    // low five bits give the usage and bits 16 to 19 the index: 0x00020005 is TEXCOORD2.
    std::string semantic;
    if (inst.dst.type == kMisc) semantic = inst.dst.index == kMiscPosition ? "VPOS0" : "VFACE0";
    else if (pixel && profile.major < 3) semantic = Semantic(inst.dst.type == kTexture ? "TEXCOORD" : "COLOR", inst.dst.index);
    else semantic = Semantic(kUsageNames[(inst.dcl & 0x1F) % 14], (inst.dcl >> 16) & 0xF);
    declared[key(inst.dst.type, inst.dst.index)] = semantic;
    auto in = input_of.find(semantic);
    // Shader model 3 vertex shaders declare outputs with dcl too. Without this test an output
    // POSITION0 would be filled from the input of the same name.
    const bool output = !pixel && profile.major >= 3 && inst.dst.type == kOutput;
    if (!output && in != input_of.end() && in->second < static_cast<int>(inputs.size()))
      x.Ref(inst.dst.type, inst.dst.index) = inputs[in->second];
  }
  // The version is tested before the type because Direct3D 9 gives the texture coordinate outputs
  // of older vertex shaders and the outputs of model 3 the same type number.
  auto output_semantic = [&](int type, int index) -> std::string {
    if (pixel) return type == kColorOut ? Semantic("COLOR", index) : type == kDepthOut ? "DEPTH0" : "";
    if (profile.major >= 3) return type == kOutput ? declared[key(type, index)] : "";
    if (type == kRastOut) return index == kRastPosition ? "POSITION0" : index == kRastFog ? "FOG0" : "PSIZE0";
    if (type == kAttrOut) return Semantic("COLOR", index);
    if (type == kTexCrdOut) return Semantic("TEXCOORD", index);
    return "";
  };
  // begin is the index of the rep itself, and left counts the passes still to run, the current one
  // included.
  struct Loop {
    std::size_t begin;
    int left;
  };
  std::vector<Loop> loops;
  std::size_t pc = 0;
  // On to the endrep of the innermost loop, which ends.
  auto leave_loop = [&] {
    int depth = 0;
    for (++pc; pc < code.size(); ++pc) {
      if (code[pc].opcode == kRep) ++depth;
      if (code[pc].opcode == kEndRep && depth-- == 0) break;
    }
    loops.pop_back();
  };
  CoordinateTextures coordinates;
  if (!textures) textures = &coordinates;
  long steps = 0;
  for (; pc < code.size(); ++pc) {
    // A guard against loops that never end.
    if (++steps > 10000000) {
      run.error = "ran too long";
      break;
    }
    const MachineInst& inst = code[pc];
    auto src = [&](std::size_t i) { return i < inst.src.size() ? x.Read(inst.src[i]) : Float4{0, 0, 0, 0}; };
    // Copies taken before anything is written, so an instruction may use the same register as
    // source and destination.
    const Float4 a = src(0), b = src(1), c = src(2);
    Float4 r{0, 0, 0, 0};
    // Cases that end in continue skip the common Write below, because they store their result
    // themselves or have none.
    switch (inst.opcode) {
      case kDcl: case kDef: case kDefI: continue;
      case kMov: r = a; break;
      case kAdd: r = Each(a, b, c, [](float p, float q, float) { return p + q; }); break;
      case kMul: r = Each(a, b, c, [](float p, float q, float) { return p * q; }); break;
      case kMad: r = Each(a, b, c, [](float p, float q, float s) { return p * q + s; }); break;
      // If either side is NaN the comparison fails and the second operand is returned, here and in
      // kMax.
      case kMin: r = Each(a, b, c, [](float p, float q, float) { return p < q ? p : q; }); break;
      case kMax: r = Each(a, b, c, [](float p, float q, float) { return p >= q ? p : q; }); break;
      case kSlt: r = Each(a, b, c, [](float p, float q, float) { return p < q ? 1.0f : 0.0f; }); break;
      case kSge: r = Each(a, b, c, [](float p, float q, float) { return p >= q ? 1.0f : 0.0f; }); break;
      // Negative zero counts as >= 0 and picks the second operand; NaN picks the third.
      case kCmp: r = Each(a, b, c, [](float p, float q, float s) { return p >= 0 ? q : s; }); break;
      case kAbs: r = Each(a, b, c, [](float p, float, float) { return std::fabs(p); }); break;
      case kFrc: r = Each(a, b, c, [](float p, float, float) { return p - std::floor(p); }); break;
      case kDp3: r = All(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]); break;
      case kDp4: r = All(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]); break;
      // Tested apart so that negative zero also gives positive infinity.
      case kRcp: r = All(a[0] == 0 ? std::numeric_limits<float>::infinity() : 1.0f / a[0]); break;
      case kRsq: r = All(1.0f / std::sqrt(std::fabs(a[0]))); break;
      case kExp: r = All(std::exp2(a[0])); break;
      case kLog: r = All(a[0] == 0 ? -std::numeric_limits<float>::infinity() : std::log2(std::fabs(a[0]))); break;
      case kPow: r = All(std::pow(std::fabs(a[0]), b[0])); break;
      // A single lane has no neighbours to differ from.
      case kDsx: case kDsy: r = All(0); break;
      case kSinCos: {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Shader model 2 leaves .z undefined (and .x or .y when not written).
        Float4& d = x.Ref(inst.dst.type, inst.dst.index);
        // Saved for model 3, where components outside the mask keep their value; model 2 spoils x,
        // y and z first, so a later read of one left unwritten shows as NaN.
        const Float4 old = d;
        if (profile.major < 3) d[0] = d[1] = d[2] = nan;
        if (inst.dst.mask & 1) d[0] = std::cos(a[0]);
        else if (profile.major >= 3) d[0] = old[0];
        if (inst.dst.mask & 2) d[1] = std::sin(a[0]);
        else if (profile.major >= 3) d[1] = old[1];
        continue;
      }
      case kTex: case kTexLdl: case kTexLdd: {
        Float4 coord = a;
        TexForm form = TexForm::kPlain;
        if (inst.opcode == kTexLdl) form = TexForm::kLod;
        else if (inst.opcode == kTexLdd) form = TexForm::kGrad;
        else if (inst.control == kTexLdProject) form = TexForm::kProj;
        else if (inst.control == kTexLdBias) form = TexForm::kBias;
        // The division happens here, so the texture sees (1, 2) for (2, 4, 0, 2). With w = 0 the
        // coordinates pass unchanged.
        if (form == TexForm::kProj && coord[3] != 0)
          for (int k = 0; k < 3; ++k) coord[k] /= coord[3];
        const float lod = form == TexForm::kBias || form == TexForm::kLod ? coord[3] : 0.0f;
        const Float4 dx = form == TexForm::kGrad ? src(2) : Float4{}, dy = form == TexForm::kGrad ? src(3) : Float4{};
        const int reg = inst.src[1].index;
        r = textures->Sample(reg < static_cast<int>(sampler_of.size()) ? sampler_of[reg] : reg, form, coord, lod, dx, dy);
        break;
      }
      case kTexKill: {
        // The tested register sits in the destination field. Execution goes on after a kill, so
        // the outputs are still computed.
        const Float4 v = x.Get(inst.dst.type, inst.dst.index);
        for (int k = 0; k < 4; ++k)
          if (v[k] < 0) run.killed = true;
        continue;
      }
      case kMova: {
        Float4& addr = x.Ref(kAddress, 0);
        for (int k = 0; k < 4; ++k)
          if (inst.dst.mask & (1 << k)) addr[k] = std::nearbyint(a[k]);
        continue;
      }
      case kRep:
        loops.push_back({pc, static_cast<int>(x.Get(kConstInt, inst.src[0].index)[0])});
        // A count of 0 or less skips the body altogether.
        if (loops.back().left <= 0) leave_loop();
        continue;
      case kEndRep:
        if (loops.empty()) continue;
        // Jumping back to the rep and letting the loop advance pc lands on the first instruction
        // of the body, so the count isn't loaded again. With a count of 3 the body runs three
        // times.
        if (--loops.back().left > 0) pc = loops.back().begin;
        else loops.pop_back();
        continue;
      case kBreak: case kBreakc: {
        bool leave = true;
        if (inst.opcode == kBreakc) {
          // Only the first components are compared.
          const float p = a[0], q = b[0];
          switch (inst.control) {
            case kGreater: leave = p > q; break;
            case kEqual: leave = p == q; break;
            case kGreaterEqual: leave = p >= q; break;
            case kLess: leave = p < q; break;
            case kNotEqual: leave = p != q; break;
            case kLessEqual: leave = p <= q; break;
            default: leave = false; break;
          }
        }
        if (leave && !loops.empty()) leave_loop();
        continue;
      }
      default:
        run.error = "unknown opcode " + std::to_string(inst.opcode);
        return run;
    }
    if (!inst.has_dst) continue;
    x.Write(inst.dst, r);
  }
  // Matching by semantic lets the code place an output in whichever register it likes; an output
  // that no register matches stays 0.
  for (const auto& [k, value] : x.registers) {
    const int type = static_cast<int>(k / 100000), index = static_cast<int>(k % 100000);
    auto out = output_of.find(output_semantic(type, index));
    if (out != output_of.end()) run.outputs[out->second] = value;
  }
  return run;
}
