#include "hlsl/vectorize.h"

#include <algorithm>
#include <map>
#include <string>

#include "hlsl/profiles.h"

namespace hlsl {

namespace {

// One device instruction for every component.
bool Mergeable(IrOp op) {
  switch (op) {
    case IrOp::kAdd: case IrOp::kMul: case IrOp::kMad: case IrOp::kMin: case IrOp::kMax: case IrOp::kSlt: case IrOp::kSge:
    case IrOp::kCmp: case IrOp::kFrc:
      return true;
    default: return false;
  }
}

// Partners for an instruction are looked for among the next kTries of its
// kind within kReach instructions (the work stays linear in the code).
constexpr int kReach = 96;
constexpr int kTries = 12;

bool Flow(IrOp op) { return op == IrOp::kLoop || op == IrOp::kBreakIf || op == IrOp::kEndLoop; }

int Count(std::uint8_t mask) { return (mask & 1) + (mask >> 1 & 1) + (mask >> 2 & 1) + (mask >> 3 & 1); }

std::uint8_t Lowest(std::uint8_t mask) {
  std::uint8_t c = 0;
  while (c < 3 && !(mask & (1 << c))) ++c;
  return c;
}

struct Facts {
  std::vector<int> writes;             // per temp: instructions writing it
  std::vector<int> def;                // per temp: the last of them
  std::vector<std::vector<int>> uses;  // per temp: instructions reading it
};

Facts Gather(const IrProgram& program) {
  Facts f{std::vector<int>(program.temps.size(), 0), std::vector<int>(program.temps.size(), -1),
          std::vector<std::vector<int>>(program.temps.size())};
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    const IrInst& inst = program.code[i];
    for (const Operand& o : inst.src)
      if (o.kind == OperandKind::kTemp && (f.uses[o.index].empty() || f.uses[o.index].back() != static_cast<int>(i)))
        f.uses[o.index].push_back(static_cast<int>(i));
    if (inst.dst >= 0) {
      ++f.writes[inst.dst];
      f.def[inst.dst] = static_cast<int>(i);
    }
  }
  return f;
}

// A temp of one component made by one instruction.
bool IsScalar(const IrProgram& program, const Facts& f, int temp) {
  return temp >= 0 && !program.temps[temp].pinned && program.temps[temp].width == 1 && f.writes[temp] == 1 &&
         program.code[f.def[temp]].mask == 0x1;
}

// A scalar whose maker can as well write a component of another temp.
bool Placeable(const IrProgram& program, const Facts& f, int temp) {
  if (!IsScalar(program, f, temp)) return false;
  const IrOp op = program.code[f.def[temp]].op;
  return IsComponentwise(op) || op == IrOp::kDp3 || op == IrOp::kDp4;
}

// How a source of a candidate takes part in a merge.
std::string SourceClass(const IrProgram& program, const Facts& f, const Operand& o) {
  const std::string mods = std::string(o.negate ? "n" : "") + (o.absolute ? "a" : "");
  switch (o.kind) {
    case OperandKind::kNone: return "-";
    case OperandKind::kLiteral: return "L";
    case OperandKind::kTemp:
      if (program.temps[o.index].pinned) return "";
      if (Placeable(program, f, o.index)) return "S" + mods;
      return "T" + std::to_string(o.index) + mods;
    case OperandKind::kUniform: return "U" + std::to_string(o.index) + ":" + std::to_string(o.offset) + mods;
    case OperandKind::kInput: return "I" + std::to_string(o.index) + mods;
  }
  return "";
}

struct Renamed {
  int temp = -1;
  int component = 0;
};

class Vectorizer {
 public:
  Vectorizer(IrProgram& program, bool free_swizzles) : p_(program), free_swizzles_(free_swizzles) {}

