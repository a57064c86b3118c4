/*
 * Simplifies a shader's instruction list in place. Three passes feed each other: copies are
 * replaced by their sources, which exposes constant operands; instructions on constants become
 * moves of literals, which can be propagated in turn; and writes nobody reads any more are
 * removed. Each pass tells whether it changed something, and OptimizeProgram repeats them until
 * none did or the round limit is reached. Pinned temps are left out of copy propagation and
 * treated more cautiously when code is removed.
 */
#include "engine/hlsl/optimize.h"

#include <vector>

namespace hlsl {

namespace {

bool Propagatable(const IrProgram& program, const Operand& o) {
  if (o.kind == OperandKind::kTemp) return !program.temps[o.index].pinned;
  return o.kind == OperandKind::kLiteral || o.kind == OperandKind::kUniform || o.kind == OperandKind::kInput;
}

// Rewrites uses of moved values to read the moves' sources.
bool PropagateCopies(IrProgram& program) {
  // def[t][c]: the instruction that wrote component c of temp t.
  std::vector<std::array<int, 4>> def(program.temps.size(), {-1, -1, -1, -1});
  // One writer is kept for each component, the last in code order, so the pass relies on
  // components of unpinned temps being written once. The indices stay valid because this pass adds
  // and removes no instructions.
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
      const std::uint8_t positions = PositionsRead(program, inst, s);
      if (!positions) continue;
      Operand replacement;
      bool ok = true, first = true;
      float values[4] = {0, 0, 0, 0};
      // Every component read must come from a plain move, and all from the same source with the
      // same modifiers. Literals are the exception: x from a move of 1 and y from a move of 2
      // combine into the literal (1, 2).
      for (int p = 0; p < 4 && ok; ++p) {
        if (!(positions & (1 << p))) continue;
        const int c = use.swizzle[p];
        const int d = def[use.index][c];
        if (d < 0) {
          ok = false;
          break;
        }
        const IrInst& mov = program.code[d];
        if (mov.op != IrOp::kMov || mov.saturate || !Propagatable(program, mov.src[0])) {
          ok = false;
          break;
        }
        const Operand& from = mov.src[0];
        if (first) {
          replacement = from;
          first = false;
        } else if (from.kind != replacement.kind || (from.kind != OperandKind::kLiteral &&
                   (from.index != replacement.index || from.offset != replacement.offset || from.negate != replacement.negate ||
                    from.absolute != replacement.absolute))) {
          ok = false;
          break;
        }
        // Swizzles are chained: if the use reads y and the move's source is swizzled zwxy, the use
        // now reads w of that source.
        if (from.kind == OperandKind::kLiteral) values[p] = LiteralComponent(from, c);
        else replacement.swizzle[p] = from.swizzle[c];
      }
      if (!ok || first) continue;
      if (replacement.kind == OperandKind::kLiteral) {
        Operand lit = Literal(values[0], values[1], values[2], values[3], use.width);
        for (int p = 0; p < 4; ++p) {
          // The use's own modifiers are worked into the number, absolute before negate: -|t| with
          // t = -3 gives -3.
          float v = lit.literal[p];
          if (use.absolute) v = v < 0 ? -v : v;
          if (use.negate) v = -v;
          lit.literal[p] = v;
        }
        use = lit;
      } else {
        // use_mod(mov_mod(x)): an outer |.| swallows the inner sign.
        const bool abs = use.absolute || replacement.absolute;
        // Two negations cancel, so -(-x) becomes x, while -|-x| becomes -|x|.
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
    // A move is already the folded form; folding it again would report a change in every round.
    if (inst.dst < 0 || inst.op == IrOp::kMov) continue;
    float r[4];
    if (!FoldInstruction(inst, r)) continue;
    inst.op = IrOp::kMov;
    inst.saturate = false;
    inst.src[0] = Literal(r[0], r[1], r[2], r[3], 4);
    // Clearing the other operands drops their reads, so the instructions that computed them can
    // become dead.
    inst.src[1] = Operand{};
    inst.src[2] = Operand{};
    changed = true;
  }
  return changed;
}

bool RemoveDeadCode(IrProgram& program) {
  const std::size_t n = program.code.size();
  std::vector<std::uint8_t> live_components(program.temps.size(), 0);
  std::vector<bool> live(n, false);
  bool grew = true;
  // Liveness only grows, so this ends. Going backwards usually meets readers before writers, but a
  // live reader can also stand earlier in the code than its writer, which takes another sweep.
  while (grew) {
    grew = false;
    for (std::size_t k = n; k-- > 0;) {
      IrInst& inst = program.code[k];
      bool needed = HasSideEffect(inst.op);
      if (!needed && inst.dst >= 0) {
        const std::uint8_t wanted = live_components[inst.dst];
        // A write to a pinned temp stays if any component of that temp is read, even one it does
        // not write. For other temps a component it writes must be read.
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
      // A mask of xyzw with only x and y live shrinks to xy. It is never narrowed to nothing,
      // which matters for an instruction kept for its side effect alone.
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

}  // namespace

void OptimizeProgram(IrProgram& program) {
  for (int round = 0; round < 16; ++round) {
    bool changed = PropagateCopies(program);
    // The pass stands before the || so that it runs even when an earlier one has already reported
    // a change.
    changed = FoldConstants(program) || changed;
    changed = RemoveDeadCode(program) || changed;
    if (!changed) break;
  }
  // Worked out afresh from the final code, since the passes may have removed the last read of a
  // uniform.
  for (IrUniform& u : program.uniforms) u.used = false;
  for (const IrInst& inst : program.code)
    for (const Operand& o : inst.src)
      if (o.kind == OperandKind::kUniform) program.uniforms[o.index].used = true;
}

}  // namespace hlsl
