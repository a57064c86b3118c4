/*
 * Simplifies the intermediate program in place by running small rewriting passes over its
 * instruction list until a round changes nothing. The passes feed one another: sharing and folding
 * turn instructions into moves, copy propagation lets readers bypass those moves, and dead code
 * removal drops what is no longer read. They lean on temps that are not pinned having one writer
 * per component; pinned temps, such as variables carried round a loop, may be written repeatedly
 * and are mostly left alone. Passes that need writers and readers build their own tables, because
 * instruction positions shift between passes.
 */
#include "hlsl/optimize.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace hlsl {

namespace {

// A pinned temp may be overwritten between the move and the later read, so reading it directly
// could give a newer value. The other kinds accepted here keep their value throughout the program.
bool Propagatable(const IrProgram& program, const Operand& o) {
  if (o.kind == OperandKind::kTemp) return !program.temps[o.index].pinned;
  return o.kind == OperandKind::kLiteral || o.kind == OperandKind::kUniform || o.kind == OperandKind::kInput;
}

// Rewrites uses of moved values to read the moves' sources.
bool PropagateCopies(IrProgram& program) {
  // def[t][c]: the instruction that wrote component c of temp t.
  std::vector<std::array<int, 4>> def(program.temps.size(), {-1, -1, -1, -1});
  // The table keeps one writer per component and a later write replaces an earlier one, so the
  // pass relies on unpinned temps being written once per component.
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    const IrInst& inst = program.code[i];
    if (inst.dst < 0) continue;
    for (int c = 0; c < 4; ++c)
      if (inst.mask & (1 << c)) def[inst.dst][c] = static_cast<int>(i);
  }
  bool changed = false;
  for (IrInst& inst : program.code) {
    for (int s = 0; s < 3; ++s) {
      Operand& use = inst.src[s];
      if (use.kind != OperandKind::kTemp || program.temps[use.index].pinned) continue;
      // Only positions the instruction really reads have to be traced, so a component nobody wrote
      // does no harm in an unread position.
      const std::uint8_t positions = PositionsRead(program, inst, s);
      if (!positions) continue;
      Operand replacement;
      bool ok = true, first = true;
      float values[4] = {0, 0, 0, 0};
      for (int p = 0; p < 4 && ok; ++p) {
        if (!(positions & (1 << p))) continue;
        const int c = use.swizzle[p];
        const int d = def[use.index][c];
        if (d < 0) {
          ok = false;
          break;
        }
        const IrInst& mov = program.code[d];
        // A saturating move changes the value it copies, so its source cannot stand in for it.
        if (mov.op != IrOp::kMov || mov.saturate || !Propagatable(program, mov.src[0])) {
          ok = false;
          break;
        }
        const Operand& from = mov.src[0];
        if (first) {
          replacement = from;
          // One operand can name just one register with one offset and one set of modifiers, so
          // all the moves behind it must agree on those. Literals are exempt, because their values
          // are gathered component by component into a new literal.
          first = false;
        } else if (from.kind != replacement.kind || (from.kind != OperandKind::kLiteral &&
                   (from.index != replacement.index || from.offset != replacement.offset || from.negate != replacement.negate ||
                    from.absolute != replacement.absolute))) {
          ok = false;
          break;
        }
        // Swizzles compose: if t.xy was moved from v.zw, a read of t.yx finds c = 1 and then c =
        // 0, and becomes v.wz.
        if (from.kind == OperandKind::kLiteral) values[p] = LiteralComponent(from, c);
        else replacement.swizzle[p] = from.swizzle[c];
      }
      if (!ok || first) continue;
      if (replacement.kind == OperandKind::kLiteral) {
        Operand lit = Literal(values[0], values[1], values[2], values[3], use.width);
        for (int p = 0; p < 4; ++p) {
          float v = lit.literal[p];
          // Absolute value comes before the sign, as when the operand is read: -|x| with x = -2
          // gives -2.
          if (use.absolute) v = v < 0 ? -v : v;
          if (use.negate) v = -v;
          lit.literal[p] = v;
        }
        use = lit;
      } else {
        // use_mod(mov_mod(x)): an outer |.| swallows the inner sign.
        const bool abs = use.absolute || replacement.absolute;
        // Without an outer absolute value two minus signs cancel: -t with t = -x is x. With one,
        // |t| is |x| and only the outer sign counts.
        const bool neg = use.absolute ? use.negate : (use.negate != replacement.negate);
        replacement.absolute = abs;
        replacement.negate = neg;
        replacement.width = use.width;
        for (int p = 0; p < 4; ++p)
          if (!(positions & (1 << p))) replacement.swizzle[p] = replacement.swizzle[0];
        use = replacement;
      }
      changed = true;
    }
  }
  return changed;
}

