// The two forms of a machine program: the token stream the device takes
// and the assembly text people and tests read.
#include <cstdio>
#include <cstring>

#include "hlsl/codegen_internal.h"

namespace hlsl {

using namespace d3d9;

namespace {

// The five-bit register type is split: its low three bits go to bits 28 to 30, its upper two to
// bits 11 and 12. Bit 31 is set on every operand token. For example, type 10 with index 3 gives
// 0xA0000803. The index keeps only its low 11 bits.
std::uint32_t RegisterBits(int type, int index) {
  return 0x80000000u | ((static_cast<std::uint32_t>(type) & 7) << 28) | ((static_cast<std::uint32_t>(type) & 0x18) << 8) |
         (static_cast<std::uint32_t>(index) & 0x7FF);
}

// The write mask sits at bits 16 to 19 and the result modifiers start at bit 20. The mask is not
// trimmed here, so it must stay within 0xF or it would run into the modifiers.
std::uint32_t DstToken(const MachineDst& d) {
  return RegisterBits(d.type, d.index) | (static_cast<std::uint32_t>(d.mask) << 16) | (d.saturate ? kResultSaturate << 20 : 0) |
         (d.centroid ? kResultCentroid << 20 : 0);
}

std::uint32_t SrcToken(const MachineSrc& s) {
  std::uint32_t swizzle = 0;
  // Each component takes two bits, x lowest, so the identity 0, 1, 2, 3 packs to 0xE4 and a
  // replicated x to 0.
  for (int c = 0; c < 4; ++c) swizzle |= static_cast<std::uint32_t>(s.swizzle[c] & 3) << (2 * c);
  // Bit 13 marks a relative source. In shader model 2 and later EncodeTokens must then add
  // kAddressToken right after this token.
  return RegisterBits(s.type, s.index) | (swizzle << 16) | (static_cast<std::uint32_t>(s.modifier) << 24) | (s.relative ? 1u << 13 : 0);
}

// The address register token that follows a relative source in shader
// model 2 and later: a0.x.
constexpr std::uint32_t kAddressToken = 0x80000000u | (static_cast<std::uint32_t>(kAddress) << 28);

// Some register types share a number between stages or change their name with the version, so the
// profile is needed as well as the type.
std::string RegisterName(const Profile& p, int type, int index) {
  const std::string n = std::to_string(index);
  switch (type) {
    case kTemp: return "r" + n;
    case kInput: return "v" + n;
    case d3d9::kConst: return "c" + n;
    case kTexture: return p.stage == Stage::kPixel ? "t" + n : "a" + n;
    case kRastOut: return index == kRastPosition ? "oPos" : index == kRastFog ? "oFog" : "oPts";
    case kAttrOut: return "oD" + n;
    case kTexCrdOut: return p.major >= 3 ? "o" + n : "oT" + n;
    case kConstInt: return "i" + n;
    case kColorOut: return "oC" + n;
    case kDepthOut: return "oDepth";
    case kSampler: return "s" + n;
    case kConstBool: return "b" + n;
    case kLoop: return "aL";
    case kMisc: return index == kMiscPosition ? "vPos" : "vFace";
    case kPredicate: return "p0";
    // An unknown type still prints, as a question mark and its index, so a listing is never cut
    // short.
    default: return "?" + n;
  }
}

// A full mask prints as nothing, the assembler's default; 0x5 prints as ".xz".
std::string MaskText(std::uint8_t mask) {
  if (mask == 0xF) return "";
  std::string s = ".";
  for (int c = 0; c < 4; ++c)
    if (mask & (1 << c)) s += "xyzw"[c];
  return s;
}

// The identity prints as nothing and a replicated component as one letter, so 1, 1, 1, 1 becomes
// ".y". Entries must lie within 0 to 3: they index the letters directly, without the masking
// SrcToken does.
std::string SwizzleText(const std::uint8_t* sw) {
  if (sw[0] == 0 && sw[1] == 1 && sw[2] == 2 && sw[3] == 3) return "";
  std::string s = ".";
  if (sw[0] == sw[1] && sw[1] == sw[2] && sw[2] == sw[3]) return s + "xyzw"[sw[0]];
  for (int c = 0; c < 4; ++c) s += "xyzw"[sw[c]];
  return s;
}

std::string FloatText(std::uint32_t bits) {
  float f;
  // Copying the bytes reads the bit pattern as a float without breaking the aliasing rules;
  // 0x3F800000 prints as "1". Nine significant digits are enough to tell any two finite floats
  // apart.
  std::memcpy(&f, &bits, 4);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.9g", f);
  return buffer;
}

// Takes the whole instruction, not just the opcode, because the control field selects between
// several names of break and of the texture read.
const char* OpcodeName(const MachineInst& inst) {
  switch (inst.opcode) {
    case kNop: return "nop";
    case kMov: return "mov";
    case kAdd: return "add";
    case kSub: return "sub";
    case kMad: return "mad";
    case kMul: return "mul";
    case kRcp: return "rcp";
    case kRsq: return "rsq";
    case kDp3: return "dp3";
    case kDp4: return "dp4";
    case kMin: return "min";
    case kMax: return "max";
    case kSlt: return "slt";
    case kSge: return "sge";
    case kExp: return "exp";
    case kLog: return "log";
    case kFrc: return "frc";
    case kAbs: return "abs";
    case kMova: return "mova";
    case kSinCos: return "sincos";
    case kRep: return "rep";
    case kEndRep: return "endrep";
    case kBreak: return "break";
    case kBreakc: {
      static const char* const kNames[] = {"break", "break_gt", "break_eq", "break_ge", "break_lt", "break_ne", "break_le"};
      // The control value is the index into the names: 1 prints "break_gt". Values past the table
      // fall back to plain "break".
      return inst.control < 7 ? kNames[inst.control] : "break";
    }
    case kTexKill: return "texkill";
    case kTex: return inst.control == kTexLdProject ? "texldp" : inst.control == kTexLdBias ? "texldb" : "texld";
    case kTexLdl: return "texldl";
    case kTexLdd: return "texldd";
    case kDef: return "def";
    case kDefI: return "defi";
    case kCmp: return "cmp";
    case kDsx: return "dsx";
    case kDsy: return "dsy";
    default: return "?";
  }
}

std::string DeclarationText(const Profile& p, const MachineInst& d) {
  const std::uint32_t dcl = d.dcl;
  if (d.dst.type == kSampler) {
    // For a sampler the declaration word holds the texture kind in bits 27 to 30; a kind that is
    // neither cube nor volume prints as 2d.
    const int kind = (dcl >> 27) & 0xF;
    return std::string(kind == kTextureCube ? "dcl_cube " : kind == kTextureVolume ? "dcl_volume " : "dcl_2d ") +
           RegisterName(p, d.dst.type, d.dst.index);
  }
  const std::string reg = RegisterName(p, d.dst.type, d.dst.index) + MaskText(d.dst.mask);
  // Vertex shaders name a usage for each register they declare here. Pixel shaders do so only from
  // model 3 on, and not for the position and face registers; otherwise the register alone is
  // declared, as in "dcl v0".
  const bool usage_form = (p.stage == Stage::kVertex) || (p.major >= 3 && d.dst.type != kMisc);
  const std::string centroid = d.dst.centroid ? "_centroid" : "";
  if (!usage_form) return "dcl" + centroid + " " + reg;
  static const char* const kUsages[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
                                        "binormal", "tessfactor", "positiont", "color", "fog", "depth", "sample"};
  // The usage is in bits 0 to 4 and its index in bits 16 to 19. Usage 5 with index 2 prints as
  // "dcl_texcoord2"; index 0 is left out.
  const int usage = dcl & 0x1F;
  const int index = (dcl >> 16) & 0xF;
  std::string name = usage < 14 ? kUsages[usage] : "usage";
  if (index > 0) name += std::to_string(index);
  return "dcl_" + name + centroid + " " + reg;
}

std::string OperandText(const Profile& p, const MachineSrc& s) {
  // A relative source is printed as a constant whatever its type field says, with its index as the
  // offset from a0.x.
  std::string text = s.relative ? "c[a0.x + " + std::to_string(s.index) + "]" : RegisterName(p, s.type, s.index);
  if (s.modifier == kModAbs || s.modifier == kModAbsNegate) text += "_abs";
  text += SwizzleText(s.swizzle);
  // The sign is put on last because it applies after the absolute value and stands before the
  // whole operand: "-r0_abs.x".
  if (s.modifier == kModNegate || s.modifier == kModAbsNegate) text = "-" + text;
  return text;
}

}  // namespace

std::string PrintAssembly(const Profile& profile, const std::vector<MachineInst>& code) {
  // Version 2.1 is written with an x for its minor number, as in "ps_2_x".
  std::string out = std::string(profile.stage == Stage::kVertex ? "vs_" : "ps_") + std::to_string(profile.major) + "_" +
                    (profile.major == 2 && profile.minor == 1 ? std::string("x") : std::to_string(profile.minor)) + "\n";
  for (const MachineInst& inst : code) {
    if (inst.opcode == kDcl) {
      out += DeclarationText(profile, inst) + "\n";
      continue;
    }
    if (inst.opcode == kDef) {
      out += "def " + RegisterName(profile, inst.dst.type, inst.dst.index);
      for (int c = 0; c < 4; ++c) out += ", " + FloatText(inst.def[c]);
      out += "\n";
      continue;
    }
    if (inst.opcode == kDefI) {
      out += "defi " + RegisterName(profile, inst.dst.type, inst.dst.index);
      // The same four words that def reads as float bits are signed integers for defi.
      for (int c = 0; c < 4; ++c) out += ", " + std::to_string(static_cast<int>(inst.def[c]));
      out += "\n";
      continue;
    }
    std::string line = OpcodeName(inst);
    if (inst.has_dst && inst.dst.saturate) line += "_sat";
    bool first = true;
    if (inst.has_dst) {
      line += ' ';
      // For texkill the destination slot holds the register being tested, so its mask is left out
      // of the text. The token stream keeps it.
      line += RegisterName(profile, inst.dst.type, inst.dst.index) + (inst.opcode == kTexKill ? "" : MaskText(inst.dst.mask));
      first = false;
    }
    for (const MachineSrc& s : inst.src) {
      line += (first ? " " : ", ") + OperandText(profile, s);
      first = false;
    }
    out += line + "\n";
  }
  return out;
}

// Operands are collected apart from the output, since the instruction token goes ahead of them and
// may have to carry their number.
std::vector<std::uint32_t> EncodeTokens(const Profile& profile, const std::vector<MachineInst>& code) {
  std::vector<std::uint32_t> tokens;
  const std::uint32_t version = (profile.stage == Stage::kVertex ? kVertexVersion : kPixelVersion) |
                                (static_cast<std::uint32_t>(profile.major) << 8) | static_cast<std::uint32_t>(profile.minor);
  tokens.push_back(version);
  // Only model 2 and later store an instruction's length in its token.
  const bool lengths = profile.major >= 2;
  for (const MachineInst& inst : code) {
    std::vector<std::uint32_t> operands;
    if (inst.opcode == kDcl) {
      operands.push_back(inst.dcl);
      operands.push_back(DstToken(inst.dst));
    } else if (inst.opcode == kDef || inst.opcode == kDefI) {
      operands.push_back(DstToken(inst.dst));
      for (int c = 0; c < 4; ++c) operands.push_back(inst.def[c]);
    } else {
      if (inst.has_dst) operands.push_back(DstToken(inst.dst));
      for (const MachineSrc& s : inst.src) {
        operands.push_back(SrcToken(s));
        // The extra address token counts toward the instruction's length, so it must be added
        // before the size is taken. Model 1 has only the relative bit.
        if (s.relative && profile.major >= 2) operands.push_back(kAddressToken);
      }
    }
    // The control field fills bits 16 to 23, just below the length. An add with one destination
    // and two plain sources has length 3, which adds 0x03000000; the instruction token itself is
    // not counted.
    std::uint32_t token = inst.opcode | ((inst.control & 0xFF) << 16);
    if (lengths) token |= static_cast<std::uint32_t>(operands.size()) << 24;
    tokens.push_back(token);
    tokens.insert(tokens.end(), operands.begin(), operands.end());
  }
  tokens.push_back(kEndToken);
  return tokens;
}

}  // namespace hlsl
