// Register allocation of the temps (linear scan over live ranges that are
// stretched over the loops they are used in) and the checks of the
// profile's limits: temps, instruction slots, dependent texture reads,
// loop nesting.
#include <algorithm>
#include <array>
#include <climits>
#include <set>

#include "hlsl/codegen_internal.h"

namespace hlsl {

using namespace d3d9;

bool Componentwise(const Profile& profile, std::uint32_t opcode) {
  switch (opcode) {
    case kMov: case kAdd: case kSub: case kMad: case kMul: case kMin: case kMax: case kSlt: case kSge: case kAbs:
    case kCmp: case kDsx: case kDsy:
      return true;
    case kFrc: return !(profile.stage == Stage::kVertex && profile.major < 2);  // vs_1_1 writes .y only
    default: return false;
  }
}

bool Replicating(std::uint32_t opcode) {
  return opcode == kDp3 || opcode == kDp4 || opcode == kRcp || opcode == kRsq || opcode == kExp || opcode == kLog ||
         opcode == kPow;
}

bool TextureOpcode(std::uint32_t opcode) { return opcode == kTex || opcode == kTexLdl || opcode == kTexLdd || opcode == kTexKill; }

std::uint8_t ReadPositions(const Profile& profile, const MachineInst& inst) {
  if (inst.opcode == kDp3) return 0x7;
  if (inst.opcode == kBreakc) return 0x1;
  if (Componentwise(profile, inst.opcode) && inst.has_dst) return inst.dst.mask;
  return 0xF;
}

std::uint8_t Components(const std::uint8_t* swizzle, std::uint8_t positions) {
  std::uint8_t c = 0;
  for (int p = 0; p < 4; ++p)
    if (positions & (1 << p)) c |= static_cast<std::uint8_t>(1 << swizzle[p]);
  return c;
}

namespace {

constexpr int kSearchedRegisters = 256;

int Count(std::uint8_t mask) { return (mask & 1) + (mask >> 1 & 1) + (mask >> 2 & 1) + (mask >> 3 & 1); }

// What the allocator knows of one virtual register.
struct Virtual {
  int start = INT_MAX, end = -1;
  std::uint8_t used = 0;   // components written or read (and clobbered)
  bool fixed = false;      // its components cannot move (texture reads, sincos)
  std::vector<int> apart_from;  // virtuals whose registers it must not share (a macro's sources)
  bool read_first = false; // read before it is written: a value from the loop's round before
};

}  // namespace

// Virtual registers are given components of physical ones: a virtual whose
// components fit the free components of a register at the same places goes
// there; a scalar (or, where swizzles are free, any virtual) may also move
// to other components, its writers' and readers' masks and swizzles
// following it. Registers read by an instruction may be written by it,
// except by the macros (sincos of shader model 2 works in its
// destination).
bool CodeGenerator::AllocateTemps() {
  const int errors = diagnostics_.error_count;
  // Instructions the runtime expands into several, which may work in their
  // destination: sincos of shader model 2 (and, kept apart for safety, of
  // 3), pow, nrm, crs, lrp, and vs_1_1's exp, log and frc.
  auto runtime_macro = [&](std::uint32_t opcode) {
    if (opcode == kSinCos || opcode == kPow || opcode == kNrm || opcode == kCrs || opcode == kLrp) return true;
    return profile_.stage == Stage::kVertex && profile_.major < 2 && (opcode == kExp || opcode == kLog || opcode == kFrc);
  };
  const int n = next_virtual_;
  std::vector<Virtual> info(n);
  auto is_virtual = [&](int type, int index) { return type == kVirtualTemp && index >= 0 && index < n; };
  auto touch = [&](int index, int pos, bool read) {
    if (info[index].end < 0) info[index].read_first = read;
    info[index].start = std::min(info[index].start, pos);
    info[index].end = std::max(info[index].end, pos);
  };
  std::vector<int> open_loops;
  for (int pos = 0; pos < static_cast<int>(body_.size()); ++pos) {
    const MachineInst& inst = body_[pos];
    for (std::size_t i = 0; i < inst.src.size(); ++i) {
      const MachineSrc& s = inst.src[i];
      if (!is_virtual(s.type, s.index)) continue;
      touch(s.index, pos, true);
      info[s.index].used |= Components(s.swizzle, ReadPositions(profile_, inst));
      if (TextureOpcode(inst.opcode)) info[s.index].fixed = true;
    }
    if (inst.has_dst && is_virtual(inst.dst.type, inst.dst.index)) {
      Virtual& v = info[inst.dst.index];
      touch(inst.dst.index, pos, inst.opcode == kTexKill);
      if (inst.opcode == kTexKill) {
        v.used = 0xF;
        v.fixed = true;
      } else if (runtime_macro(inst.opcode)) {
        // sincos: x and y, and z is left undefined; other macros keep the
        // whole register to themselves.
        v.used |= inst.opcode == kSinCos ? 0x7 : 0xF;
        v.fixed = true;
        for (const MachineSrc& s : inst.src)
          if (is_virtual(s.type, s.index)) v.apart_from.push_back(s.index);
      } else {
        v.used |= inst.dst.mask;
        if (!Componentwise(profile_, inst.opcode) && !Replicating(inst.opcode)) v.fixed = true;
      }
    }
    if (inst.opcode == kRep) open_loops.push_back(pos);
    if (inst.opcode == kEndRep && !open_loops.empty()) {
      const int begin = open_loops.back();
      open_loops.pop_back();
      // Made before the loop and used in it, or read in it before it is
      // written there: alive through the whole loop.
      for (Virtual& v : info) {
        if (v.start < begin && v.end >= begin && v.end < pos) v.end = pos;
        if (v.read_first && v.start > begin && v.start < pos) v.start = begin, v.end = std::max(v.end, pos);
      }
    }
  }
  // Where a register read by the instruction may also be its destination.
  auto shares_at = [&](int pos) { return pos >= 0 && pos < static_cast<int>(body_.size()) && !runtime_macro(body_[pos].opcode); };

  std::vector<int> order;
  for (int v = 0; v < n; ++v)
    if (info[v].end >= 0) order.push_back(v);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return info[a].start < info[b].start; });
  struct Physical {
    int busy_until[4] = {-1, -1, -1, -1};
  };
  std::vector<Physical> physical_regs;
  std::vector<int> physical(n, -1);
  std::vector<std::array<std::uint8_t, 4>> place(n, {0, 1, 2, 3});  // component c of the virtual -> component of its register
  for (int v : order) {
    const Virtual& vi = info[v];
    const std::uint8_t used = vi.used ? vi.used : 0x1;
    const bool movable = !vi.fixed && (Count(used) == 1 || profile_.arbitrary_swizzle);
    auto free_components = [&](int r) {
      for (int other : vi.apart_from)
        if (physical[other] == r) return std::uint8_t{0};
      std::uint8_t f = 0;
      for (int c = 0; c < 4; ++c) {
        const int busy = physical_regs[r].busy_until[c];
        if (busy < vi.start || (busy == vi.start && shares_at(vi.start))) f |= static_cast<std::uint8_t>(1 << c);
      }
      return f;
    };
    // (Far beyond any profile's registers the search stops: the shader
    // fails anyway, and the work stays linear.)
    const int searched = std::min(static_cast<int>(physical_regs.size()), kSearchedRegisters);
    int chosen = -1;
    bool moved = false;
    for (int r = 0; r < searched && chosen < 0; ++r)
      if ((free_components(r) & used) == used) chosen = r;
    for (int r = 0; r < searched && chosen < 0 && movable; ++r)
      if (Count(free_components(r)) >= Count(used)) chosen = r, moved = true;
    if (chosen < 0) {
      chosen = static_cast<int>(physical_regs.size());
      physical_regs.emplace_back();
    }
    physical[v] = chosen;
    if (moved) {
      // The used components in order onto the free ones in order.
      const std::uint8_t free = free_components(chosen);
      int to = 0;
      for (int c = 0; c < 4; ++c) {
        if (!(used & (1 << c))) continue;
        while (!(free & (1 << to))) ++to;
        place[v][c] = static_cast<std::uint8_t>(to++);
      }
    }
    for (int c = 0; c < 4; ++c)
      if (used & (1 << c)) physical_regs[chosen].busy_until[place[v][c]] = vi.end;
  }
  const int registers = static_cast<int>(physical_regs.size());
  code_.temps_used = registers;
  if (registers > profile_.temps) {
    error_location_ = location_;
    Error("too many temporary registers: the shader needs " + std::to_string(registers) + ", " + profile_.name + " has " +
          std::to_string(profile_.temps));
    return false;
  }
  for (MachineInst& inst : body_) {
    // A moved destination: its writer's masks (and, component by component,
    // the positions its sources are read at) move with it.
    if (inst.has_dst && is_virtual(inst.dst.type, inst.dst.index) && inst.opcode != kTexKill) {
      const auto& to = place[inst.dst.index];
      std::uint8_t mask = 0;
      for (int c = 0; c < 4; ++c)
        if (inst.dst.mask & (1 << c)) mask |= static_cast<std::uint8_t>(1 << to[c]);
      if (Componentwise(profile_, inst.opcode) && mask != inst.dst.mask) {
        for (MachineSrc& s : inst.src) {
          std::uint8_t swizzle[4] = {s.swizzle[0], s.swizzle[1], s.swizzle[2], s.swizzle[3]};
          for (int c = 0; c < 4; ++c)
            if (inst.dst.mask & (1 << c)) swizzle[to[c]] = s.swizzle[c];
          std::copy(swizzle, swizzle + 4, s.swizzle);
        }
      }
      inst.dst.mask = mask;
    }
    for (std::size_t i = 0; i < inst.src.size(); ++i) {
      MachineSrc& s = inst.src[i];
      if (s.type == kSampler || s.type == kConstInt) continue;
      const std::uint8_t positions = ReadPositions(profile_, inst);
      if (is_virtual(s.type, s.index)) {
        const auto& to = place[s.index];
        for (int p = 0; p < 4; ++p)
          if (positions & (1 << p)) s.swizzle[p] = to[s.swizzle[p]];
        s.type = kTemp;
        s.index = physical[s.index];
      }
      if (profile_.arbitrary_swizzle) FillUnreadPositions(s, positions);
      else if (!AllowedSwizzle(s.swizzle, positions)) Error("internal: a moved register left a swizzle ps_2_0 lacks");
    }
    if (inst.has_dst && is_virtual(inst.dst.type, inst.dst.index)) {
      inst.dst.type = kTemp;
      inst.dst.index = physical[inst.dst.index];
    }
  }
  // Moves of a register's components onto themselves go.
  auto idle = [](const MachineInst& inst) {
    if (inst.opcode != kMov || inst.dst.type != kTemp || inst.dst.saturate || inst.src.size() != 1) return false;
    const MachineSrc& s = inst.src[0];
    return s.type == kTemp && s.index == inst.dst.index && s.modifier == kModNone && !s.relative && IsIdentity(s, inst.dst.mask);
  };
  body_.erase(std::remove_if(body_.begin(), body_.end(), idle), body_.end());
  return diagnostics_.error_count == errors;
}