bool FoldConstants(IrProgram& program) {
  bool changed = false;
  for (IrInst& inst : program.code) {
    // Moves are passed over, since turning a move into a move would count as a change in every
    // round.
    if (inst.dst < 0 || inst.op == IrOp::kMov) continue;
    float r[4];
    if (!FoldInstruction(inst, r)) continue;
    inst.op = IrOp::kMov;
    // The flag is dropped along with the operation, so the values in r must already be the clamped
    // ones.
    inst.saturate = false;
    inst.src[0] = Literal(r[0], r[1], r[2], r[3], 4);
    inst.src[1] = Operand{};
    inst.src[2] = Operand{};
    changed = true;
  }
  return changed;
}

// Marks backwards from the instructions with side effects, then rebuilds the list from those
// marked. The marking repeats until it stops growing, because inside a loop an instruction can
// feed one that stands before it, which a single backward sweep would miss.
bool RemoveDeadCode(IrProgram& program) {
  const std::size_t n = program.code.size();
  std::vector<std::uint8_t> live_components(program.temps.size(), 0);
  std::vector<bool> live(n, false);
  bool grew = true;
  while (grew) {
    grew = false;
    for (std::size_t k = n; k-- > 0;) {
      IrInst& inst = program.code[k];
      bool needed = HasSideEffect(inst.op);
      if (!needed && inst.dst >= 0) {
        const std::uint8_t wanted = live_components[inst.dst];
        // For a pinned temp one wanted component keeps every write to it, whichever components the
        // write covers.
        needed = program.temps[inst.dst].pinned ? wanted != 0 : (wanted & inst.mask) != 0;
      }
      if (!needed) continue;
      if (!live[k]) grew = true;
      live[k] = true;
      for (int s = 0; s < 3; ++s) {
        const Operand& o = inst.src[s];
        if (o.kind != OperandKind::kTemp) continue;
        const std::uint8_t read = ComponentsRead(o, PositionsRead(program, inst, s));
        if ((live_components[o.index] | read) != live_components[o.index]) {
          live_components[o.index] |= read;
          grew = true;
        }
      }
    }
  }
  bool changed = false;
  std::vector<IrInst> kept;
  kept.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (!live[k]) {
      changed = true;
      continue;
    }
    IrInst inst = program.code[k];
    if (inst.dst >= 0 && !program.temps[inst.dst].pinned) {
      const std::uint8_t narrowed = inst.mask & live_components[inst.dst];
      // A multiply writing t.xyz when only t.x is read shrinks to t.x. An instruction kept for its
      // side effect may have no component wanted; its mask then stays as it is rather than
      // becoming empty.
      if (narrowed != inst.mask && narrowed) {
        inst.mask = narrowed;
        changed = true;
      }
    }
    kept.push_back(inst);
  }
  program.code = std::move(kept);
  return changed;
}

// A def entry is -1 when nothing writes the component and -2 when several instructions do. The
// uses count goes by operand, so t * t adds 2.
struct Definitions {
  std::vector<std::array<int, 4>> def;  // instruction that wrote each component
  std::vector<int> uses;                // instructions reading each temp
};

Definitions FindDefinitions(const IrProgram& program) {
  Definitions d{std::vector<std::array<int, 4>>(program.temps.size(), {-1, -1, -1, -1}), std::vector<int>(program.temps.size(), 0)};
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    const IrInst& inst = program.code[i];
    for (const Operand& o : inst.src)
      if (o.kind == OperandKind::kTemp) ++d.uses[o.index];
    if (inst.dst < 0) continue;
    for (int c = 0; c < 4; ++c)
      if (inst.mask & (1 << c)) d.def[inst.dst][c] = d.def[inst.dst][c] == -1 ? static_cast<int>(i) : -2;
  }
  return d;
}