  // One round: every group found is merged. False when none was.
  bool Round() {
    f_ = Gather(p_);
    const std::size_t n = p_.code.size();
    busy_.assign(n, false);
    placed_.assign(p_.temps.size(), Renamed{});
    made_by_merged_.assign(p_.temps.size(), false);
    read_by_merged_.assign(p_.temps.size(), false);
    removed_.assign(n, false);
    merges_.clear();
    std::map<std::string, std::vector<int>> candidates;
    for (std::size_t i = 0; i < n; ++i) {
      const IrInst& inst = p_.code[i];
      if (!Mergeable(inst.op) || inst.dst < 0 || p_.temps[inst.dst].pinned || Count(inst.mask) != 1) continue;
      // Results in scalars of their own, or in components of one temp.
      std::string key = std::to_string(static_cast<int>(inst.op)) + (inst.saturate ? "s" : "") +
                        (IsScalar(p_, f_, inst.dst) ? std::string("A") : "B" + std::to_string(inst.dst));
      bool ok = true;
      for (const Operand& o : inst.src) {
        const std::string c = SourceClass(p_, f_, o);
        ok = ok && !c.empty();
        key += "|" + c;
      }
      if (ok) candidates[key].push_back(static_cast<int>(i));
    }
    for (auto& [key, list] : candidates) {
      for (std::size_t a = 0; a < list.size(); ++a) {
        if (busy_[list[a]]) continue;
        std::vector<int> group{list[a]};
        for (std::size_t b = a + 1, tries = 0; b < list.size() && group.size() < 4 && tries < kTries; ++b) {
          if (list[b] - list[a] > kReach) break;
          if (busy_[list[b]]) continue;
          ++tries;
          group.push_back(list[b]);
          if (Place(group) < 0) group.pop_back();
        }
        if (group.size() >= 2) Merge(group);
      }
    }
    if (merges_.empty()) return false;
    Apply();
    return true;
  }

 private:
  // Where the group's instruction can go (inserted before that
  // instruction, the members taken out), or -1: after every source its
  // members read is made and before anything reads their results, with no
  // flow between it and the members; its reads must fit the profile's
  // swizzles.
  int Place(const std::vector<int>& group) {
    int lo = 0, hi = static_cast<int>(p_.code.size());
    std::uint8_t written = 0;
    for (int m : group) {
      const IrInst& inst = p_.code[m];
      // Components of one temp: each its own.
      if (!IsScalar(p_, f_, inst.dst) && (written & inst.mask)) return -1;
      written |= inst.mask;
      if (read_by_merged_[inst.dst]) return -1;
      for (const Operand& o : inst.src)
        if (o.kind == OperandKind::kTemp) {
          if (made_by_merged_[o.index]) return -1;
          lo = std::max(lo, f_.def[o.index] + 1);
        }
      for (int use : f_.uses[inst.dst]) {
        const IrInst& reader = p_.code[use];
        for (int s = 0; s < 3; ++s)
          if (reader.src[s].kind == OperandKind::kTemp && reader.src[s].index == inst.dst &&
              (ComponentsRead(reader.src[s], PositionsRead(p_, reader, s)) & inst.mask))
            hi = std::min(hi, use);
      }
    }
    const int first = *std::min_element(group.begin(), group.end());
    const int last = *std::max_element(group.begin(), group.end());
    // As late as it can (where the last member was, or before the first
    // read of a result).
    const int at = std::min(last + 1, hi);
    if (at < lo) return -1;
    for (int i = std::min(at, first); i <= std::max(at, last) && i < static_cast<int>(p_.code.size()); ++i)
      if (Flow(p_.code[i].op)) return -1;
    return Sources(group, nullptr) ? at : -1;
  }

  // Where member j's result goes: the next component of a new temp, or
  // its own component of the temp it writes.
  std::uint8_t Position(const std::vector<int>& group, int j) const {
    const IrInst& inst = p_.code[group[j]];
    return IsScalar(p_, f_, inst.dst) ? static_cast<std::uint8_t>(j) : Lowest(inst.mask);
  }