bool CodeGenerator::CheckDependentReads() {
  if (profile_.dependent_reads <= 0) return true;
  std::vector<int> level(ir_.temps.size(), 0);
  std::vector<bool> computed(ir_.temps.size(), false);
  for (const IrInst& inst : ir_.code) {
    if (inst.op == IrOp::kTex) {
      const Operand& c = inst.src[0];
      const int base = c.kind == OperandKind::kTemp ? std::max(level[c.index], computed[c.index] ? 1 : 0) : 0;
      const int l = base + 1;
      if (l > profile_.dependent_reads) {
        error_location_ = inst.location;
        Error("texture reads depend on each other " + std::to_string(l) + " levels deep; " + profile_.name + " allows " +
              std::to_string(profile_.dependent_reads));
        return false;
      }
      if (inst.dst >= 0) {
        level[inst.dst] = l;
        computed[inst.dst] = false;
      }
      continue;
    }
    if (inst.dst < 0) continue;
    int l = level[inst.dst];
    bool alu = computed[inst.dst] || inst.op != IrOp::kMov;
    for (const Operand& s : inst.src)
      if (s.kind == OperandKind::kTemp) {
        l = std::max(l, level[s.index]);
        alu = alu || computed[s.index];
      }
    level[inst.dst] = l;
    computed[inst.dst] = alu;
  }
  return true;
}