// The instruction that alone wrote what `use` reads at `positions`, or -1.
int SoleDefinition(const IrProgram& program, const Definitions& d, const Operand& use, std::uint8_t positions) {
  // A pinned temp has no fixed definition, so callers get -1 and leave it alone.
  if (use.kind != OperandKind::kTemp || program.temps[use.index].pinned) return -1;
  int found = -1;
  for (int p = 0; p < 4; ++p) {
    if (!(positions & (1 << p))) continue;
    const int def = d.def[use.index][use.swizzle[p]];
    // Covers a component with no writer or several (negative entries), and a read that mixes the
    // results of two instructions.
    if (def < 0 || (found >= 0 && def != found)) return -1;
    found = def;
  }
  return found;
}

// `source` (an operand of the defining instruction) as read through
// `use`'s swizzle.
Operand Through(const Operand& source, const Operand& use, std::uint8_t positions) {
  // Fits operations where component c of the result comes from position c of the source. The
  // modifiers on `use` are not applied; callers add them where the operation allows it.
  Operand r = source;
  if (source.kind == OperandKind::kLiteral) {
    float v[4] = {0, 0, 0, 0};
    for (int p = 0; p < 4; ++p)
      if (positions & (1 << p)) v[p] = LiteralComponent(source, use.swizzle[p]);
    r = Literal(v[0], v[1], v[2], v[3], use.width);
    return r;
  }
  // Positions that are not read repeat what position 0 would select, so they still hold a valid
  // component.
  for (int p = 0; p < 4; ++p) r.swizzle[p] = source.swizzle[use.swizzle[(positions & (1 << p)) ? p : 0]];
  r.width = use.width;
  return r;
}

bool AllLiteral(const Operand& o, std::uint8_t positions, float value) {
  if (!IsLiteral(o)) return false;
  for (int p = 0; p < 4; ++p)
    if ((positions & (1 << p)) && LiteralComponent(o, p) != value) return false;
  return true;
}

// t = a * b; u = t + c  ->  u = a * b + c, when t has no other reader.
bool FuseMultiplyAdd(IrProgram& program) {
  const Definitions d = FindDefinitions(program);
  bool changed = false;
  for (IrInst& inst : program.code) {
    if (inst.op != IrOp::kAdd) continue;
    for (int s = 0; s < 2; ++s) {
      const Operand& use = inst.src[s];
      // With a second reader the multiply would have to stay, and nothing would be saved. An
      // absolute value around the product has no place in a multiply-add.
      if (use.kind != OperandKind::kTemp || use.absolute || d.uses[use.index] != 1) continue;
      const int def = SoleDefinition(program, d, use, inst.mask);
      if (def < 0) continue;
      const IrInst& mul = program.code[def];
      // A saturated product is clamped before the addition, which one multiply-add cannot express.
      if (mul.op != IrOp::kMul || mul.saturate) continue;
      Operand a = Through(mul.src[0], use, inst.mask);
      const Operand b = Through(mul.src[1], use, inst.mask);
      // -(a * b) + c is (-a) * b + c, so the sign moves to one factor only.
      if (use.negate) a = Negated(a);
      const Operand c = inst.src[1 - s];
      // The instruction is rewritten where it stands and the multiply stays in the list, so the
      // positions held in d remain valid. Dead code removal takes the multiply later.
      inst.op = IrOp::kMad;
      inst.src[0] = a;
      inst.src[1] = b;
      inst.src[2] = c;
      changed = true;
      break;
    }
  }
  return changed;
}

// rcp(rcp(x)) is x (a length divided by: 1 / (1 / rsq) is rsq).
bool FoldReciprocals(IrProgram& program) {
  const Definitions d = FindDefinitions(program);
  bool changed = false;
  for (IrInst& inst : program.code) {
    if (inst.op != IrOp::kRcp) continue;
    const Operand& use = inst.src[0];
    const int def = SoleDefinition(program, d, use, inst.mask);
    if (def < 0 || program.code[def].op != IrOp::kRcp || program.code[def].saturate) continue;
    Operand x = Through(program.code[def].src[0], use, inst.mask);
    // Modifiers pass through a reciprocal: rcp(-rcp(x)) is -x and rcp(|rcp(x)|) is |x|. A saturate
    // flag on the outer instruction stays and now applies to the move.
    if (use.absolute) x = Absolute(x);
    if (use.negate) x = Negated(x);
    inst.op = IrOp::kMov;
    inst.src[0] = x;
    changed = true;
  }
  return changed;
}

