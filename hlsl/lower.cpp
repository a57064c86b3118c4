// Lowering of an entry function: inputs and outputs, statements, the
// execution mask that turns branches, breaks and returns into selections,
// loop unrolling and real loops.
#include "hlsl/lower.h"

#include <cctype>
#include <set>

#include "hlsl/lower_internal.h"
#include "hlsl/sema.h"

namespace hlsl {

void Lowerer::Error(SourceLocation location, const std::string& message) { ReportError(diagnostics_, location, message); }

// Reports the error once: the first failure sets too_large_, and later calls answer from it. The
// flag also makes MaskIsFalse true, so the statements still to come are skipped rather than
// lowered into an oversized program.
bool Lowerer::TooLarge(SourceLocation location) {
  if (too_large_) return true;
  if (ir_.code.size() < kMaxIrInstructions) return false;
  Error(location, "the shader is too large: more than " + std::to_string(kMaxIrInstructions) + " instructions before optimisation");
  too_large_ = true;
  return true;
}

// Charges the work to the budget and answers whether lowering may go on. Unrolling charges rounds,
// LowerStatement charges one step for each statement it lowers, again in every unrolled round. A
// budget that is already exhausted stops this Lowerer too, but without a second message.
bool Lowerer::Spend(long rounds, long steps) {
  budget_->rounds += rounds;
  budget_->steps += steps;
  if (budget_->rounds <= kMaxLoweringRounds && budget_->steps <= kMaxLoweringSteps && !budget_->exhausted) return !too_large_;
  if (!budget_->exhausted)
    Error(location_, budget_->rounds > kMaxLoweringRounds
                         ? "the effect needs more than " + std::to_string(kMaxLoweringRounds) + " unrolled loop rounds and inlined calls"
                         : "the effect needs more than " + std::to_string(kMaxLoweringSteps) + " steps to compile");
  budget_->exhausted = true;
  too_large_ = true;
  return false;
}

// Replaces the whole binding, whatever the mask says, and leaves it unpinned. That suits fresh
// variables and flags reset for all pixels; a write that only the running pixels may make goes
// through Assign.
void Lowerer::Bind(int key, Value v) {
  env_[key] = Binding{std::move(v), false};
  if (std::find(flag_keys_.begin(), flag_keys_.end(), key) != flag_keys_.end()) Invalidate();
}

// A write under the execution mask: pixels that are not running keep the old value. In `x = 1; if
// (c) x = 2;` the second write binds x to a selection on c between 2 and 1. A key without a
// binding has no old value to keep, and a key in unmasked_keys_ is a loop counter that UnrollLoop
// steps for all pixels, so both are simply bound.
void Lowerer::Assign(int key, const Value& v) {
  auto found = env_.find(key);
  if (found == env_.end() || unmasked_keys_.count(key)) {
    Bind(key, v);
    return;
  }
  const Operand mask = CurrentMask();
  Binding& b = found->second;
  // A literal mask needs no selection: nonzero takes the new value, zero keeps the old one.
  Value next = IsLiteral(mask) ? (LiteralComponent(mask, 0) != 0 ? v : b.value) : SelectValue(mask, v, b.value);
  // RealLoop pinned this variable to temps that the next round reads again. Binding it to another
  // operand would leave that round reading the stale temp, so the value is moved into the temps
  // instead.
  if (b.pinned) {
    // Written in place: move each leaf into its temp.
    std::function<void(const Value&, const Value&)> store = [&](const Value& into, const Value& from) {
      for (std::size_t i = 0; i < into.parts.size() && i < from.parts.size(); ++i) {
        if (SameOperand(into.parts[i], from.parts[i])) continue;
        IrInst inst;
        inst.op = IrOp::kMov;
        inst.dst = into.parts[i].index;
        // One bit for each component written: a part of width 3 gives (1 << 3) - 1 = 7.
        inst.mask = static_cast<std::uint8_t>((1 << into.parts[i].width) - 1);
        inst.src[0] = from.parts[i];
        inst.location = location_;
        ir_.code.push_back(inst);
      }
      for (std::size_t i = 0; i < into.members.size() && i < from.members.size(); ++i) store(into.members[i], from.members[i]);
    };
    // A matrix is held either as its columns or as its rows, and `store` moves part i into part i.
    // The new value is therefore split the way the temps already are: a matrix of 3 rows and 4
    // columns becomes 4 parts when held by columns, 3 when held by rows. Struct members are
    // treated the same way, one by one.
    std::function<Value(const Value&, const Value&)> reshape = [&](const Value& like, const Value& v) {
      if (IsMatrix(like.type) && like.columns != v.columns) {
        Value shaped;
        shaped.type = v.type;
        shaped.columns = like.columns;
        const int n = like.columns ? v.type->cols : v.type->rows;
        for (int i = 0; i < n; ++i) shaped.parts.push_back(like.columns ? MatrixColumn(v, i) : MatrixRow(v, i));
        return shaped;
      }
      Value out = v;
      for (std::size_t i = 0; i < out.members.size() && i < like.members.size(); ++i) out.members[i] = reshape(like.members[i], v.members[i]);
      return out;
    };
    store(b.value, reshape(b.value, next));
  } else {
    b.value = next;
  }
  if (std::find(flag_keys_.begin(), flag_keys_.end(), key) != flag_keys_.end()) Invalidate();
}

// Who is running here: all conditions on the stack hold, and no function on the frame stack has
// returned, no loop or switch was broken out of and no round was continued. The result is cached
// until the generation moves on, so whoever changes conditions_, frames_, loops_ or the value of a
// flag has to call Invalidate, or later writes use an outdated mask.
Operand Lowerer::CurrentMask() {
  if (mask_cached_generation_ == mask_generation_) return mask_cache_;
  Operand m = LiteralScalar(1);
  for (const Operand& c : conditions_) m = And(m, c);
  auto flag = [&](int key) {
    // A flag that is not bound counts as not set.
    auto found = env_.find(key);
    if (found == env_.end() || found->second.value.parts.empty()) return;
    const Operand f = Component(found->second.value.parts[0], 0);
    if (IsLiteral(f) && LiteralComponent(f, 0) == 0) return;  // the common case, without a word emitted
    m = And(m, Not(f));
  };
  for (const Frame& f : frames_) flag(f.returned_key);
  for (const LoopFrame& l : loops_) {
    flag(l.broke_key);
    flag(l.continued_key);
  }
  mask_cache_ = m;
  mask_cached_generation_ = mask_generation_;
  return m;
}

// True only when it is known at compile time that no pixel gets here; a mask computed at run time
// is never false in this sense. Exceeding a limit counts as false too, so that callers stop.
bool Lowerer::MaskIsFalse() {
  const Operand m = CurrentMask();
  return too_large_ || (IsLiteral(m) && LiteralComponent(m, 0) == 0);
}

void Lowerer::Kill(const Operand& value, int width, SourceLocation location) {
  if (ir_.stage != Stage::kPixel) {
    Error(location, "discard and clip are only available in pixel shaders");
    return;
  }
  const Operand mask = CurrentMask();
  IrInst inst;
  inst.op = IrOp::kKill;
  // The kill triggers on a negative component. Pixels that are not running get zeros instead,
  // which are not negative, so they survive.
  inst.src[0] = IsLiteral(mask) ? value : Select(mask, value, Literal(0, 0, 0, 0, width));
  inst.index = width;
  inst.location = location;
  // A literal operand without a negative component can never kill, so nothing is emitted for it.
  if (IsLiteral(inst.src[0])) {
    bool any = false;
    for (int c = 0; c < width; ++c) any = any || LiteralComponent(inst.src[0], c) < 0;
    if (!any) return;
  }
  ir_.code.push_back(inst);
}

// Lowers one statement under the current mask. Null is accepted, which is how a missing else is
// handled. The mask is asked again for each statement, so what follows an unconditional return or
// break produces no code.
void Lowerer::LowerStatement(const Stmt* s) {
  if (!s || MaskIsFalse()) return;
  location_ = s->location;
  if (!Spend(0, 1)) return;
  switch (s->kind) {
    case StmtKind::kBlock:
      for (const Stmt* child : s->body) LowerStatement(child);
      return;
    case StmtKind::kDecl:
      // Static locals are left out because Run binds them once before the body; binding them here
      // would reset them each time the declaration is reached. Other variables start afresh, at
      // zero without an initializer, so Bind is enough.
      for (const VarDecl* v : s->decls)
        if (!(v->flags & kStatic)) Bind(v->id, v->init ? LowerInitializer(v->init, v->type) : ZeroValue(v->type));
      return;
    case StmtKind::kExpr:
      LowerExpr(s->expr);
      return;
    case StmtKind::kIf: {
      const Operand c = LowerScalar(s->expr);
      // A condition known now picks one branch, and the other is not lowered at all. The mask
      // stays as it is, so literals assigned in that branch stay literals.
      if (IsLiteral(c)) {
        LowerStatement(LiteralComponent(c, 0) != 0 ? s->then : s->otherwise);
        return;
      }
      // Both branches are lowered one after the other, the first under c and the second under its
      // negation. The condition has to be popped again on the way out, and each change to the
      // stack needs its Invalidate.
      conditions_.push_back(c);
      Invalidate();
      LowerStatement(s->then);
      conditions_.back() = Not(c);
      Invalidate();
      LowerStatement(s->otherwise);
      conditions_.pop_back();
      Invalidate();
      return;
    }
    case StmtKind::kFor: case StmtKind::kWhile: case StmtKind::kDo:
      LowerLoop(s);
      return;
    case StmtKind::kBreak: case StmtKind::kContinue: {
      // The innermost frame may belong to a switch: its `real` is false, so a break there only
      // sets the flag of the switch and does not leave a real loop around it.
      if (loops_.empty()) return;
      const LoopFrame loop = loops_.back();
      const Value one = LeafValue(types_.Scalar(BaseType::kBool), LiteralScalar(1));
      // The break has to read the mask before the flag below is set: afterwards the mask excludes
      // just the pixels that are leaving. A continue needs no instruction, since its flag masks
      // the rest of the round.
      if (s->kind == StmtKind::kBreak && loop.real) {
        IrInst inst;
        inst.op = IrOp::kBreakIf;
        inst.src[0] = CurrentMask();
        inst.location = s->location;
        ir_.code.push_back(inst);
      }
      Assign(s->kind == StmtKind::kBreak ? loop.broke_key : loop.continued_key, one);
      return;
    }
    case StmtKind::kReturn: {
      const Frame frame = frames_.back();
      // The result is written before the returned flag. The other way round, the mask would
      // already exclude the returning pixels and their result would be lost.
      if (s->expr) Assign(frame.result_key, ConvertValue(LowerExpr(s->expr), frame.function->return_type));
      // Inside a real loop the flag is set before leaving it.
      const Operand leaving = CurrentMask();
      Assign(frame.returned_key, LeafValue(types_.Scalar(BaseType::kBool), LiteralScalar(1)));
      // This leaves the innermost real loop only; RealLoop repeats the break after the end of a
      // nested loop, so that the loops around it are left as well.
      if (real_loop_depth_ > 0) {
        IrInst inst;
        inst.op = IrOp::kBreakIf;
        inst.src[0] = leaving;
        inst.location = s->location;
        ir_.code.push_back(inst);
      }
      return;
    }
    case StmtKind::kDiscard:
      // A constant -1 is negative, so each pixel running here is killed.
      Kill(LiteralScalar(-1), 1, s->location);
      return;
    case StmtKind::kSwitch:
      LowerSwitch(s);
      return;
    case StmtKind::kEmpty: case StmtKind::kCase:
      return;
  }
}

// A switch as selections: from its label on, a statement runs where the
// value matched that label or one before it (falling through), until a
// break. default matches where no label does.
void Lowerer::LowerSwitch(const Stmt* s) {
  const Operand value = LowerScalar(s->expr);
  // Whether some label matches, worked out before the body is lowered: default may stand ahead of
  // other labels and still has to know that none of them matches. The maximum of values that are 0
  // or 1 serves as a logical or.
  Operand any = LiteralScalar(0);
  for (const Stmt* label : s->then->body)
    if (label->kind == StmtKind::kCase && label->expr)
      any = Emit(IrOp::kMax, 1, any, Equal(value, LiteralInteger(static_cast<double>(label->case_value)), 1));
  // break leaves the switch; continue still belongs to the loop around it.
  LoopFrame frame{false, NewKey(), loops_.empty() ? NewKey() : loops_.back().continued_key};
  Bind(frame.broke_key, LeafValue(types_.Scalar(BaseType::kBool), LiteralScalar(0)));
  loops_.push_back(frame);
  // Only the break flag is registered here. The continue flag belongs to the loop around, which
  // registered it itself, so a single key is popped at the end.
  flag_keys_.push_back(frame.broke_key);
  // Starts as literal 0, so statements ahead of the first label are not lowered.
  Operand active = LiteralScalar(0);
  conditions_.push_back(active);
  Invalidate();
  for (const Stmt* child : s->then->body) {
    if (child->kind == StmtKind::kCase) {
      const Operand here = child->expr ? Equal(value, LiteralInteger(static_cast<double>(child->case_value)), 1) : Not(any);
      // Once 1, active stays 1, which is the fall through. With value 2 in `case 1: a; case 2: b;
      // break; case 3: c;` it is 0 at a, then 1 at b and still 1 at c, where the break flag keeps
      // c from running.
      active = Emit(IrOp::kMax, 1, active, here);
      conditions_.back() = active;
      Invalidate();
      continue;
    }
    LowerStatement(child);
  }
  conditions_.pop_back();
  loops_.pop_back();
  flag_keys_.pop_back();
  env_.erase(frame.broke_key);
  Invalidate();
}

namespace {

// The variables a statement may assign, with the functions it calls.
void CollectAssigned(const Expr* e, std::set<int>& out, std::set<const FunctionDecl*>& seen);
// A declared variable is not added by its declaration, only what its initializer assigns. `seen`
// has each function body walked once, which also ends the walk on recursive calls.
void CollectAssigned(const Stmt* s, std::set<int>& out, std::set<const FunctionDecl*>& seen) {
  if (!s) return;
  for (const Stmt* c : s->body) CollectAssigned(c, out, seen);
  for (const VarDecl* v : s->decls) CollectAssigned(v->init, out, seen);
  CollectAssigned(s->expr, out, seen);
  CollectAssigned(s->step, out, seen);
  CollectAssigned(s->init, out, seen);
  CollectAssigned(s->then, out, seen);
  CollectAssigned(s->otherwise, out, seen);
}

// Finds the variable behind a target by stripping members and indices: writing `a.b[2]` counts as
// a write to a. A target that does not end in a variable name adds nothing.
void AddRoot(const Expr* e, std::set<int>& out) {
  while (e && (e->kind == ExprKind::kMember || e->kind == ExprKind::kIndex)) e = e->a;
  if (e && e->kind == ExprKind::kName && e->var) out.insert(e->var->id);
}

void CollectAssigned(const Expr* e, std::set<int>& out, std::set<const FunctionDecl*>& seen) {
  if (!e) return;
  if (e->kind == ExprKind::kAssign) AddRoot(e->a, out);
  if (e->kind == ExprKind::kUnary && (e->op == Op::kPreInc || e->op == Op::kPreDec || e->op == Op::kPostInc || e->op == Op::kPostDec))
    AddRoot(e->a, out);
  if (e->kind == ExprKind::kCall) {
    for (const Expr* arg : e->args) AddRoot(arg, out);  // out arguments, and a few more to be safe
    // The body of the function counts as well, because it may write static globals that the caller
    // reads.
    if (e->function && seen.insert(e->function).second) CollectAssigned(e->function->body, out, seen);
  }
  CollectAssigned(e->a, out, seen);
  CollectAssigned(e->b, out, seen);
  CollectAssigned(e->c, out, seen);
  for (const Expr* arg : e->args) CollectAssigned(arg, out, seen);
}

// The static locals of a statement: they live as long as the shader runs.
void CollectStaticLocals(const Stmt* s, std::vector<const VarDecl*>& out) {
  if (!s) return;
  for (const VarDecl* v : s->decls)
    if (v->flags & kStatic) out.push_back(v);
  for (const Stmt* c : s->body) CollectStaticLocals(c, out);
  CollectStaticLocals(s->init, out);
  CollectStaticLocals(s->then, out);
  CollectStaticLocals(s->otherwise, out);
}

// Looks at statements only: a return inside a called function ends that function, not the one
// holding this statement.
bool ContainsReturn(const Stmt* s) {
  if (!s) return false;
  if (s->kind == StmtKind::kReturn) return true;
  for (const Stmt* c : s->body)
    if (ContainsReturn(c)) return true;
  return ContainsReturn(s->then) || ContainsReturn(s->otherwise) || ContainsReturn(s->init);
}

// Whether `s` holds a continue of the loop around it.
bool ContinuesLoop(const Stmt* s) {
  if (!s) return false;
  if (s->kind == StmtKind::kContinue) return true;
  // A switch is not excluded here, because a continue inside it belongs to the loop around the
  // switch.
  if (s->kind == StmtKind::kFor || s->kind == StmtKind::kWhile || s->kind == StmtKind::kDo) return false;  // its own
  for (const Stmt* c : s->body)
    if (ContinuesLoop(c)) return true;
  return ContinuesLoop(s->then) || ContinuesLoop(s->otherwise);
}

void CollectNames(const Expr* e, std::set<int>& out) {
  if (!e) return;
  if (e->kind == ExprKind::kName && e->var) out.insert(e->var->id);
  CollectNames(e->a, out);
  CollectNames(e->b, out);
  CollectNames(e->c, out);
  for (const Expr* arg : e->args) CollectNames(arg, out);
}

// Only casts the compiler added are looked through; a cast written in the source stays part of the
// expression.
const Expr* WithoutCasts(const Expr* e) {
  while (e && e->kind == ExprKind::kCast && e->implicit) e = e->a;
  return e;
}

bool IsCounter(const Expr* e, const VarDecl* counter) {
  e = WithoutCasts(e);
  return e && e->kind == ExprKind::kName && e->var == counter;
}

}  // namespace

// for (int i = A; i < B; i++), i <= B, B > i, i += 1 and the like: a loop
// whose rounds are known before it runs, if not when it is compiled.
bool Lowerer::MatchCountedLoop(const Stmt* s, const VarDecl*& counter, const Expr*& bound, bool& inclusive) const {
  // The outputs mean something only when the result is true; on false they may be unset or half
  // filled.
  if (s->kind != StmtKind::kFor || !s->init || !s->expr || !s->step) return false;
  counter = nullptr;
  if (s->init->kind == StmtKind::kDecl && s->init->decls.size() == 1) counter = s->init->decls[0];
  const Expr* init = s->init->kind == StmtKind::kExpr ? s->init->expr : nullptr;
  if (init && init->kind == ExprKind::kAssign && init->op == Op::kNone && WithoutCasts(init->a)->kind == ExprKind::kName)
    counter = WithoutCasts(init->a)->var;
  if (!counter || !IsNumeric(counter->type) || ComponentCount(counter->type) != 1) return false;
  const Expr* c = WithoutCasts(s->expr);
  if (!c || c->kind != ExprKind::kBinary) return false;
  // Both ways of writing the test are brought to counter against bound: `i <= n` and `n >= i` give
  // the same bound, and both are inclusive.
  if ((c->op == Op::kLess || c->op == Op::kLessEqual) && IsCounter(c->a, counter)) {
    bound = c->b;
    inclusive = c->op == Op::kLessEqual;
  } else if ((c->op == Op::kGreater || c->op == Op::kGreaterEqual) && IsCounter(c->b, counter)) {
    bound = c->a;
    inclusive = c->op == Op::kGreaterEqual;
  } else {
    return false;
  }
  const Expr* step = s->step;
  // The step has to be exactly one, so that the rounds are simply the bound minus the start, plus
  // one when the bound is inclusive.
  const bool increments =
      (step->kind == ExprKind::kUnary && (step->op == Op::kPostInc || step->op == Op::kPreInc) && IsCounter(step->a, counter)) ||
      (step->kind == ExprKind::kAssign && step->op == Op::kAdd && IsCounter(step->a, counter) &&
       WithoutCasts(step->b)->kind == ExprKind::kIntLiteral && WithoutCasts(step->b)->int_value == 1);
  // The bound a whole number (a float's rounds would need its ceiling).
  const Expr* bare = WithoutCasts(bound);
  if (!increments || !bare->type || !IsNumeric(bare->type) || !IsIntegral(bare->type->base)) return false;
  // Neither the counter nor what the bound reads may change in the body.
  std::set<int> assigned;
  std::set<const FunctionDecl*> seen;
  // The step is left out on purpose: it was matched above as the one permitted change of the
  // counter.
  CollectAssigned(s->then, assigned, seen);
  CollectAssigned(s->expr, assigned, seen);
  std::set<int> read;
  CollectNames(bound, read);
  if (assigned.count(counter->id)) return false;
  for (int id : read)
    if (assigned.count(id)) return false;
  return true;
}

// Lowers the body once per round as straight code. True means the end was reached; false gives the
// reason and leaves the instructions and bindings made so far, which LowerLoop then discards. With
// `forced` it goes on where a real loop would otherwise be preferred, namely at an end unknown at
// compile time or at long code.
bool Lowerer::UnrollLoop(const Stmt* s, std::string& reason, bool forced) {
  LoopFrame loop{false, NewKey(), NewKey()};
  const Value zero = LeafValue(types_.Scalar(BaseType::kBool), LiteralScalar(0));
  Bind(loop.broke_key, zero);
  Bind(loop.continued_key, zero);
  loops_.push_back(loop);
  flag_keys_.push_back(loop.broke_key);
  flag_keys_.push_back(loop.continued_key);
  Invalidate();
  // `while (c) { ...; k++; }` unrolls as `for (; c; k++) { ... }` where
  // nothing skips its last statement (no continue): that statement then
  // runs for the same pixels as a step does.
  const Stmt* then = s->then;
  const Expr* step = s->step;
  Stmt trimmed;
  if (!step && then && then->kind == StmtKind::kBlock && !then->body.empty() && then->body.back()->kind == StmtKind::kExpr &&
      !ContinuesLoop(then)) {
    // A copy of the block without its last statement, so the syntax tree stays untouched. In
    // `while (k < 4) { x += k; k++; }` the body becomes `x += k` and `k++` the step, which lets k
    // qualify as a counter below.
    trimmed = *then;
    step = trimmed.body.back()->expr;
    trimmed.body.pop_back();
    then = &trimmed;
  }
  // Counters changed only by the step run on unmasked, so that a break
  // does not make the round count unknown; what they hold after the loop
  // is their value in the round that was left.
  std::set<int> stepped, elsewhere;
  std::set<const FunctionDecl*> seen;
  CollectAssigned(step, stepped, seen);
  // Cleared so that a function called by both the step and the body is walked again; otherwise its
  // writes would be missing from `elsewhere`.
  seen.clear();
  CollectAssigned(then, elsewhere, seen);
  CollectAssigned(s->expr, elsewhere, seen);
  std::vector<int> counters;
  for (int key : stepped)
    if (!elsewhere.count(key) && env_.count(key) && !unmasked_keys_.count(key)) counters.push_back(key);
  std::map<int, Value> left_with;
  // Notes, for each pixel, the counter in the last round it was alive. With `for (i = 0; i < 4;
  // i++)` and a break at i == 2, a leaving pixel records 0, 1, 2 and keeps 2, while the others go
  // on to record 4 when the test fails. The first record is taken as it is, so pixels that never
  // enter keep the value from before the loop.
  auto record = [&]() {
    const Operand alive = CurrentMask();
    for (int key : counters) {
      const Value& now = env_[key].value;
      auto found = left_with.find(key);
      left_with[key] = found == left_with.end() ? now : SelectValue(alive, now, found->second);
    }
  };
  const std::size_t start = ir_.code.size();
  const VarDecl* counter;
  const Expr* bound;
  bool inclusive;
  // Set where a real loop could take over: unrolling then gives up early instead of going on to
  // the limit. An unroll hint switches this off.
  const bool budget = !forced && (profile_.loops || (profile_.counted_loops && MatchCountedLoop(s, counter, bound, inclusive))) &&
                      s->hint != LoopHint::kUnroll;
  const int limit = s->hint == LoopHint::kUnroll && s->unroll_count > 0 ? std::min(s->unroll_count, kMaxUnrollRounds) : kMaxUnrollRounds;
  bool ended = false;
  // One pass more than the limit, only to test the condition. With a limit of 4, `for (i = 0; i <
  // 4; i++)` lowers its body in rounds 0 to 3, and round 4 finds 4 < 4 false and ends the loop
  // properly.
  for (int round = 0; round <= limit && !too_large_; ++round) {
    // A do loop runs its body once before its first test.
    if (s->kind != StmtKind::kDo || round > 0) {
      if (s->expr) {
        const Operand c = LowerScalar(s->expr);
        if (!IsLiteral(c)) {
          if (budget) {
            reason = "its end is not known when it is compiled";
            break;
          }
          // The end depends on run time values: pixels failing the test are marked as broken out,
          // and the unrolling goes on for the rest. Assign is masked, so pixels that left earlier
          // keep their flag.
          Assign(loop.broke_key, LeafValue(types_.Scalar(BaseType::kBool), Not(c)));
        } else if (LiteralComponent(c, 0) == 0) {
          record();
          ended = true;
          break;
        }
      }
    }
    if (MaskIsFalse()) {
      ended = true;
      break;
    }
    if (round == limit || !Spend(1, 0)) break;
    // Taken before the body, since a break in it takes the leaving pixels out of the mask.
    record();
    LowerStatement(then);
    // A continue skips only the rest of its own round. The flag is cleared before the step,
    // because continued pixels run the step too.
    Bind(loop.continued_key, zero);
    if (MaskIsFalse()) {
      ended = true;
      break;
    }
    if (step) {
      // Under a run time mask the step would turn a literal counter into a selection, and the next
      // test could no longer be decided at compile time. Variables outside `counters` are still
      // stepped under the mask.
      for (int key : counters) unmasked_keys_.insert(key);
      LowerExpr(step);
      for (int key : counters) unmasked_keys_.erase(key);
    }
    if (budget && ir_.code.size() - start > 4096) {
      reason = "unrolled it is too long";
      break;
    }
  }
  loops_.pop_back();
  // Drops the two keys pushed at the start; pushes and pops have to balance, as the list is a
  // stack shared with the loops around.
  flag_keys_.resize(flag_keys_.size() - 2);
  env_.erase(loop.broke_key);
  env_.erase(loop.continued_key);
  Invalidate();
  // The counters ran on for all pixels, so the recorded values now replace them. After a failed
  // try this is pointless, because LowerLoop restores the environment.
  if (ended)
    for (const auto& [key, value] : left_with) Bind(key, value);
  if (!ended && reason.empty())
    reason = "it does not end within " + std::to_string(limit) + " rounds when unrolled (its end must be known when it is compiled)";
  return ended;
}

// Emits the body once between kLoop and kEndLoop. With `rounds` the loop repeats a given number of
// times, the operand plus `bias`, and does not test its condition; without it the condition is
// tested each round.
void Lowerer::RealLoop(const Stmt* s, const Operand* rounds, int bias) {
  std::set<int> assigned;
  std::set<const FunctionDecl*> seen;
  CollectAssigned(s->then, assigned, seen);
  CollectAssigned(s->expr, assigned, seen);
  CollectAssigned(s->step, assigned, seen);
  // A return writes the result and the returned flag under keys that no expression names, so
  // CollectAssigned cannot find them. They have to outlast the round, hence they are pinned like
  // variables.
  if (ContainsReturn(s->then))
    for (const Frame& f : frames_) {
      assigned.insert(f.result_key);
      assigned.insert(f.returned_key);
    }
  // What the loop changes lives in temps written in place.
  for (int key : assigned) {
    auto found = env_.find(key);
    // What is not bound yet is declared inside the loop and needs no temp from before it; what is
    // pinned already lives in the temps of a loop further out.
    if (found == env_.end() || found->second.pinned) continue;
    // Copies each part into a new temp ahead of kLoop and makes the binding read that temp. The
    // copies have to come before the loop starts, or each round would reset the variable.
    std::function<void(Value&)> pin = [&](Value& v) {
      for (Operand& o : v.parts) {
        const int temp = NewTemp(ir_, o.width, true);
        IrInst inst;
        inst.op = IrOp::kMov;
        inst.dst = temp;
        inst.mask = static_cast<std::uint8_t>((1 << o.width) - 1);
        inst.src[0] = o;
        inst.location = s->location;
        ir_.code.push_back(inst);
        Operand t;
        t.kind = OperandKind::kTemp;
        t.index = temp;
        t.width = o.width;
        o = t;
      }
      for (Value& m : v.members) pin(m);
    };
    pin(found->second.value);
    found->second.pinned = true;
  }
  LoopFrame loop{true, NewKey(), NewKey()};
  const Value zero = LeafValue(types_.Scalar(BaseType::kBool), LiteralScalar(0));
  Bind(loop.broke_key, zero);
  Bind(loop.continued_key, zero);
  IrInst begin;
  begin.op = IrOp::kLoop;
  begin.index = kMaxLoopRounds;
  if (rounds) {
    begin.src[0] = *rounds;
    begin.count = bias;
  }
  begin.location = s->location;
  ir_.code.push_back(begin);
  // Pixels the branches around it left skip it (where there is break).
  const Operand outer = CurrentMask();
  if (!IsLiteral(outer) && profile_.loops) {
    IrInst leave;
    leave.op = IrOp::kBreakIf;
    leave.src[0] = Not(outer);
    leave.location = s->location;
    ir_.code.push_back(leave);
  }
  loops_.push_back(loop);
  flag_keys_.push_back(loop.broke_key);
  flag_keys_.push_back(loop.continued_key);
  ++real_loop_depth_;
  Invalidate();
  auto test = [&]() {
    if (!s->expr) return;
    IrInst leave;
    leave.op = IrOp::kBreakIf;
    // The instruction leaves where its operand holds, so the condition is negated.
    leave.src[0] = Not(LowerScalar(s->expr));
    leave.location = s->expr->location;
    ir_.code.push_back(leave);
  };
  if (s->kind != StmtKind::kDo && !rounds) test();
  LowerStatement(s->then);
  // The flags are not pinned, so their values must not reach the next round. Pixels that broke out
  // have left through kBreakIf, which makes zero right for the remaining ones, and continued
  // pixels have to run the step again.
  Bind(loop.continued_key, zero);
  Bind(loop.broke_key, zero);
  if (s->step) LowerExpr(s->step);
  if (s->kind == StmtKind::kDo) test();
  IrInst end;
  end.op = IrOp::kEndLoop;
  end.location = s->location;
  ir_.code.push_back(end);
  --real_loop_depth_;
  loops_.pop_back();
  flag_keys_.resize(flag_keys_.size() - 2);
  env_.erase(loop.broke_key);
  env_.erase(loop.continued_key);
  Invalidate();
  // A return in the body left only this loop. The returned flag, pinned and therefore still valid
  // here, now takes the same pixels out of the enclosing loop.
  if (ContainsReturn(s->then) && real_loop_depth_ > 0) {
    IrInst leave;
    leave.op = IrOp::kBreakIf;
    leave.src[0] = Component(env_[frames_.back().returned_key].value.parts[0], 0);
    leave.location = s->location;
    ir_.code.push_back(leave);
  }
}

namespace {

// Whether the instructions from `begin` hold a gradient (a texture read
// with implicit derivatives, ddx, ddy) and a break whose condition can
// differ from pixel to pixel: neighbours then leave the loop in different
// rounds and the gradient is undefined. The break that lets the pixels an
// enclosing branch left skip the loop does not count: the loop's own
// rounds are the same for all.
bool GradientInVaryingLoop(const IrProgram& ir, std::size_t begin) {
  // Reads with given gradients or a given level take no implicit derivatives, so they do not
  // count.
  bool gradient = false;
  for (std::size_t i = begin; i < ir.code.size() && !gradient; ++i) {
    const IrInst& inst = ir.code[i];
    gradient = inst.op == IrOp::kDsx || inst.op == IrOp::kDsy ||
               (inst.op == IrOp::kTex && inst.form != TexForm::kGrad && inst.form != TexForm::kLod);
  }
  if (!gradient) return false;
  // Temps whose value can differ between pixels, carried round the
  // loops until nothing changes.
  std::vector<bool> varying(ir.temps.size(), false);
  // A value varies when it is computed from an input or another varying temp, or is itself a
  // derivative. Branches were lowered to selections, so a condition that chose a value is among
  // the operands looked at here.
  auto reads_varying = [&](const IrInst& inst) {
    for (const Operand& o : inst.src)
      if (o.kind == OperandKind::kInput || (o.kind == OperandKind::kTemp && varying[o.index])) return true;
    return inst.op == IrOp::kDsx || inst.op == IrOp::kDsy;
  };
  bool changed = true;
  for (int pass = 0; changed && pass < 64; ++pass) {
    changed = false;
    // Runs over the whole program, not just from `begin`, because values that the loop tests may
    // be computed before it. Temps are marked as a whole: one varying component makes the temp
    // varying.
    for (const IrInst& inst : ir.code)
      if (inst.dst >= 0 && !varying[inst.dst] && reads_varying(inst)) varying[inst.dst] = changed = true;
  }
  for (std::size_t i = begin; i < ir.code.size(); ++i) {
    const IrInst& inst = ir.code[i];
    if (inst.op != IrOp::kBreakIf || (i > 0 && ir.code[i - 1].op == IrOp::kLoop)) continue;
    if (reads_varying(inst)) return true;
  }
  return false;
}

}  // namespace

void Lowerer::LowerLoop(const Stmt* s) {
  // Lowered ahead of the snapshot below, so the start of the counter survives a discarded try and
  // is there for the next one.
  if (s->kind == StmtKind::kFor && s->init) LowerStatement(s->init);
  // What lowering the loop changes, to forget a try.
  const std::size_t code = ir_.code.size(), temps = ir_.temps.size(), uniforms = ir_.uniforms.size(),
                    samplers = ir_.samplers.size(), inputs = ir_.inputs.size(), items = diagnostics_.items.size();
  const int errors = diagnostics_.error_count;
  // The lists are only cut back to their former length, whereas bindings and slots are changed in
  // place and need full copies. The budget is not restored: work on a discarded try stays charged.
  const auto env = env_;
  const auto uniform_slots = uniform_slots_;
  const auto sampler_slots = sampler_slots_;
  const auto input_slots = input_slots_;
  auto forget = [&]() {
    ir_.code.resize(code);
    ir_.temps.resize(temps);
    ir_.uniforms.resize(uniforms);
    ir_.samplers.resize(samplers);
    ir_.inputs.resize(inputs);
    diagnostics_.items.resize(items);
    diagnostics_.error_count = errors;
    env_ = env;
    uniform_slots_ = uniform_slots;
    sampler_slots_ = sampler_slots;
    input_slots_ = input_slots;
    // The cached mask may refer to a temp that was just cut off.
    Invalidate();
  };
  std::string reason = "it was asked for as a loop";
  if (!(s->hint == LoopHint::kLoop && profile_.loops)) {
    // Try unrolling; on failure, forget what it made.
    reason.clear();
    if (UnrollLoop(s, reason)) return;
    // The limit has already been reported, and lowering the loop another way could not get past
    // it.
    if (too_large_) return;
    if (!profile_.loops && !profile_.counted_loops) {
      Error(s->location, "the loop cannot be unrolled: " + reason + "; " + profile_.name + " has no loops");
      return;
    }
    forget();
  }
  // Counted up to a uniform: rep on an integer register, without a test
  // each round; profiles without break have nothing else.
  if (!CountedLoop(s, reason)) RealLoop(s);
  // Only the code from `code` on is searched, which is where the loop just emitted begins; forget
  // cut the program back to that point, or nothing had been added yet.
  if (profile_.stage != Stage::kPixel || !profile_.loops || too_large_ || !GradientInVaryingLoop(ir_, code)) return;
  // A gradient needs the pixels of a quad to run the same rounds: such a
  // loop unrolls where it can (also when asked to be a loop); where it
  // cannot, it stays a loop, and the gradient is undefined where
  // neighbouring pixels leave it in different rounds.
  const std::string what = "the loop holds a gradient (a texture read with implicit derivatives, ddx or ddy) and its rounds vary from pixel to pixel";
  // The finished loop is kept whole, because forget is about to remove it and it is needed again
  // if unrolling fails.
  const IrProgram loop_ir = ir_;
  const Diagnostics loop_diagnostics = diagnostics_;
  const auto loop_env = env_;
  const auto loop_uniform_slots = uniform_slots_;
  const auto loop_sampler_slots = sampler_slots_;
  const auto loop_input_slots = input_slots_;
  forget();
  reason.clear();
  if (UnrollLoop(s, reason, true)) {
    ReportWarning(diagnostics_, s->location, what + ": it is unrolled");
    return;
  }
  if (too_large_) return;
  // Everything is put back before the warning is reported: restoring the diagnostics afterwards
  // would erase it.
  ir_ = loop_ir;
  diagnostics_ = loop_diagnostics;
  env_ = loop_env;
  uniform_slots_ = loop_uniform_slots;
  sampler_slots_ = loop_sampler_slots;
  input_slots_ = loop_input_slots;
  Invalidate();
  ReportWarning(diagnostics_, s->location,
                what + ", and it cannot be unrolled (" + reason + "): the gradient is undefined where neighbouring pixels leave it in different rounds");
}

// The rounds come from an integer constant the effect sets from a
// uniform. False when the loop is not counted so (a profile with loops
// then makes it a loop that tests its condition each round); in profiles
// without break nothing may leave it early.
bool Lowerer::CountedLoop(const Stmt* s, const std::string& reason) {
  // True means the loop has been dealt with, either lowered or reported as an error, so that
  // LowerLoop does not emit it again.
  const VarDecl* counter;
  const Expr* bound;
  bool inclusive;
  Operand rounds;
  bool ok = MatchCountedLoop(s, counter, bound, inclusive) && env_.count(counter->id);
  Operand start;
  if (ok) {
    start = Component(env_[counter->id].value.parts[0], 0);
    rounds = LowerScalar(bound);
    // The start has to be literal because it goes into the bias at compile time, and the bound has
    // to be a plain uniform, without negation or absolute value.
    ok = IsLiteral(start) && rounds.kind == OperandKind::kUniform && !rounds.negate && !rounds.absolute;
  }
  if (profile_.loops && !ok) return false;
  if (!ok) {
    Error(s->location, "the loop cannot be unrolled: " + reason + "; " + profile_.name +
                           " repeats only loops counted up to a uniform (for (int i = 0; i < n; i++))");
    return true;
  }
  if (!profile_.loops && (BreaksOut(s->then) || ContainsReturn(s->then))) {
    Error(s->location, std::string("a loop counted up to a uniform cannot be left early in ") + profile_.name);
    return true;
  }
  const double first = LiteralValue(start, 0);
  // The bias turns the bound into a number of rounds. For `for (int i = 2; i <= n; i++)` it is -2
  // + 1 = -1: with n = 5 the loop runs 4 rounds, for i = 2, 3, 4 and 5. Clamping keeps the
  // conversion to int within range.
  RealLoop(s, &rounds, static_cast<int>(std::clamp(-first, -1e6, 1e6)) + (inclusive ? 1 : 0));
  return true;
}

bool Lowerer::Run() {
  const FunctionDecl* f = request_.entry;
  ir_.stage = profile_.stage;
  location_ = f->location;
  // The entry function gets a frame with a result and a returned flag, so a return in it is
  // lowered like any other. The result starts at zero, which is what pixels read that reach the
  // end without a return.
  Frame frame{f, NewKey(), NewKey()};
  flag_keys_.push_back(frame.returned_key);
  Bind(frame.result_key, ZeroValue(f->return_type));
  Bind(frame.returned_key, LeafValue(types_.Scalar(BaseType::kBool), LiteralScalar(0)));
  frames_.push_back(frame);
  // Bound in the order of declaration and before the parameters and the body, so an initializer
  // can read the statics declared above it.
  for (const VarDecl* v : request_.program->globals)
    if ((v->flags & kStatic) && FlatComponentCount(v->type) > 0)
      Bind(v->id, v->init ? LowerInitializer(v->init, v->type) : ZeroValue(v->type));
  std::vector<const VarDecl*> static_locals;
  for (const FunctionDecl* g : request_.program->functions) CollectStaticLocals(g->body, static_locals);
  for (const VarDecl* v : static_locals) Bind(v->id, v->init ? LowerInitializer(v->init, v->type) : ZeroValue(v->type));
  std::size_t next_arg = 0;
  bool inputs_ok = true;
  // Uniform parameters take the compile expression's arguments in order. When these run out, a
  // parameter becomes a uniform of its own if the request asks for that, else it takes its
  // default, else it is an error, with zero bound so that lowering can go on.
  for (const VarDecl* p : f->params) {
    if (p->flags & kUniform) {
      if (next_arg >= request_.uniform_args.size() && p->init && !request_.uniform_parameters) {
        Bind(p->id, LowerInitializer(p->init, p->type));  // its default
        continue;
      }
      if (next_arg >= request_.uniform_args.size() && request_.uniform_parameters) {
        // Numbers the parameters left without an argument straight after the globals. With 10
        // globals and 2 arguments, the third uniform parameter has next_arg 2 and gets 10 + 2 - 2
        // = 10, the next one 11.
        const int parameter = static_cast<int>(request_.program->globals.size() + next_arg++ - request_.uniform_args.size());
        Bind(p->id, IsSampler(p->type) ? SamplerValue(p, -1, parameter) : UniformValue(p, parameter));
        continue;
      }
      if (next_arg >= request_.uniform_args.size()) {
        Error(p->location, "uniform parameter '" + p->name + "' needs a value in the compile expression");
        Bind(p->id, ZeroValue(p->type));
        continue;
      }
      Bind(p->id, ConvertValue(LowerExpr(request_.uniform_args[next_arg++]), p->type));
      continue;
    }
    // A pure out parameter reads no input and starts at zero. One that is both in and out goes on
    // to MakeInput and is written as an output at the end as well.
    if ((p->flags & kOut) && !(p->flags & kIn)) {
      Bind(p->id, ZeroValue(p->type));
      continue;
    }
    centroid_input_ = (p->flags & kCentroid) != 0;
    Bind(p->id, MakeInput(p->type, p->semantic, p->location, inputs_ok));
    centroid_input_ = false;
  }
  if (f->return_type->type_class != TypeClass::kVoid && f->semantic.empty() && f->return_type->type_class != TypeClass::kStruct)
    Error(f->location, "the result of shader function '" + f->name + "' needs a semantic");
  // The outputs are made after the whole body, from the values bound by then: first the result,
  // then the out parameters in order.
  for (const Stmt* s : f->body->body) LowerStatement(s);
  MakeOutputs(f->return_type, env_[frame.result_key].value, f->semantic, f->location);
  for (const VarDecl* p : f->params)
    if (p->flags & kOut) MakeOutputs(p->type, env_[p->id].value, p->semantic, p->location);
  if (ir_.outputs.empty()) Error(f->location, "shader function '" + f->name + "' writes no output");
  return !HasErrors(diagnostics_);
}

bool LowerShader(const ShaderRequest& request, IrProgram& ir, Diagnostics& diagnostics) {
  // An incomplete request fails without a message.
  if (!request.program || !request.entry || !request.profile || !request.entry->body) return false;
  Lowerer lowerer(request, ir, diagnostics);
  return lowerer.Run();
}

}  // namespace hlsl

