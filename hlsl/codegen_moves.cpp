// Moves between virtual registers that code selection made (a sincos's
// results gathered, a value copied into a vector's component) are read
// through: a later reader of the copy reads the original where nothing
// wrote either in between, and moves nothing reads any more go.
#include "hlsl/codegen_internal.h"

namespace hlsl {

using namespace d3d9;

namespace {

// How far after a move its readers are looked for.
constexpr std::size_t kReach = 64;

// The components of its destination an instruction writes (sincos of
// shader model 2 leaves .z undefined too).
std::uint8_t Written(const Profile& profile, const MachineInst& inst) {
  if (!inst.has_dst || inst.opcode == kTexKill) return 0;
  if (inst.opcode == kSinCos && profile.major < 3) return 0x7;
  return inst.dst.mask;
}

}  // namespace

void CodeGenerator::PropagateMoves() {
  for (std::size_t i = 0; i < body_.size(); ++i) {
    const MachineInst mov = body_[i];
    if (mov.opcode != kMov || mov.dst.type != kVirtualTemp || mov.dst.saturate || mov.src.size() != 1) continue;
    const MachineSrc& from = mov.src[0];
    if (from.type != kVirtualTemp || from.modifier != kModNone || from.relative || from.index == mov.dst.index) continue;
    const std::uint8_t copied = Components(from.swizzle, mov.dst.mask);
    for (std::size_t j = i + 1; j < body_.size() && j <= i + kReach; ++j) {
      MachineInst& inst = body_[j];
      if (inst.opcode == kRep || inst.opcode == kEndRep) break;
      const std::uint8_t positions = ReadPositions(profile_, inst);
      for (MachineSrc& s : inst.src) {
        if (s.type != kVirtualTemp || s.index != mov.dst.index || TextureOpcode(inst.opcode)) continue;
        if (Components(s.swizzle, positions) & ~mov.dst.mask) continue;
        MachineSrc through = s;
        through.index = from.index;
        for (int p = 0; p < 4; ++p)
          if (positions & (1 << p)) through.swizzle[p] = from.swizzle[s.swizzle[p]];
        if (profile_.arbitrary_swizzle) FillUnreadPositions(through, positions);
        else if (!AllowedSwizzle(through.swizzle, positions)) continue;
        s = through;
      }
      if (inst.dst.type == kVirtualTemp) {
        const std::uint8_t w = Written(profile_, inst);
        if ((inst.dst.index == mov.dst.index && (w & mov.dst.mask)) || (inst.dst.index == from.index && (w & copied))) break;
      }
    }
  }
  // Moves into components nothing reads.
  std::vector<std::uint8_t> read(next_virtual_, 0);
  for (const MachineInst& inst : body_) {
    const std::uint8_t positions = ReadPositions(profile_, inst);
    for (const MachineSrc& s : inst.src)
      if (s.type == kVirtualTemp && s.index < next_virtual_) read[s.index] |= Components(s.swizzle, positions);
    if (inst.opcode == kTexKill && inst.dst.type == kVirtualTemp) read[inst.dst.index] = 0xF;
  }
  std::vector<MachineInst> kept;
  for (const MachineInst& inst : body_) {
    const bool idle = inst.opcode == kMov && inst.dst.type == kVirtualTemp && inst.dst.index < next_virtual_ &&
                      !(read[inst.dst.index] & inst.dst.mask);
    if (!idle) kept.push_back(inst);
  }
  body_ = std::move(kept);
}

}  // namespace hlsl