// Selections on flags made by selections: cmp(-cmp(e, 0, 1), b, a) is
// cmp(e, b, a); cmp(-cmp(e, 1, 0), b, a) is cmp(e, a, b); and a flag
// turned round (1 - c) swaps the choices.
bool FuseSelections(IrProgram& program) {
  const Definitions d = FindDefinitions(program);
  bool changed = false;
  for (IrInst& inst : program.code) {
    if (inst.op != IrOp::kCmp) continue;
    const Operand& cond = inst.src[0];
    // cmp picks its second operand when the first is at least 0. A flag of 0 or 1 passes that test
    // either way, so only the negated form tells the two apart.
    if (cond.kind != OperandKind::kTemp || !cond.negate || cond.absolute) continue;
    const int def = SoleDefinition(program, d, cond, inst.mask);
    if (def < 0) continue;
    const IrInst& flag = program.code[def];
    if (flag.saturate) continue;
    if (flag.op == IrOp::kCmp) {
      // With e = -3 the flag cmp(e, 0, 1) is 1, its negation fails the test, and the third operand
      // is picked, just as testing e itself would do.
      const bool zero_one = AllLiteral(Through(flag.src[1], cond, inst.mask), inst.mask, 0) &&
                            AllLiteral(Through(flag.src[2], cond, inst.mask), inst.mask, 1);
      const bool one_zero = AllLiteral(Through(flag.src[1], cond, inst.mask), inst.mask, 1) &&
                            AllLiteral(Through(flag.src[2], cond, inst.mask), inst.mask, 0);
      if (!zero_one && !one_zero) continue;
      Operand e = Through(flag.src[0], cond, inst.mask);
      inst.src[0] = e;
      // Here e = 2 gives flag 1, so the negated flag picks the third operand where e itself would
      // pick the second; the swap makes up for that.
      if (one_zero) std::swap(inst.src[1], inst.src[2]);
      changed = true;
    } else if (flag.op == IrOp::kAdd) {
      // 1 - c
      for (int s = 0; s < 2; ++s) {
        const Operand other = flag.src[1 - s];
        if (!AllLiteral(Through(flag.src[s], cond, inst.mask), inst.mask, 1) || other.kind != OperandKind::kTemp || !other.negate ||
            other.absolute)
          continue;
        Operand c = Through(other, cond, inst.mask);  // -c
        inst.src[0] = c;
        std::swap(inst.src[1], inst.src[2]);
        changed = true;
        break;
      }
    }
  }
  return changed;
}

// All four components enter the key, even those an instruction does not read, so operands that
// differ only there do not match.
std::string OperandKey(const Operand& o) {
  std::string k = std::to_string(static_cast<int>(o.kind)) + ":" + std::to_string(o.index) + ":" + std::to_string(o.offset) + ":" +
                  (o.negate ? "n" : "") + (o.absolute ? "a" : "");
  for (int c = 0; c < 4; ++c) {
    if (o.kind == OperandKind::kLiteral) k += std::to_string(LiteralComponent(o, c)) + ",";
    else k += static_cast<char>('0' + o.swizzle[c]);
  }
  return k;
}