namespace hlsl {

bool EvaluateConstant(const Program& program, const Expr* e, const Type* type, std::vector<float>& out,
                      LoweringBudget* budget) {
  // Lowers the expression into a scratch program and succeeds only if each scalar folded to a
  // literal. Errors stay in the scratch diagnostics, so the caller learns of them only through
  // false.
  if (!e || FlatComponentCount(type) <= 0) return false;
  IrProgram scratch_ir;
  Diagnostics scratch;
  ShaderRequest request;
  request.program = &program;
  request.profile = FindProfile("tx_1_0");
  request.budget = budget;
  Lowerer lowerer(request, scratch_ir, scratch);
  scratch_ir.stage = Stage::kTexture;
  for (const VarDecl* v : program.globals) {
    // Stops at the variable whose initializer is being evaluated, so it sees only the statics
    // declared before it. An expression that is no global's initializer sees them all.
    if (v->init == e) break;
    if ((v->flags & kStatic) && v->init && FlatComponentCount(v->type) > 0) lowerer.Bind(v->id, lowerer.LowerInitializer(v->init, v->type));
  }
  const Value value = lowerer.LowerInitializer(e, type);
  if (HasErrors(scratch)) return false;
  std::vector<Operand> scalars;
  std::vector<BaseType> bases;
  lowerer.Flatten(value, scalars, bases);
  // `out` keeps its old content when an earlier check fails, but after a scalar that is not
  // literal it holds the ones before it; its content counts only when the result is true.
  out.clear();
  for (const Operand& s : scalars) {
    if (!IsLiteral(s)) return false;
    out.push_back(LiteralComponent(s, 0));
  }
  return static_cast<int>(out.size()) == FlatComponentCount(type);
}

}  // namespace hlsl