  // The merged instruction's sources (into `out` when given, and the
  // scalars it gathers then placed); false when the members' sources
  // cannot be read as one register.
  bool Sources(const std::vector<int>& group, IrInst* out) {
    const int k = static_cast<int>(group.size());
    std::uint8_t positions = 0;
    for (int j = 0; j < k; ++j) positions |= static_cast<std::uint8_t>(1 << Position(group, j));
    const IrInst& lead = p_.code[group[0]];
    // Scalars gathered for this group: temp -> (which gathering, component).
    std::map<int, Renamed> gathered;
    int gatherings = 0;
    IrInst merged_inst = lead;
    for (int s = 0; s < 3; ++s) {
      const Operand& o = lead.src[s];
      if (o.kind == OperandKind::kNone) continue;
      // Member j's source as it read it at its own component.
      auto member = [&](int j) -> const Operand& { return p_.code[group[j]].src[s]; };
      auto own = [&](int j) { return Lowest(p_.code[group[j]].mask); };
      Operand merged = o;
      merged.width = 4;
      if (o.kind == OperandKind::kLiteral) {
        float v[4] = {0, 0, 0, 0};
        for (int j = 0; j < k; ++j) v[Position(group, j)] = LiteralComponent(member(j), own(j));
        merged = Literal(v[0], v[1], v[2], v[3], 4);
      } else if (o.kind == OperandKind::kTemp && Placeable(p_, f_, o.index)) {
        // Scalars: the same one, or distinct ones gathered into one temp,
        // each where its first reader's result goes (or where an earlier
        // source of the group gathered it).
        std::vector<int> temps;
        for (int j = 0; j < k; ++j)
          if (std::find(temps.begin(), temps.end(), member(j).index) == temps.end()) temps.push_back(member(j).index);
        if (temps.size() == 1) {
          for (int j = 0; j < k; ++j) merged.swizzle[Position(group, j)] = member(j).swizzle[own(j)];
        } else {
          for (int t : temps) {
            if (placed_[t].temp >= 0 || busy_[f_.def[t]]) return false;
            if (std::find(group.begin(), group.end(), f_.def[t]) != group.end()) return false;
          }
          // New ones join the gathering the known ones are in, at their
          // reader's component or else a free one.
          int g = -1;
          for (int t : temps)
            if (gathered.count(t)) {
              if (g >= 0 && gathered[t].temp != g) return false;
              g = gathered[t].temp;
            }
          if (g < 0) g = gatherings++;
          std::uint8_t taken = 0;
          for (const auto& [t, at] : gathered)
            if (at.temp == g) taken |= static_cast<std::uint8_t>(1 << at.component);
          for (int j = 0; j < k; ++j) {
            if (gathered.count(member(j).index)) continue;
            int c = Position(group, j);
            if (taken & (1 << c)) c = (taken & 1) == 0 ? 0 : (taken & 2) == 0 ? 1 : (taken & 4) == 0 ? 2 : (taken & 8) == 0 ? 3 : -1;
            if (c < 0) return false;
            taken |= static_cast<std::uint8_t>(1 << c);
            gathered[member(j).index] = Renamed{g, c};
          }
          for (int j = 0; j < k; ++j) merged.swizzle[Position(group, j)] = static_cast<std::uint8_t>(gathered[member(j).index].component);
          merged.index = -1 - g;  // the gathering's temp, made below
        }
      } else {
        for (int j = 0; j < k; ++j) merged.swizzle[Position(group, j)] = member(j).swizzle[own(j)];
      }
      if (merged.kind != OperandKind::kLiteral) {
        std::uint8_t swizzle[4] = {merged.swizzle[0], merged.swizzle[1], merged.swizzle[2], merged.swizzle[3]};
        if (!free_swizzles_ && !AllowedSwizzle(swizzle, positions)) return false;
        // Unread positions repeat a read one.
        for (int p = 0; p < 4; ++p)
          if (!(positions & (1 << p))) merged.swizzle[p] = merged.swizzle[Lowest(positions)];
      }
      merged_inst.src[s] = merged;
    }
    if (!out) return true;
    std::vector<int> temp_of(gatherings);
    for (int& t : temp_of) t = NewTemp(p_, 4);
    for (const auto& [t, at] : gathered) {
      placed_[t] = Renamed{temp_of[at.temp], at.component};
      busy_[f_.def[t]] = true;
    }
    for (Operand& o : merged_inst.src)
      if (o.kind == OperandKind::kTemp && o.index < 0) o.index = temp_of[-1 - o.index];
    for (int s = 0; s < 3; ++s) out->src[s] = merged_inst.src[s];
    return true;
  }