// The same computation twice: the second reads the first's result. What a
// loop computed is forgotten when the loop ends (it may not have run).
bool ShareCommonValues(IrProgram& program) {
  std::unordered_map<std::string, std::vector<int>> available;  // key -> instructions, innermost last
  std::vector<std::string> order;                               // keys in the order they were made
  std::vector<std::size_t> levels;
  bool changed = false;
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    IrInst& inst = program.code[i];
    // The size of order at loop entry marks where the loop's own values begin; values made before
    // the loop stay usable inside it.
    if (inst.op == IrOp::kLoop) levels.push_back(order.size());
    if (inst.op == IrOp::kEndLoop && !levels.empty()) {
      while (order.size() > levels.back()) {
        // Keys are pushed to order and to available together, so undoing order from the back
        // removes just the entries the loop added.
        available[order.back()].pop_back();
        order.pop_back();
      }
      levels.pop_back();
    }
    if (inst.dst < 0 || HasSideEffect(inst.op) || inst.op == IrOp::kMov || program.temps[inst.dst].pinned) continue;
    bool reads_pinned = false;
    for (const Operand& o : inst.src) reads_pinned = reads_pinned || (o.kind == OperandKind::kTemp && program.temps[o.index].pinned);
    // A pinned temp can change between two equal-looking instructions, so the same key would not
    // mean the same value.
    if (reads_pinned) continue;
    std::string key = std::to_string(static_cast<int>(inst.op)) + (inst.saturate ? "s" : "") + std::to_string(inst.sampler) + "/" +
                      std::to_string(static_cast<int>(inst.form)) + "/" + std::to_string(inst.index) + "/" +
                      std::to_string(inst.uniform) + ":" + std::to_string(inst.offset) + ":" + std::to_string(inst.stride);
    for (const Operand& o : inst.src) {
      key += '|';
      key += OperandKey(o);
    }
    bool shared = false;
    for (int earlier : available[key]) {
      const IrInst& first = program.code[earlier];
      // The earlier result must hold every component wanted now: one that wrote xyz can serve xy,
      // not xyzw.
      if ((first.mask & inst.mask) != inst.mask) continue;
      Operand from;
      from.kind = OperandKind::kTemp;
      from.index = first.dst;
      from.width = static_cast<std::uint8_t>(program.temps[first.dst].width);
      inst.op = IrOp::kMov;
      // The key includes the saturate flag, so the earlier result has been clamped already if this
      // one was to be.
      inst.saturate = false;
      inst.src[0] = from;
      inst.src[1] = Operand{};
      inst.src[2] = Operand{};
      shared = true;
      changed = true;
      break;
    }
    if (!shared) {
      available[key].push_back(static_cast<int>(i));
      order.push_back(key);
    }
  }
  return changed;
}

