// Register allocation of the temps (linear scan over live ranges that are
// stretched over the loops they are used in) and the checks of the
// profile's limits: temps, instruction slots, dependent texture reads,
// loop nesting.
#include <algorithm>
#include <climits>
#include <set>

#include "hlsl/codegen_internal.h"

namespace hlsl {

using namespace d3d9;

bool CodeGenerator::AllocateTemps() {
  const int n = next_virtual_;
  std::vector<int> start(n, INT_MAX), end(n, -1);
  auto touch = [&](int type, int index, int pos) {
    if (type != kVirtualTemp || index < 0 || index >= n) return;
    start[index] = std::min(start[index], pos);
    end[index] = std::max(end[index], pos);
  };
  std::vector<int> open_loops;
  for (int pos = 0; pos < static_cast<int>(body_.size()); ++pos) {
    const MachineInst& inst = body_[pos];
    for (const MachineSrc& s : inst.src) touch(s.type, s.index, pos);
    if (inst.has_dst) touch(inst.dst.type, inst.dst.index, pos);
    if (inst.opcode == kRep) open_loops.push_back(pos);
    if (inst.opcode == kEndRep && !open_loops.empty()) {
      const int begin = open_loops.back();
      open_loops.pop_back();
      // Made before the loop and used in it: alive to its end.
      for (int v = 0; v < n; ++v)
        if (start[v] < begin && end[v] >= begin && end[v] < pos) end[v] = pos;
    }
  }
  std::vector<int> order;
  for (int v = 0; v < n; ++v)
    if (end[v] >= 0) order.push_back(v);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return start[a] < start[b]; });
  std::vector<int> physical(n, -1);
  std::set<int> free_regs;
  std::vector<int> active;
  int next_reg = 0;
  for (int v : order) {
    for (auto it = active.begin(); it != active.end();) {
      if (end[*it] < start[v]) {
        free_regs.insert(physical[*it]);
        it = active.erase(it);
      } else {
        ++it;
      }
    }
    if (!free_regs.empty()) {
      physical[v] = *free_regs.begin();
      free_regs.erase(free_regs.begin());
    } else {
      physical[v] = next_reg++;
    }
    active.push_back(v);
  }
  code_.temps_used = next_reg;
  if (next_reg > profile_.temps) {
    error_location_ = location_;
    Error("too many temporary registers: the shader needs " + std::to_string(next_reg) + ", " + profile_.name + " has " +
          std::to_string(profile_.temps));
    return false;
  }
  for (MachineInst& inst : body_) {
    for (MachineSrc& s : inst.src)
      if (s.type == kVirtualTemp) {
        s.type = kTemp;
        s.index = physical[s.index];
      }
    if (inst.has_dst && inst.dst.type == kVirtualTemp) {
      inst.dst.type = kTemp;
      inst.dst.index = physical[inst.dst.index];
    }
  }
  return true;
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
