// Emitting instructions of the intermediate form during lowering, with
// constants folded and trivial operations dropped as they are made, and the
// small sequences built from them (vectors from pieces, selections,
// comparisons, floor, trunc, division, dot products).
#include <cmath>

#include "hlsl/lower_internal.h"

namespace hlsl {

namespace {

// Looks at the first `width` components alone, so unused trailing components of a literal never
// stop an operation from folding.
bool AllLiteral(const Operand& o, int width, float value) {
  if (!IsLiteral(o)) return false;
  for (int c = 0; c < width; ++c)
    if (LiteralComponent(o, c) != value) return false;
  return true;
}

// Compares register and modifiers but neither swizzle nor width, so v.x and v.zw match. Literal
// values are not compared either, which is why Combine rules literals out first.
bool SameBase(const Operand& a, const Operand& b) {
  return a.kind == b.kind && a.index == b.index && a.offset == b.offset && a.negate == b.negate && a.absolute == b.absolute;
}

Operand TempOperand(int temp, int width) {
  Operand o;
  o.kind = OperandKind::kTemp;
  o.index = temp;
  o.width = static_cast<std::uint8_t>(width);
  return o;
}

}  // namespace


// Spreads a scalar by reading its one component `width` times; an operand that is already a vector
// comes back unchanged, even if its width differs.
Operand Lowerer::Broadcast(const Operand& o, int width) {
  if (o.width != 1 || width == 1) return o;
  const int zero[4] = {0, 0, 0, 0};
  return Swizzled(o, zero, width);
}

Operand Lowerer::Component(const Operand& o, int c) {
  const int s[1] = {c};
  return Swizzled(o, s, 1);
}

// Folds first, then tries identities, and appends an instruction to a new temporary as the last
// resort. The result may therefore be a literal or one of the sources, and callers must use the
// returned operand rather than the last instruction.
Operand Lowerer::Emit(IrOp op, int width, Operand a, Operand b, Operand c, bool saturate) {
  if (too_large_) return Literal(0, 0, 0, 0, width);
  // These read more components than they write, so the result's width says nothing about how wide
  // their sources should be.
  const bool reduces = op == IrOp::kDp3 || op == IrOp::kDp4 || op == IrOp::kNoise;
  if (!reduces) {
    a = Broadcast(a, width);
    if (b.kind != OperandKind::kNone) b = Broadcast(b, width);
    if (c.kind != OperandKind::kNone) c = Broadcast(c, width);
  }
  IrInst inst;
  inst.op = op;
  inst.src[0] = a;
  inst.src[1] = b;
  inst.src[2] = c;
  inst.saturate = saturate;
  inst.location = location_;
  float r[4];
  if (FoldInstruction(inst, r)) return Literal(r[0], r[1], r[2], r[3], width);
  // Returning a source untouched would lose the clamp, so a saturating operation that did not fold
  // is emitted.
  if (!saturate) {
    switch (op) {
      case IrOp::kMov: return a;
      case IrOp::kAdd:
        if (AllLiteral(a, width, 0)) return b;
        if (AllLiteral(b, width, 0)) return a;
        break;
      case IrOp::kMul:
        if (AllLiteral(a, width, 1)) return b;
        if (AllLiteral(b, width, 1)) return a;
        if (AllLiteral(a, width, 0) || AllLiteral(b, width, 0)) return Literal(0, 0, 0, 0, width);
        break;
      case IrOp::kMad:
        if (AllLiteral(a, width, 0) || AllLiteral(b, width, 0)) return c;
        // Going through Emit again lets the rest simplify too: mad(1, b, 0) becomes add(b, 0),
        // which returns b.
        if (AllLiteral(a, width, 1)) return Emit(IrOp::kAdd, width, b, c);
        if (AllLiteral(b, width, 1)) return Emit(IrOp::kAdd, width, a, c);
        if (AllLiteral(c, width, 0)) return Emit(IrOp::kMul, width, a, b);
        break;
      case IrOp::kCmp:
        if (SameOperand(b, c)) return b;
        if (IsLiteral(a)) {
          bool all_b = true, all_c = true;
          // A component at or above 0 picks b and so rules out "all c"; a negative one rules out
          // "all b". For a = (1, -2) both end false and the instruction stays.
          for (int i = 0; i < width; ++i) (LiteralComponent(a, i) >= 0 ? all_c : all_b) = false;
          if (all_b) return b;
          if (all_c) return c;
        }
        break;
      default: break;
    }
  }
  // Asked after folding, so operations that vanish do not need room in the program.
  if (TooLarge(location_)) return Literal(0, 0, 0, 0, width);
  inst.dst = NewTemp(ir_, width);
  // One bit per written component: width 3 gives 0111.
  inst.mask = static_cast<std::uint8_t>((1 << width) - 1);
  ir_.code.push_back(inst);
  return TempOperand(inst.dst, width);
}

// Skips folding and the size check, so the caller must have checked TooLarge itself, as
// LoadIndexed does.
Operand Lowerer::PushFour(IrInst inst) {
  inst.dst = NewTemp(ir_, 4);
  inst.mask = 0xF;
  ir_.code.push_back(inst);
  return TempOperand(inst.dst, 4);
}

// Snapshots a register that may be overwritten later. It builds the move by hand because Emit
// answers kMov with the source itself, which would still see the change.
Operand Lowerer::Copy(const Operand& o) {
  if (IsLiteral(o) || too_large_) return o;
  IrInst inst;
  inst.op = IrOp::kMov;
  inst.src[0] = o;
  inst.location = location_;
  inst.dst = NewTemp(ir_, o.width);
  inst.mask = static_cast<std::uint8_t>((1 << o.width) - 1);
  ir_.code.push_back(inst);
  return TempOperand(inst.dst, o.width);
}

// Takes the cheapest form that fits: the sole piece, one literal, one swizzled read of a shared
// register, and otherwise moves into a new temporary.
Operand Lowerer::Combine(const std::vector<Operand>& pieces) {
  int total = 0;
  for (const Operand& p : pieces) total += p.width;
  if (total < 1 || total > 4) {
    Error(location_, "internal: a vector of " + std::to_string(total) + " components");
    return LiteralScalar(0);
  }
  if (pieces.size() == 1) return pieces[0];
  bool literal = true, same = true;
  for (const Operand& p : pieces) {
    literal = literal && IsLiteral(p);
    same = same && !IsLiteral(p) && SameBase(p, pieces[0]);
  }
  if (literal) {
    Operand r = Literal(0, 0, 0, 0, total);
    int at = 0;
    for (const Operand& p : pieces)
      for (int i = 0; i < p.width; ++i) r.literal[at++] = LiteralValue(p, i);
    return r;
  }
  if (same) {
    Operand r = pieces[0];
    int at = 0;
    for (const Operand& p : pieces)
      for (int i = 0; i < p.width; ++i) r.swizzle[at++] = p.swizzle[i];
    // Unused slots repeat the last component read; `at` equals `total` here, which is at least 1.
    for (int i = at; i < 4; ++i) r.swizzle[i] = r.swizzle[at - 1];
    r.width = static_cast<std::uint8_t>(total);
    return r;
  }
  if (too_large_ || TooLarge(location_)) return Literal(0, 0, 0, 0, total);
  const int temp = NewTemp(ir_, total);
  // One move per source: pieces from the same register share it.
  std::vector<bool> done(pieces.size(), false);
  // First result component of each piece: widths 2, 1, 1 start at 0, 2, 3.
  std::vector<int> starts;
  int at = 0;
  for (const Operand& p : pieces) {
    starts.push_back(at);
    at += p.width;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (done[i]) continue;
    IrInst inst;
    inst.op = IrOp::kMov;
    inst.dst = temp;
    inst.location = location_;
    Operand src = pieces[i];
    if (IsLiteral(src)) {
      // A fresh literal lets each value sit at its destination position, with the piece's own
      // swizzle and sign already worked in.
      src = Literal(0, 0, 0, 0, 4);
    }
    for (std::size_t j = i; j < pieces.size(); ++j) {
      // Literals share one move whatever their values. (a.x, 1, a.y, 0) takes two moves: a into
      // components 0 and 2 (mask 0101), the constants into 1 and 3 (mask 1010).
      const bool joins = j == i || (IsLiteral(pieces[i]) ? IsLiteral(pieces[j]) : (!IsLiteral(pieces[j]) && SameBase(pieces[i], pieces[j])));
      if (!joins || done[j]) continue;
      done[j] = true;
      for (int k = 0; k < pieces[j].width; ++k) {
        const int position = starts[j] + k;
        inst.mask |= static_cast<std::uint8_t>(1 << position);
        if (IsLiteral(src)) src.literal[position] = LiteralValue(pieces[j], k);
        else src.swizzle[position] = pieces[j].swizzle[k];
      }
    }
    inst.src[0] = src;
    ir_.code.push_back(inst);
  }
  return TempOperand(temp, total);
}

// Both count on truth values being exactly 0 or 1.
Operand Lowerer::Not(const Operand& b) { return Emit(IrOp::kAdd, b.width, LiteralScalar(1), Negated(b)); }
Operand Lowerer::And(const Operand& a, const Operand& b) { return Emit(IrOp::kMul, std::max(a.width, b.width), a, b); }

// cmp takes its second operand where the first is >= 0. A true 1 is negated to -1 and picks a; a
// false 0 picks b.
Operand Lowerer::Select(const Operand& cond, const Operand& a, const Operand& b) {
  const int width = std::max(a.width, b.width);
  return Emit(IrOp::kCmp, width, Negated(Broadcast(cond, width)), b, a);
}

// x - frc(x): for -1.25 the fraction is 0.75, giving -2.
Operand Lowerer::Floor(const Operand& x) { return Emit(IrOp::kAdd, x.width, x, Negated(Emit(IrOp::kFrc, x.width, x))); }

Operand Lowerer::Trunc(const Operand& x) {
  // Rounds toward zero by flooring the magnitude: -1.25 gives -floor(1.25) = -1.
  return Emit(IrOp::kCmp, x.width, x, Floor(x), Negated(Floor(Negated(x))));
}

Operand Lowerer::Sqrt(const Operand& x) { return Emit(IrOp::kRcp, x.width, Emit(IrOp::kRsq, x.width, x)); }

Operand Lowerer::Divide(const Operand& a, const Operand& b, bool integer) {
  const int width = std::max(a.width, b.width);
  if (IsLiteral(a) && IsLiteral(b)) {
    const Operand wa = Broadcast(a, width), wb = Broadcast(b, width);
    float v[4] = {0, 0, 0, 0};
    for (int c = 0; c < width; ++c) {
      // Divides directly, so 6 / 3 does not pass through a rounded 1/3. Arith reports a literal
      // zero divisor before it calls here.
      v[c] = LiteralComponent(wa, c) / LiteralComponent(wb, c);
      if (integer) v[c] = std::trunc(v[c]);
    }
    return Literal(v[0], v[1], v[2], v[3], width);
  }
  // The reciprocal keeps b's own width, so a scalar divisor needs one component even under a
  // vector.
  const Operand q = Emit(IrOp::kMul, width, a, Emit(IrOp::kRcp, b.width, b));
  // A quotient a hair below a whole number still truncates to it.
  return integer ? Trunc(Emit(IrOp::kMul, width, q, LiteralScalar(1.000001f))) : q;
}

Operand Lowerer::Dot(const Operand& a, const Operand& b, int width) {
  switch (width) {
    case 4: return Emit(IrOp::kDp4, 1, a, b);
    case 3: return Emit(IrOp::kDp3, 1, a, b);
    case 2: {
      const Operand m = Emit(IrOp::kMul, 2, a, b);
      return Emit(IrOp::kAdd, 1, Component(m, 0), Component(m, 1));
    }
    default: return Emit(IrOp::kMul, 1, a, b);
  }
}

// x < y (or x >= y) as 1 or 0. Pixel shaders have cmp and no slt/sge, and
// a selection on a cmp result folds into one cmp.
Operand Lowerer::Compare(bool less, const Operand& x, const Operand& y, int width) {
  if (ir_.stage == Stage::kVertex) return Emit(less ? IrOp::kSlt : IrOp::kSge, width, x, y);
  // The sign of x - y decides: for 2 < 3 the difference is -1, which selects the 1.
  const Operand d = Emit(IrOp::kAdd, width, x, Negated(y));
  return Emit(IrOp::kCmp, width, d, LiteralScalar(less ? 0.0f : 1.0f), LiteralScalar(less ? 1.0f : 0.0f));
}

// -|x| reaches 0 for a zero x alone, so other values, negative ones included, become 1.
Operand Lowerer::ToBool(const Operand& x) {
  return Emit(IrOp::kCmp, x.width, Negated(Absolute(x)), LiteralScalar(0), LiteralScalar(1));
}

// The test of ToBool with its results swapped; the match is exact, with no tolerance.
Operand Lowerer::Equal(const Operand& a, const Operand& b, int width) {
  const Operand d = Emit(IrOp::kAdd, width, a, Negated(b));
  return Emit(IrOp::kCmp, width, Negated(Absolute(d)), LiteralScalar(1), LiteralScalar(0));
}

}  // namespace hlsl