  void Merge(const std::vector<int>& group) {
    const int at = Place(group);
    IrInst inst = p_.code[group[0]];
    const int k = static_cast<int>(group.size());
    if (at < 0 || !Sources(group, &inst)) return;
    const bool scalars = IsScalar(p_, f_, inst.dst);
    if (scalars) inst.dst = NewTemp(p_, k);
    inst.mask = 0;
    for (int j = 0; j < k; ++j) inst.mask |= static_cast<std::uint8_t>(1 << Position(group, j));
    for (int j = 0; j < k; ++j) {
      const IrInst& member = p_.code[group[j]];
      busy_[group[j]] = true;
      removed_[group[j]] = true;
      made_by_merged_[member.dst] = true;
      for (const Operand& o : member.src)
        if (o.kind == OperandKind::kTemp) read_by_merged_[o.index] = true;
      if (scalars) placed_[member.dst] = Renamed{inst.dst, j};
    }
    merges_.push_back({at, inst});
  }

  void Rename(Operand& o) const {
    if (o.kind != OperandKind::kTemp || o.index >= static_cast<int>(placed_.size()) || placed_[o.index].temp < 0) return;
    const Renamed r = placed_[o.index];
    o.index = r.temp;
    for (std::uint8_t& c : o.swizzle) c = static_cast<std::uint8_t>(r.component);
  }

  void Apply() {
    std::vector<IrInst> code;
    code.reserve(p_.code.size());
    std::stable_sort(merges_.begin(), merges_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t next = 0;
    auto insert_before = [&](std::size_t i) {
      for (; next < merges_.size() && merges_[next].first <= static_cast<int>(i); ++next) {
        IrInst inst = merges_[next].second;
        for (Operand& o : inst.src) Rename(o);
        code.push_back(inst);
      }
    };
    for (std::size_t i = 0; i < p_.code.size(); ++i) {
      insert_before(i);
      if (!removed_[i]) {
        IrInst inst = p_.code[i];
        for (Operand& o : inst.src) Rename(o);
        // A scalar's maker now writes its component of the gathered temp.
        if (inst.dst >= 0 && inst.dst < static_cast<int>(placed_.size()) && placed_[inst.dst].temp >= 0) {
          const Renamed r = placed_[inst.dst];
          const bool replicated = inst.op == IrOp::kDp3 || inst.op == IrOp::kDp4;
          for (Operand& o : inst.src) {
            if (replicated || o.kind == OperandKind::kNone) continue;
            if (o.kind == OperandKind::kLiteral) {
              const float v = LiteralComponent(o, 0);
              o = Literal(v, v, v, v, o.width);
            } else {
              for (std::uint8_t& c : o.swizzle) c = o.swizzle[0];
            }
          }
          inst.dst = r.temp;
          inst.mask = static_cast<std::uint8_t>(1 << r.component);
        }
        code.push_back(inst);
      }
    }
    insert_before(p_.code.size());
    p_.code = std::move(code);
  }

  IrProgram& p_;
  bool free_swizzles_;
  Facts f_;
  std::vector<bool> busy_;         // per instruction: merged or re-placed this round
  std::vector<Renamed> placed_;    // per temp: where its value now lives
  std::vector<bool> made_by_merged_;  // per temp: a result of a group of this round
  std::vector<bool> read_by_merged_;  // per temp: read by a group of this round
  std::vector<bool> removed_;
  std::vector<std::pair<int, IrInst>> merges_;  // each group's instruction and where it goes
};

}  // namespace

bool VectorizeScalars(IrProgram& program, bool free_swizzles) {
  bool merged = false;
  for (int round = 0; round < 4; ++round) {
    Vectorizer v(program, free_swizzles);
    if (!v.Round()) break;
    merged = true;
  }
  return merged;
}

}  // namespace hlsl