// t = op(...); u.mask = mov t  ->  u.mask = op(...), when the move is t's
// only reader: the result lands where it is wanted.
// With other readers of t (and no _sat on the move, u no variable carried
// round a loop), they read u instead.
bool WriteInPlace(IrProgram& program) {
  const Definitions d = FindDefinitions(program);
  bool changed = false;
  // Temps whose other readers now read another: (the temp, the component
  // of it each component of t became).
  std::vector<std::pair<int, std::array<std::uint8_t, 4>>> renamed(program.temps.size(), {-1, {0, 0, 0, 0}});
  std::vector<bool> touched(program.temps.size(), false);
  for (std::size_t at = 0; at < program.code.size(); ++at) {
    IrInst& mov = program.code[at];
    if (mov.op != IrOp::kMov || mov.dst < 0) continue;
    const Operand& t = mov.src[0];
    if (t.kind != OperandKind::kTemp || t.negate || t.absolute || t.index == mov.dst) continue;
    const bool others = d.uses[t.index] != 1;
    const bool pinned = program.temps[mov.dst].pinned;
    // The tables in d describe the program before this pass. Once a temp takes part in a renaming
    // its entries no longer fit, so further moves on it wait for the next round.
    if (touched[t.index] || touched[mov.dst] || (others && (mov.saturate || pinned))) continue;
    const int def = SoleDefinition(program, d, t, mov.mask);
    if (def < 0) continue;
    // A variable carried round a loop takes the value where it was made
    // when nothing between reads or writes it (or leaves the loop).
    bool between = false;
    for (std::size_t k = static_cast<std::size_t>(def) + 1; pinned && k < at && !between; ++k) {
      const IrInst& inst = program.code[k];
      between = inst.op == IrOp::kLoop || inst.op == IrOp::kEndLoop || inst.op == IrOp::kBreakIf || inst.dst == mov.dst;
      for (const Operand& o : inst.src) between = between || (o.kind == OperandKind::kTemp && o.index == mov.dst);
    }
    if (between) continue;
    IrInst& producer = program.code[def];
    // An earlier move in this pass may have redirected or emptied this instruction, in which case
    // it no longer writes t.
    if (producer.dst != t.index) continue;
    // Every component it wrote is the one the move reads.
    std::uint8_t read = ComponentsRead(t, mov.mask);
    // If the producer writes xyzw and the move takes only xyz, w would have nowhere to go. Once
    // dead code removal has narrowed the producer, a later round can succeed.
    if (read != producer.mask) continue;
    bool distinct = true;
    for (int p = 0; p < 4; ++p)
      for (int q = 0; q < p; ++q)
        if ((mov.mask & (1 << p)) && (mov.mask & (1 << q)) && t.swizzle[p] == t.swizzle[q]) distinct = false;
    // These put the same value in all the components they write, so changing the mask needs no
    // change to their sources.
    const bool replicated = producer.op == IrOp::kDp3 || producer.op == IrOp::kDp4 || producer.op == IrOp::kNoise;
    if (!replicated && (!IsComponentwise(producer.op) || !distinct)) continue;
    if (others && !distinct) continue;  // the readers' components must map one to one
    if (!replicated) {
      // Each source is shuffled to follow its result. For t.xy = a.xy * b.xy and u.zw = mov t.xy,
      // positions z and w of the sources take over what x and y selected.
      for (Operand& s : producer.src) {
        if (s.kind == OperandKind::kNone) continue;
        Operand moved = s;
        for (int p = 0; p < 4; ++p) {
          if (!(mov.mask & (1 << p))) continue;
          if (s.kind == OperandKind::kLiteral) moved.literal[p] = LiteralComponent(s, t.swizzle[p]), moved.swizzle[p] = static_cast<std::uint8_t>(p);
          else moved.swizzle[p] = s.swizzle[t.swizzle[p]];
        }
        // LiteralComponent gave the values with the modifiers worked in, so leaving the flags set
        // would apply them twice.
        if (s.kind == OperandKind::kLiteral) moved.negate = moved.absolute = false;
        s = moved;
      }
    }
    if (others) {
      auto& r = renamed[t.index];
      r.first = mov.dst;
      // Records where each component of t went: after u.zw = mov t.xy, x maps to z and y to w, so
      // another reader of t.yx will read u.wz.
      for (int p = 0; p < 4; ++p)
        if (mov.mask & (1 << p)) r.second[t.swizzle[p]] = static_cast<std::uint8_t>(p);
      touched[t.index] = touched[mov.dst] = true;
    }
    producer.dst = mov.dst;
    producer.mask = mov.mask;
    // Clamping the move's copy equals clamping the result itself, so a flag on either one ends up
    // on the producer.
    producer.saturate = producer.saturate || mov.saturate;
    mov.op = IrOp::kMov;
    mov.dst = -1;  // left for dead code removal
    mov.src[0] = Operand{};
    changed = true;
  }
  // The emptied moves go; the other readers follow the values.
  std::vector<IrInst> kept;
  for (IrInst& inst : program.code) {
    // Removal waits until all moves have been handled, because d refers to instructions by
    // position.
    if (inst.op == IrOp::kMov && inst.dst < 0) continue;
    for (Operand& o : inst.src) {
      if (o.kind != OperandKind::kTemp || renamed[o.index].first < 0) continue;
      const auto& r = renamed[o.index];
      for (std::uint8_t& c : o.swizzle) c = r.second[c];
      o.index = r.first;
    }
    kept.push_back(inst);
  }
  program.code = std::move(kept);
  return changed;
}

}  // namespace

void OptimizeProgram(IrProgram& program) {
  // The limit bounds the work should the passes keep finding changes; normally a round without
  // changes ends the loop.
  for (int round = 0; round < 16; ++round) {
    bool changed = PropagateCopies(program);
    // The call stands before the ||, so the pass runs even when changed is already true.
    changed = ShareCommonValues(program) || changed;
    changed = FuseSelections(program) || changed;
    changed = FoldReciprocals(program) || changed;
    changed = FuseMultiplyAdd(program) || changed;
    changed = WriteInPlace(program) || changed;
    changed = FoldConstants(program) || changed;
    changed = RemoveDeadCode(program) || changed;
    if (!changed) break;
  }
  // Worked out afresh at the end, because folding and dead code removal can drop the last read of
  // a uniform. A kLoadUniform instruction names its uniform in a field of its own, not in an
  // operand, and so needs a separate test.
  for (IrUniform& u : program.uniforms) u.used = false;
  for (const IrInst& inst : program.code) {
    for (const Operand& o : inst.src)
      if (o.kind == OperandKind::kUniform) program.uniforms[o.index].used = true;
    if (inst.op == IrOp::kLoadUniform && inst.uniform >= 0) program.uniforms[inst.uniform].used = true;
  }
}

}  // namespace hlsl