bool CodeGenerator::CheckLimits() {
  int arithmetic = 0, texture = 0, depth = 0, deepest = 0;
  const bool vs11 = profile_.stage == Stage::kVertex && profile_.major < 2;
  for (const MachineInst& inst : code_.instructions) {
    switch (inst.opcode) {
      case kDcl: case kDef: case kDefI: case kDefB: continue;
      case kTex: case kTexLdl: case kTexLdd: case kTexKill: ++texture; continue;
      case kSinCos: arithmetic += 8; continue;
      case kExp: case kLog: arithmetic += vs11 ? 10 : 1; continue;
      case kFrc: arithmetic += vs11 ? 3 : 1; continue;
      case kRep:
        deepest = std::max(deepest, ++depth);
        ++arithmetic;
        continue;
      case kEndRep:
        --depth;
        ++arithmetic;
        continue;
      default: ++arithmetic; continue;
    }
  }
  code_.instruction_slots = arithmetic + texture;
  code_.texture_slots = texture;
  error_location_ = location_;
  if (deepest > 4) {
    Error("loops nested " + std::to_string(deepest) + " deep; " + profile_.name + " allows 4");
    return false;
  }
  if (profile_.texture_slots > 0) {
    if (arithmetic > profile_.instruction_slots) {
      Error("too many arithmetic instructions: the shader needs " + std::to_string(arithmetic) + " slots, " + profile_.name +
            " has " + std::to_string(profile_.instruction_slots));
      return false;
    }
    if (texture > profile_.texture_slots) {
      Error("too many texture instructions: the shader needs " + std::to_string(texture) + " slots, " + profile_.name +
            " has " + std::to_string(profile_.texture_slots));
      return false;
    }
    return true;
  }
  if (arithmetic + texture > profile_.instruction_slots) {
    Error("too many instructions: the shader needs " + std::to_string(arithmetic + texture) + " slots, " + profile_.name +
          " has " + std::to_string(profile_.instruction_slots));
    return false;
  }
  return true;
}

}  // namespace hlsl
