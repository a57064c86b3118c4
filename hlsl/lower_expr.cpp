// Lowering of expressions: building and taking apart values, conversions,
// uniforms, assignment targets and calls of user functions.
#include <cmath>

#include "hlsl/constant_fold.h"
#include "hlsl/lower_internal.h"

namespace hlsl {

// --- values

Value Lowerer::LeafValue(const Type* type, Operand o) {
  // Wraps one operand as a scalar or vector value, whose single part holds up to four components.
  Value v;
  v.type = type;
  v.parts.push_back(o);
  return v;
}

// Builds zeros in the shape of the type, matrices by rows. It also stands in for a result after an
// error, so lowering can go on. A type that is neither numeric, struct nor array gets no parts and
// no members.
Value Lowerer::ZeroValue(const Type* type) {
  Value v;
  v.type = type;
  if (IsScalar(type) || IsVector(type)) {
    v.parts.push_back(Literal(0, 0, 0, 0, type->cols));
  } else if (IsMatrix(type)) {
    for (int r = 0; r < type->rows; ++r) v.parts.push_back(Literal(0, 0, 0, 0, type->cols));
  } else if (type->type_class == TypeClass::kStruct) {
    for (const StructField& f : type->info->fields) v.members.push_back(ZeroValue(f.type));
  } else if (type->type_class == TypeClass::kArray) {
    for (int i = 0; i < type->length; ++i) v.members.push_back(ZeroValue(type->element));
  }
  return v;
}

// `columns` tells what a part is: with it set, parts[c] is column c and the row picks the
// component; otherwise parts[r] is row r.
Operand Lowerer::MatrixElement(const Value& m, int r, int c) {
  return m.columns ? Component(m.parts[c], r) : Component(m.parts[r], c);
}

// Costs nothing when the matrix is held by rows. Held by columns, row 1 of a three-column matrix
// is gathered from parts[0].y, parts[1].y and parts[2].y, which can take a move per register.
Operand Lowerer::MatrixRow(const Value& m, int r) {
  if (!m.columns) return m.parts[r];
  std::vector<Operand> pieces;
  for (int c = 0; c < m.type->cols; ++c) pieces.push_back(MatrixElement(m, r, c));
  return Combine(pieces);
}

// The mirror of MatrixRow: free for a matrix held by columns, gathered for one held by rows.
Operand Lowerer::MatrixColumn(const Value& m, int c) {
  if (m.columns) return m.parts[c];
  std::vector<Operand> pieces;
  for (int r = 0; r < m.type->rows; ++r) pieces.push_back(MatrixElement(m, r, c));
  return Combine(pieces);
}

// Callers that work part by part use this first, so that part r is row r whatever the source
// layout was.
Value Lowerer::MatrixRows(const Value& m) {
  if (!m.columns) return m;
  Value out;
  out.type = m.type;
  for (int r = 0; r < m.type->rows; ++r) out.parts.push_back(MatrixRow(m, r));
  return out;
}

// Walks two values together and calls `f` on each pair of registers. The shape comes from `a`; `b`
// needs at least as many members. Matrices are visited by rows in ascending order, which the
// per-component conditional in LowerExpr relies on to pair its condition rows.
Value Lowerer::MapLeaves(const Value& a, const Value& b, const std::function<Operand(const Operand&, const Operand&, int)>& f) {
  Value out;
  out.type = a.type;
  if (IsMatrix(a.type)) {
    const Value ra = MatrixRows(a);
    // A matrix can be held by columns on one side and by rows on the other; both are brought to
    // rows so the pairs line up. A scalar or vector `b` has one part, which is reused for each
    // row.
    const Value rb = IsMatrix(b.type) ? MatrixRows(b) : b;
    for (std::size_t r = 0; r < ra.parts.size(); ++r)
      out.parts.push_back(f(ra.parts[r], rb.parts.size() > r ? rb.parts[r] : rb.parts[0], ra.parts[r].width));
    return out;
  }
  if (!a.members.empty()) {
    for (std::size_t i = 0; i < a.members.size(); ++i) out.members.push_back(MapLeaves(a.members[i], b.members[i], f));
    return out;
  }
  // Without a part in `b`, the operand of `a` is passed twice, so `f` still gets two usable
  // operands.
  if (!a.parts.empty()) out.parts.push_back(f(a.parts[0], b.parts.empty() ? a.parts[0] : b.parts[0], a.parts[0].width));
  out.sampler = a.sampler;
  return out;
}

// Takes `a` where d is >= 0 and `b` elsewhere, with one scalar deciding for the whole value.
// Samplers have no register to select, so both sides must name the same slot.
Value Lowerer::CmpValue(const Operand& d, const Value& a, const Value& b) {
  if (a.sampler >= 0 || b.sampler >= 0) {
    if (a.sampler != b.sampler) Error(location_, "a sampler cannot be chosen at run time");
    return a;
  }
  return MapLeaves(a, b, [&](const Operand& x, const Operand& y, int width) { return Emit(IrOp::kCmp, width, Broadcast(d, width), x, y); });
}

// A constant condition returns one side whole and emits nothing. Otherwise the sides are swapped,
// because CmpValue takes its first value at >= 0: a true 1 becomes -1 and so reaches `a`, passed
// second.
Value Lowerer::SelectValue(const Operand& cond, const Value& a, const Value& b) {
  if (IsLiteral(cond)) return LiteralComponent(cond, 0) != 0 ? a : b;
  return CmpValue(Negated(cond), b, a);
}

// Integers and booleans live in float registers at run time, so most of these conversions change
// no bits; only a narrowing to bool or from float to an integer needs instructions.
Operand Lowerer::BaseConvert(const Operand& o, BaseType from, BaseType to) {
  if (from == to) return o;
  if (IsLiteral(o) && to != BaseType::kBool) {
    // Constants exactly: integers wrap to 32 bits, floats round to floats.
    if (to == BaseType::kFloat) {
      Operand r = o;
      // The stored numbers are rounded in place, and swizzle and sign stay on the operand and
      // still apply to them.
      for (int c = 0; c < 4; ++c) r.literal[c] = static_cast<float>(r.literal[c]);
      return r;
    }
    if (from != BaseType::kFloat) return WrapInteger(o, to);
    // Floats beyond the integers' range stop at its ends.
    Operand r = o;
    // 3e9 becomes 2147483647 as int but stays 3000000000 as uint. The lower end is the same for
    // both, so -1.0 to uint passes the clamp as -1 and then wraps to 4294967295.
    const double hi = to == BaseType::kUint ? 4294967295.0 : 2147483647.0;
    for (int c = 0; c < 4; ++c) r.literal[c] = std::clamp(std::trunc(LiteralValue(o, c)), -2147483648.0, hi);
    // LiteralValue has already applied sign and swizzle; left in place they would be applied a
    // second time.
    r.negate = r.absolute = false;
    for (int c = 0; c < 4; ++c) r.swizzle[c] = static_cast<std::uint8_t>(c);
    return WrapInteger(r, to);
  }
  if (to == BaseType::kBool) return ToBool(o);
  if ((to == BaseType::kInt || to == BaseType::kUint) && from == BaseType::kFloat) return Trunc(o);
  return o;
}

// Lists the components in row-major order, struct members and array elements in sequence, with
// each one's base type at the same position in `bases`. A sampler adds nothing. Unflatten reads
// the lists back in the same order.
void Lowerer::Flatten(const Value& v, std::vector<Operand>& scalars, std::vector<BaseType>& bases) {
  if (IsMatrix(v.type)) {
    for (int r = 0; r < v.type->rows; ++r)
      for (int c = 0; c < v.type->cols; ++c) {
        scalars.push_back(MatrixElement(v, r, c));
        bases.push_back(v.type->base);
      }
    return;
  }
  if (IsNumeric(v.type)) {
    for (int c = 0; c < v.type->cols; ++c) {
      scalars.push_back(Component(v.parts[0], c));
      bases.push_back(v.type->base);
    }
    return;
  }
  for (const Value& m : v.members) Flatten(m, scalars, bases);
}

// Builds a value from the lists, starting at `pos` and moving it on, so successive calls share one
// list. Components past the end of the list become 0, which is how a short initializer is filled
// up.
Value Lowerer::Unflatten(const Type* type, const std::vector<Operand>& scalars, const std::vector<BaseType>& bases, std::size_t& pos) {
  auto vector_of = [&](int n) {
    std::vector<Operand> pieces;
    bool same = true;
    const BaseType first = pos < bases.size() ? bases[pos] : type->base;
    for (int i = 0; i < n; ++i, ++pos) {
      if (pos >= scalars.size()) {
        pieces.push_back(LiteralScalar(0));
        continue;
      }
      pieces.push_back(scalars[pos]);
      same = same && bases[pos] == first;
    }
    // One base type throughout allows a single conversion of the whole vector instead of one per
    // component.
    if (same) return BaseConvert(Combine(pieces), first, type->base);
    for (std::size_t i = 0; i < pieces.size(); ++i)
      pieces[i] = BaseConvert(pieces[i], bases[pos - n + i < bases.size() ? pos - n + i : 0], type->base);
    return Combine(pieces);
  };
  Value v;
  v.type = type;
  if (IsMatrix(type)) {
    for (int r = 0; r < type->rows; ++r) v.parts.push_back(vector_of(type->cols));
  } else if (IsNumeric(type)) {
    v.parts.push_back(vector_of(type->cols));
  } else if (type->type_class == TypeClass::kStruct) {
    for (const StructField& f : type->info->fields) v.members.push_back(Unflatten(f.type, scalars, bases, pos));
  } else if (type->type_class == TypeClass::kArray) {
    for (int i = 0; i < type->length; ++i) v.members.push_back(Unflatten(type->element, scalars, bases, pos));
  }
  return v;
}

// Tries the conversions that keep registers whole first, and falls back on taking the value apart
// into scalars.
Value Lowerer::ConvertValue(const Value& v, const Type* to) {
  const Type* from = v.type;
  if (from == to || !from || IsError(to)) return v;
  if (IsObject(to, BaseType::kSampler) || IsObject(from, BaseType::kSampler)) return v;
  if (IsMatrix(from) && IsMatrix(to)) {
    // Kept in the source's layout: a column-major matrix's columns stay
    // registers read in part (no moves).
    Value out;
    out.type = to;
    out.columns = v.columns;
    // n counts the target's registers and m the components in each. A 4x4 matrix held by columns
    // converted to 3x3 reads the first three components of its first three columns.
    const int n = v.columns ? to->cols : to->rows, m = v.columns ? to->rows : to->cols;
    for (int i = 0; i < n; ++i) {
      std::vector<Operand> pieces;
      for (int j = 0; j < m; ++j) pieces.push_back(v.columns ? MatrixElement(v, j, i) : MatrixElement(v, i, j));
      out.parts.push_back(BaseConvert(Combine(pieces), from->base, to->base));
    }
    return out;
  }
  if (IsNumeric(from) && IsNumeric(to) && !IsMatrix(from) && !IsMatrix(to)) {
    // A scalar is spread; a longer vector is cut by its width alone, since the swizzle's leading
    // entries already name the components kept. Neither needs a move.
    Operand o = from->cols == 1 ? Broadcast(v.parts[0], to->cols) : v.parts[0];
    o.width = static_cast<std::uint8_t>(to->cols);
    return LeafValue(to, BaseConvert(o, from->base, to->base));
  }
  // What remains is a change of shape, such as a float4 to a float2x2, or involves structs or
  // arrays, matched component by component in flat order.
  std::vector<Operand> scalars;
  std::vector<BaseType> bases;
  Flatten(v, scalars, bases);
  if (scalars.size() == 1) {
    // A scalar fills the whole target.
    const int n = FlatComponentCount(to);
    scalars.assign(n > 0 ? n : 1, scalars[0]);
    bases.assign(scalars.size(), bases[0]);
  }
  std::size_t pos = 0;
  return Unflatten(to, scalars, bases, pos);
}

// Braces carry no shape: nested lists are opened where they stand, so {{1, 2}, {3, 4}} and {1, 2,
// 3, 4} give the same components.
Value Lowerer::LowerInitializer(const Expr* init, const Type* type) {
  if (init->kind != ExprKind::kInitList) return ConvertValue(LowerExpr(init), type);
  std::vector<Operand> scalars;
  std::vector<BaseType> bases;
  // Pushed in reverse, so the leftmost item is on top and side effects happen in source order.
  std::vector<const Expr*> stack(init->args.rbegin(), init->args.rend());
  while (!stack.empty()) {
    const Expr* item = stack.back();
    stack.pop_back();
    if (item->kind == ExprKind::kInitList) {
      stack.insert(stack.end(), item->args.rbegin(), item->args.rend());
      continue;
    }
    Flatten(LowerExpr(item), scalars, bases);
  }
  std::size_t pos = 0;
  return Unflatten(type, scalars, bases, pos);
}

// Takes the first component of whatever the expression yields, and 0 for a value without parts
// such as a struct or sampler.
Operand Lowerer::LowerScalar(const Expr* e) {
  const Value v = LowerExpr(e);
  if (v.parts.empty()) return LiteralScalar(0);
  return Component(v.parts[0], 0);
}

// --- uniforms

Value Lowerer::BuildUniform(const Type* type, bool row_major, int slot, int& reg) {
  // Must visit the type in the same order as LayOut: `reg` counts registers here as LayOut appends
  // them, and an offset is an index into that list.
  Value v;
  v.type = type;
  auto reg_operand = [&](int width) {
    Operand o;
    o.kind = OperandKind::kUniform;
    o.index = slot;
    o.offset = reg++;
    o.width = static_cast<std::uint8_t>(width);
    return o;
  };
  if (IsMatrix(type)) {
    // Without row_major each register holds a column, so a 4x3 matrix takes three registers of
    // four components.
    v.columns = !row_major;
    const int parts = row_major ? type->rows : type->cols;
    for (int i = 0; i < parts; ++i) v.parts.push_back(reg_operand(row_major ? type->cols : type->rows));
  } else if (IsNumeric(type)) {
    v.parts.push_back(reg_operand(type->cols));
  } else if (type->type_class == TypeClass::kStruct) {
    // row_major on an outer level reaches down into the members; a member can add it but not take
    // it away.
    for (const StructField& f : type->info->fields) v.members.push_back(BuildUniform(f.type, row_major || f.row_major, slot, reg));
  } else if (type->type_class == TypeClass::kArray) {
    for (int i = 0; i < type->length; ++i) v.members.push_back(BuildUniform(type->element, row_major, slot, reg));
  }
  return v;
}

namespace {

// `flat` is the running position in the parameter's row-major values, and each entry of `regs`
// says which of them a register component receives. -1 marks a component that holds nothing.
void LayOut(const Type* type, bool row_major, int& flat, std::vector<std::array<int, 4>>& regs) {
  if (IsMatrix(type)) {
    const int count = row_major ? type->rows : type->cols;
    for (int i = 0; i < count; ++i) {
      std::array<int, 4> r{-1, -1, -1, -1};
      const int n = row_major ? type->cols : type->rows;
      // For a column-major 2x3 matrix at flat 0, register 1 gets 0 * 3 + 1 = 1 and 1 * 3 + 1 = 4:
      // the middle column.
      for (int k = 0; k < n; ++k) r[k] = row_major ? flat + i * type->cols + k : flat + k * type->cols + i;
      regs.push_back(r);
    }
    flat += type->rows * type->cols;
  } else if (IsNumeric(type)) {
    std::array<int, 4> r{-1, -1, -1, -1};
    for (int k = 0; k < type->cols; ++k) r[k] = flat + k;
    regs.push_back(r);
    flat += type->cols;
  } else if (type->type_class == TypeClass::kStruct) {
    for (const StructField& f : type->info->fields) LayOut(f.type, row_major || f.row_major, flat, regs);
  } else if (type->type_class == TypeClass::kArray) {
    for (int i = 0; i < type->length; ++i) LayOut(type->element, row_major, flat, regs);
  }
}

// Reads a binding such as "c12" as 12 when its letter matches `kind`, in either case. Another
// letter, a missing number or a stray character gives -1, meaning no fixed register.
int FixedRegister(const std::string& binding, char kind) {
  if (binding.size() < 2 || (binding[0] | 0x20) != kind) return -1;
  int n = 0;
  for (std::size_t i = 1; i < binding.size(); ++i) {
    // The limit is tested before the next digit is added, so n stays near a million at most and
    // cannot overflow.
    if (binding[i] < '0' || binding[i] > '9' || n > 100000) return -1;
    n = n * 10 + (binding[i] - '0');
  }
  return n;
}

}  // namespace

std::vector<std::array<int, 4>> UniformRegisters(const Type* type, bool row_major) {
  std::vector<std::array<int, 4>> regs;
  int flat = 0;
  LayOut(type, row_major, flat, regs);
  return regs;
}

// Each pair of variable and element gets one slot at its first use, and later uses share it.
// `element` is -1 for a sampler that is not in an array; a negative `parameter` means the
// variable's position among the program's globals.
Value Lowerer::SamplerValue(const VarDecl* v, int element, int parameter) {
  const auto& globals = request_.program->globals;
  auto found = sampler_slots_.find({v, element});
  int slot;
  if (found != sampler_slots_.end()) {
    slot = found->second;
  } else {
    slot = static_cast<int>(ir_.samplers.size());
    const Type* type = element >= 0 ? v->type->element : v->type;
    IrSampler s;
    s.parameter = parameter >= 0 ? parameter : static_cast<int>(std::find(globals.begin(), globals.end(), v) - globals.begin());
    s.element = element;
    s.name = element >= 0 ? v->name + "[" + std::to_string(element) + "]" : v->name;
    // A sampler declared without a dimension is treated as 2D.
    s.dim = type->dim == ObjectDim::kAny ? ObjectDim::k2D : type->dim;
    s.fixed_register = FixedRegister(v->register_binding, 's');
    // Elements follow one another from the array's register: element 3 of an array bound to s2
    // gets s5.
    if (s.fixed_register >= 0 && element > 0) s.fixed_register += element;
    ir_.samplers.push_back(s);
    sampler_slots_[{v, element}] = slot;
  }
  Value out;
  out.type = element >= 0 ? v->type->element : v->type;
  out.sampler = slot;
  return out;
}

Value Lowerer::GlobalValue(const VarDecl* v, SourceLocation location) {
  // A global that already has a binding is read from there, so a shader sees its own earlier
  // writes instead of the uniform's registers.
  if (env_.count(v->id)) return ReadVariable(v->id);
  const auto& globals = request_.program->globals;
  const int parameter = static_cast<int>(std::find(globals.begin(), globals.end(), v) - globals.begin());
  if (IsSampler(v->type)) return SamplerValue(v, -1);
  if (v->type->type_class == TypeClass::kObject) {
    Error(location, "'" + v->name + "' (" + TypeName(v->type) + ") cannot be used in a shader; textures are read through samplers");
    return ZeroValue(types_.Scalar(BaseType::kFloat));
  }
  if (v->type->type_class == TypeClass::kArray && IsSampler(v->type->element)) {
    Error(location, "sampler arrays are not supported");
    return ZeroValue(types_.Scalar(BaseType::kFloat));
  }
  // A global that is not uniform and has no binding yet has no value from outside, so it reads as
  // zeros.
  if (!(v->flags & kUniform)) return ZeroValue(v->type);
  return UniformValue(v, parameter);
}

// A uniform enters the program's table at its first read, and `uniform_slots_` makes later reads
// share that entry. The operands are rebuilt on each call, with registers counted from 0 within
// the parameter.
Value Lowerer::UniformValue(const VarDecl* v, int parameter) {
  auto found = uniform_slots_.find(v);
  int slot;
  if (found != uniform_slots_.end()) {
    slot = found->second;
  } else {
    slot = static_cast<int>(ir_.uniforms.size());
    IrUniform u;
    u.parameter = parameter;
    u.name = v->name;
    u.registers = UniformRegisters(v->type, v->flags & kRowMajor);
    u.fixed_register = FixedRegister(v->register_binding, 'c');
    ir_.uniforms.push_back(u);
    uniform_slots_[v] = slot;
  }
  int reg = 0;
  return BuildUniform(v->type, v->flags & kRowMajor, slot, reg);
}

// An unbound key gives an empty value without a type, so callers test `env_` first. An unpinned
// variable can hand out its operands directly, because assigning to it replaces the binding and
// leaves old registers alone.
Value Lowerer::ReadVariable(int key) {
  auto found = env_.find(key);
  if (found == env_.end()) return Value{};
  if (!found->second.pinned) return found->second.value;
  // A variable written in place is read as a copy, so that what was read
  // stays as it was when the variable changes.
  const Value& v = found->second.value;
  Value out = v;
  std::function<void(Value&)> copy = [&](Value& x) {
    for (Operand& o : x.parts) o = Copy(o);
    for (Value& m : x.members) copy(m);
  };
  copy(out);
  return out;
}

// --- assignment targets

bool Lowerer::ResolveLValue(const Expr* e, LValue& out) {
  // Turns a target into a variable key and a path of steps from the outside in: s.m[2].x gives a
  // field, an index and a swizzle. Index expressions are lowered here and kept as operands, so a
  // compound assignment reads and writes the same element and runs their side effects once.
  switch (e->kind) {
    case ExprKind::kName:
      if (!e->var) return false;
      out.key = e->var->id;
      // A write to part of a variable builds on its old value, so a variable without a binding
      // gets one first: the uniform's value for a global, zeros for a local.
      if (!env_.count(out.key)) Bind(out.key, e->var->global ? GlobalValue(e->var, e->location) : ZeroValue(e->var->type));
      return true;
    case ExprKind::kMember: {
      if (!ResolveLValue(e->a, out)) return false;
      Access a;
      if (e->field >= 0) {
        a.kind = Access::kField;
        a.field = e->field;
      } else {
        a.kind = Access::kSwizzle;
        a.count = e->swizzle_count;
        for (int i = 0; i < 4; ++i) a.components[i] = e->swizzle[i];
      }
      out.path.push_back(a);
      return true;
    }
    case ExprKind::kIndex: {
      if (!ResolveLValue(e->a, out)) return false;
      Access a;
      a.kind = Access::kIndex;
      a.index = LowerScalar(e->b);
      out.path.push_back(a);
      return true;
    }
    default: return false;
  }
}

// Reads one element of an array, row of a matrix or component of a vector. The candidates are
// gathered first, then chosen by constant, by address register, or by comparisons.
Value Lowerer::IndexValue(const Value& base, const Operand& index, const Type* type) {
  std::vector<Value> elements;
  const Type* element_type = nullptr;
  if (type->type_class == TypeClass::kArray) {
    elements = base.members;
    element_type = type->element;
  } else if (IsMatrix(type)) {
    element_type = types_.Numeric(type->base, 1, type->cols, false);
    for (int r = 0; r < type->rows; ++r) elements.push_back(LeafValue(element_type, MatrixRow(base, r)));
  } else {
    element_type = types_.Scalar(type->base);
    for (int c = 0; c < type->cols; ++c) elements.push_back(LeafValue(element_type, Component(base.parts[0], c)));
  }
  if (elements.empty()) return ZeroValue(types_.Scalar(BaseType::kFloat));
  if (IsLiteral(index)) {
    const int i = static_cast<int>(LiteralComponent(index, 0));
    // A constant index outside the range reads the nearest end: 5 in an array of 4 gives element
    // 3.
    return elements[std::clamp(i, 0, static_cast<int>(elements.size()) - 1)];
  }
  // Two elements need just one comparison, so the address register is tried from three on. When
  // LoadIndexed declines, the comparisons below still work.
  if (ir_.stage == Stage::kVertex && type->type_class == TypeClass::kArray && elements.size() > 2) {
    Value loaded;
    if (LoadIndexed(elements, index, loaded)) return loaded;
  }
  // A run-time index picks by comparisons: element k wins from k - 0.5 on.
  Value result = elements[0];
  for (std::size_t k = 1; k < elements.size(); ++k) {
    // For index 2 the differences at k = 1, 2, 3 are 1.5, 0.5 and -0.5, so element 2 is the last
    // one taken. An index below the range keeps element 0 and one above it gets the last element,
    // as with the constant clamp.
    const Operand d = Emit(IrOp::kAdd, 1, index, LiteralScalar(-(static_cast<float>(k) - 0.5f)));
    result = CmpValue(d, elements[k], result);
  }
  result.type = element_type;
  return result;
}

// A uniform array read at a run-time index through the address register:
// every leaf of element 0 loads from its register plus index * the
// registers of an element.
bool Lowerer::LoadIndexed(const std::vector<Value>& elements, const Operand& index, Value& out) {
  // Leaves are collected parts first, then members; `load` walks in the same order, which is what
  // lets `at` pair each operand with its register.
  std::vector<const Operand*> first, second;
  std::function<bool(const Value&, std::vector<const Operand*>&)> leaves = [&](const Value& v, std::vector<const Operand*>& list) {
    if (v.sampler >= 0) return false;
    for (const Operand& o : v.parts) {
      // The address register reaches uniform registers alone. An array with an element written by
      // the shader, or one with a sign on it, fails this test.
      if (o.kind != OperandKind::kUniform || o.negate || o.absolute) return false;
      list.push_back(&o);
    }
    for (const Value& m : v.members)
      if (!leaves(m, list)) return false;
    return true;
  };
  if (!leaves(elements[0], first) || !leaves(elements[1], second) || first.empty() || first.size() != second.size()) return false;
  // The distance between the same leaf in elements 0 and 1. A struct of two float4 has stride 2,
  // so its second member loads from register 1 + 2 * index.
  const int stride = second[0]->offset - first[0]->offset;
  if (stride <= 0) return false;
  std::size_t at = 0;
  std::function<Value(const Value&)> load = [&](const Value& v) {
    Value r = v;
    for (Operand& o : r.parts) {
      const Operand* leaf = first[at++];
      IrInst inst;
      inst.op = IrOp::kLoadUniform;
      inst.src[0] = Component(index, 0);
      inst.uniform = leaf->index;
      inst.offset = leaf->offset;
      inst.stride = stride;
      inst.count = static_cast<int>(elements.size());
      inst.location = location_;
      Operand t = PushFour(inst);
      // The load fills a whole register; the leaf's swizzle and width then select the same
      // components as a direct read would.
      for (int c = 0; c < 4; ++c) t.swizzle[c] = leaf->swizzle[c];
      t.width = leaf->width;
      o = t;
    }
    for (Value& m : r.members) m = load(m);
    return r;
  };
  // PushFour does not check the size, so it is checked here, before the first load is added.
  if (too_large_ || TooLarge(location_)) return false;
  out = load(elements[0]);
  return true;
}

// Follows the steps from `at` on, one per call; `type` is the type of `root` and changes with each
// step.
Value Lowerer::ReadPath(const Value& root, const std::vector<Access>& path, std::size_t at, const Type* type) {
  if (at == path.size()) return root;
  const Access& a = path[at];
  switch (a.kind) {
    case Access::kField:
      return ReadPath(root.members[a.field], path, at + 1, type->info->fields[a.field].type);
    case Access::kIndex: {
      const Value element = IndexValue(root, a.index, type);
      return ReadPath(element, path, at + 1, element.type);
    }
    case Access::kSwizzle: {
      const Type* t = types_.Numeric(type->base, 1, a.count, false);
      if (IsMatrix(type)) {
        std::vector<Operand> pieces;
        // A matrix component is coded as row * 4 + column, whatever the matrix's size: 6 is row 1,
        // column 2.
        for (int i = 0; i < a.count; ++i) pieces.push_back(MatrixElement(root, a.components[i] / 4, a.components[i] % 4));
        return ReadPath(LeafValue(t, Combine(pieces)), path, at + 1, t);
      }
      return ReadPath(LeafValue(t, Swizzled(root.parts[0], a.components, a.count)), path, at + 1, t);
    }
  }
  return root;
}

// Changes nothing in place: each level copies its value, puts in the part rebuilt by the level
// below, and returns the copy. The variable changes when StoreLValue assigns the result. A
// constant index that matches no element leaves the value as it was.
Value Lowerer::WritePath(const Value& root, const std::vector<Access>& path, std::size_t at, const Value& v) {
  if (at == path.size()) return v;
  const Access& a = path[at];
  const Type* type = root.type;
  Value out = root;
  switch (a.kind) {
    case Access::kField:
      out.members[a.field] = WritePath(root.members[a.field], path, at + 1, v);
      return out;
    case Access::kIndex: {
      const bool literal = IsLiteral(a.index);
      const int fixed = literal ? static_cast<int>(LiteralComponent(a.index, 0)) : -1;
      if (type->type_class == TypeClass::kArray) {
        for (int k = 0; k < type->length; ++k) {
          if (literal && k != fixed) continue;
          const Value written = WritePath(root.members[k], path, at + 1, v);
          // With a run-time index each element becomes a selection between its written and its old
          // value, so the cost grows with the array's length.
          out.members[k] = literal ? written : SelectValue(Equal(a.index, LiteralScalar(static_cast<float>(k)), 1), written, root.members[k]);
        }
        return out;
      }
      if (IsMatrix(type)) {
        // By rows, a row write with a constant index replaces one part; the result stays in row
        // layout afterwards.
        out = MatrixRows(root);
        const Type* row_type = types_.Numeric(type->base, 1, type->cols, false);
        for (int r = 0; r < type->rows; ++r) {
          if (literal && r != fixed) continue;
          const Value row = LeafValue(row_type, out.parts[r]);
          const Value written = WritePath(row, path, at + 1, v);
          // The selection compares the index with this row's number, so a row that is not meant
          // keeps its old register contents.
          out.parts[r] = literal ? written.parts[0] : SelectValue(Equal(a.index, LiteralScalar(static_cast<float>(r)), 1), written, row).parts[0];
        }
        return out;
      }
      // A vector component.
      std::vector<Operand> pieces;
      const Type* scalar = types_.Scalar(type->base);
      for (int c = 0; c < type->cols; ++c) {
        const Operand old = Component(root.parts[0], c);
        if (literal && c != fixed) {
          pieces.push_back(old);
          continue;
        }
        // The rest of the path is applied to a scalar here, so a further swizzle on the component
        // still works.
        const Value written = WritePath(LeafValue(scalar, old), path, at + 1, v);
        pieces.push_back(literal ? written.parts[0] : SelectValue(Equal(a.index, LiteralScalar(static_cast<float>(c)), 1), written, LeafValue(scalar, old)).parts[0]);
      }
      out.parts[0] = Combine(pieces);
      return out;
    }
    case Access::kSwizzle: {
      // What this swizzle sees, with the rest of the path written into it.
      const Value current = ReadPath(root, {a}, 0, type);
      // For v.zw.y = 1, `current` is v.zw and the remaining .y turns it into (v.z, 1); the loops
      // below put these back at components 2 and 3.
      const Value written = WritePath(current, path, at + 1, v);
      // A single written component is spread over the swizzle's count.
      const Operand w = written.parts.empty() ? LiteralScalar(0) : Broadcast(written.parts[0], a.count);
      if (IsMatrix(type)) {
        out = MatrixRows(root);
        for (int r = 0; r < type->rows; ++r) {
          std::vector<Operand> pieces;
          for (int c = 0; c < type->cols; ++c) {
            // Starts from the old component, so those the swizzle does not name are kept.
            Operand piece = Component(out.parts[r], c);
            for (int i = 0; i < a.count; ++i)
              if (a.components[i] == r * 4 + c) piece = Component(w, i);
            pieces.push_back(piece);
          }
          out.parts[r] = Combine(pieces);
        }
        return out;
      }
      std::vector<Operand> pieces;
      for (int c = 0; c < type->cols; ++c) {
        Operand piece = Component(root.parts[0], c);
        for (int i = 0; i < a.count; ++i)
          if (a.components[i] == c) piece = Component(w, i);
        pieces.push_back(piece);
      }
      out.parts[0] = Combine(pieces);
      return out;
    }
  }
  return out;
}

// Takes the root straight from the binding, without the copies ReadVariable makes, because the
// rebuilt value replaces it at once. An unbound key is ignored.
void Lowerer::StoreLValue(const LValue& target, const Value& v) {
  auto found = env_.find(target.key);
  if (found == env_.end()) return;
  const Value root = found->second.value;
  Assign(target.key, WritePath(root, target.path, 0, v));
}

// --- expressions

namespace {

// Integer folding has no use for a float base, so it is treated as int.
ConstantValue IntegerConstant(double v, BaseType base) {
  ConstantValue c;
  c.base = base == BaseType::kFloat ? BaseType::kInt : base;
  c.i = static_cast<std::int64_t>(v);
  return c;
}

}  // namespace

// Reduces a literal to what a 32-bit integer of the base would hold, and returns it without sign
// or swizzle. A base that is not integral passes through unchanged.
Operand Lowerer::WrapInteger(const Operand& literal, BaseType base) {
  if (!IsIntegral(base)) return literal;
  Operand r = Literal(0, 0, 0, 0, literal.width);
  for (int c = 0; c < 4; ++c) {
    const double v = std::trunc(LiteralValue(literal, c));
    // Converting a NaN or a number beyond 64 bits to an integer is undefined in C++, so these are
    // settled first: NaN becomes 0 and huge values go to the ends of the range.
    const std::int64_t i = !(v == v) ? 0 : v < -9.0e18 ? INT64_MIN : v > 9.0e18 ? INT64_MAX : static_cast<std::int64_t>(v);
    const auto bits = static_cast<std::uint32_t>(i);
    // Keeps the low 32 bits: 3000000000 as int gives -1294967296 and -1 as uint gives 4294967295.
    // A bool tests the full number instead, so 4294967296 stays true.
    r.literal[c] = base == BaseType::kBool ? (i != 0) : base == BaseType::kUint ? static_cast<double>(bits) : static_cast<std::int32_t>(bits);
  }
  return r;
}

// True means `out` is the answer, including after a reported error, where the components not
// reached stay 0. False means the operands are not constant or the operator is not folded here,
// and the caller goes on to emit.
bool Lowerer::FoldIntegers(Op op, const Operand& x, const Operand& y, int width, BaseType base, Operand& out) {
  if (!IsLiteral(x) || !IsLiteral(y)) return false;
  const Operand bx = Broadcast(x, width), by = Broadcast(y, width);
  out = Literal(0, 0, 0, 0, width);
  for (int c = 0; c < width; ++c) {
    ConstantValue r;
    std::string error;
    if (!FoldBinaryOp(op, IntegerConstant(LiteralValue(bx, c), base), IntegerConstant(LiteralValue(by, c), base), r, error)) {
      if (!error.empty()) Error(location_, error);
      return error.empty() ? false : true;
    }
    out.literal[c] = r.AsDouble();
  }
  return true;
}

// Applies the operator register by register. `operand_type` decides between integer and float
// rules, and the result carries the type of `a`, so callers set the final type themselves.
Value Lowerer::Arith(Op op, const Value& a, const Value& b, const Type* operand_type) {
  const bool integer = operand_type && IsIntegral(operand_type->base);
  auto leaf = [&](const Operand& x, const Operand& y, int width) -> Operand {
    // Checked per component and for floats too: x / float2(1, 0) is an error because of its second
    // component.
    if ((op == Op::kDiv || op == Op::kMod) && IsLiteral(y)) {
      const Operand by = Broadcast(y, width);
      for (int c = 0; c < width; ++c)
        if (LiteralValue(by, c) == 0) {
          Error(location_, "division by zero");
          return Literal(0, 0, 0, 0, width);
        }
    }
    Operand folded;
    // Comes before the float path because literals are held as doubles: 16777216 + 1 gives
    // 16777217, which a float cannot represent.
    if (integer && FoldIntegers(op, x, y, width, operand_type->base, folded)) return folded;
    switch (op) {
      case Op::kAdd: return Emit(IrOp::kAdd, width, x, y);
      case Op::kSub: return Emit(IrOp::kAdd, width, x, Negated(y));
      case Op::kMul: return Emit(IrOp::kMul, width, x, y);
      case Op::kDiv: return Divide(x, y, integer);
      case Op::kMod: {
        // x - y * trunc(x / y), so the sign follows x: -7 % 3 has a quotient truncated to -2 and
        // leaves -7 + 6 = -1.
        const Operand t = Trunc(Divide(x, y, false));
        return Emit(IrOp::kMad, width, Negated(y), t, x);
      }
      case Op::kLess: return Compare(true, x, y, width);
      // a > b is lowered as b < a, and a <= b as b >= a, so Compare needs two forms rather than
      // four.
      case Op::kGreater: return Compare(true, y, x, width);
      case Op::kLessEqual: return Compare(false, y, x, width);
      case Op::kGreaterEqual: return Compare(false, x, y, width);
      case Op::kEqual: return Equal(x, y, width);
      case Op::kNotEqual: return Not(Equal(x, y, width));
      // On 0 and 1 the product is "and" and the maximum is "or".
      case Op::kLogicalAnd: return Emit(IrOp::kMul, width, x, y);
      case Op::kLogicalOr: return Emit(IrOp::kMax, width, x, y);
      default:
        Error(location_, "bitwise operators need constant operands: Direct3D 9 shaders have no integer arithmetic");
        return Literal(0, 0, 0, 0, width);
    }
  };
  return MapLeaves(a, b, leaf);
}

// Both sides are lowered whatever the operator, so && and || do not skip the side effects of their
// right side.
Value Lowerer::LowerBinary(const Expr* e) {
  const Value a = LowerExpr(e->a);
  const Value b = LowerExpr(e->b);
  Value r = Arith(e->op, a, b, e->a->type);
  r.type = e->type;
  return r;
}

// Inlines the body: arguments are evaluated, bound to the parameters' ids, the statements lowered
// in a new frame, and out parameters copied back to the caller's targets at the end.
Value Lowerer::CallFunction(const FunctionDecl* f, const std::vector<Expr*>& args, SourceLocation location) {
  // Without a limit, a function that calls itself would be inlined endlessly.
  if (static_cast<int>(frames_.size()) > kMaxInlineDepth) {
    Error(location, "calls nested more than " + std::to_string(kMaxInlineDepth) + " deep");
    return ZeroValue(f->return_type);
  }
  if (!f->body || !Spend(1, 0)) return ZeroValue(f->return_type);
  // Arguments first, in the caller's scope.
  std::vector<Value> values;
  std::vector<LValue> targets(f->params.size());
  for (std::size_t i = 0; i < f->params.size(); ++i) {
    const VarDecl* p = f->params[i];
    // A parameter marked out alone starts from zeros and its argument is not read; inout and
    // unmarked parameters take the argument's value.
    const bool in = !(p->flags & kOut) || (p->flags & kIn);
    if (i < args.size()) {
      // The target is fixed before the body runs, so for a[i] the result goes to the element i
      // named at the call, even if the body changes i. A constructor or cast does not resolve and
      // keeps key 0.
      if (p->flags & kOut) ResolveLValue(args[i], targets[i]);
      values.push_back(in ? ConvertValue(LowerExpr(args[i]), p->type) : ZeroValue(p->type));
    } else {
      values.push_back(p->init ? LowerInitializer(p->init, p->type) : ZeroValue(p->type));
    }
  }
  // New keys per call keep the results of nested calls apart, even of the same function.
  Frame frame{f, NewKey(), NewKey()};
  flag_keys_.push_back(frame.returned_key);
  Bind(frame.result_key, ZeroValue(f->return_type));
  Bind(frame.returned_key, LeafValue(types_.Scalar(BaseType::kBool), LiteralScalar(0)));
  // Binding waits until the last argument is lowered: in f(1, f(2, 3)) the inner call binds the
  // same parameter ids, and would overwrite an outer parameter bound earlier.
  for (std::size_t i = 0; i < f->params.size(); ++i) Bind(f->params[i]->id, values[i]);
  frames_.push_back(frame);
  Invalidate();
  for (const Stmt* s : f->body->body) LowerStatement(s);
  frames_.pop_back();
  flag_keys_.pop_back();
  Invalidate();
  // Read before the key is erased; a function that sets no result returns the zeros bound above.
  Value result = env_[frame.result_key].value;
  result.type = f->return_type;
  env_.erase(frame.result_key);
  env_.erase(frame.returned_key);
  for (std::size_t i = 0; i < f->params.size() && i < args.size(); ++i) {
    if (!(f->params[i]->flags & kOut)) continue;
    // Copied back from left to right, so when one variable is passed for two out parameters the
    // later one wins.
    const Value out = ConvertValue(env_[f->params[i]->id].value, args[i]->type);
    if (targets[i].key != 0) StoreLValue(targets[i], out);
    else StoreTarget(args[i], out);
  }
  return result;
}

// Assigns to targets that are not a single path. Constructors and casts are taken apart until a
// plain variable path remains, which goes to ResolveLValue.
void Lowerer::StoreTarget(const Expr* target, const Value& v) {
  if (target->kind == ExprKind::kConstruct || target->kind == ExprKind::kCast) {
    std::vector<Operand> scalars;
    std::vector<BaseType> bases;
    Flatten(ConvertValue(v, target->type), scalars, bases);
    if (target->kind == ExprKind::kConstruct) {
      // Each part takes its share of the components, in order.
      std::size_t pos = 0;
      // `pos` runs on from part to part: in float4(a.xy, b.xy) = v, a.xy gets components 0 and 1
      // and b.xy gets 2 and 3.
      for (const Expr* arg : target->args) StoreTarget(arg, Unflatten(arg->type, scalars, bases, pos));
      return;
    }
    // A cast writes the first components of what it casts.
    std::vector<Operand> all;
    std::vector<BaseType> all_bases;
    Flatten(LowerExpr(target->a), all, all_bases);
    // For (float3)v = x with a float4 v, the first three of v's components are replaced and the
    // fourth is written back as it was.
    for (std::size_t i = 0; i < scalars.size() && i < all.size(); ++i) {
      all[i] = scalars[i];
      all_bases[i] = bases[i];
    }
    std::size_t pos = 0;
    StoreTarget(target->a, Unflatten(target->a->type, all, all_bases, pos));
    return;
  }
  LValue lvalue;
  if (ResolveLValue(target, lvalue)) StoreLValue(lvalue, ConvertValue(v, target->type));
}

// An intrinsic has no FunctionDecl to inline, so it is told apart first; a call bound to neither
// yields zeros.
Value Lowerer::LowerCall(const Expr* e) {
  if (e->intrinsic >= 0) return LowerIntrinsic(e);
  if (!e->function) return ZeroValue(e->type ? e->type : types_.Scalar(BaseType::kFloat));
  return CallFunction(e->function, e->args, e->location);
}

Value Lowerer::LowerExpr(const Expr* e) {
  // Out of budget, the expression is not visited and a zero takes its place.
  if (!Spend(0, 1)) return ZeroValue(e->type && IsNumeric(e->type) ? e->type : types_.Scalar(BaseType::kFloat));
  // Instructions and errors take their place from `location_`. It is put back at the end, so what
  // the enclosing expression emits after its operands carries its own location again.
  const SourceLocation saved = location_;
  location_ = e->location;
  Value result;
  const Type* type = e->type;
  switch (e->kind) {
    case ExprKind::kIntLiteral:
      // Kept as a double until wrapped, because a float would round integers above 16777216.
      result = LeafValue(type, WrapInteger(LiteralInteger(static_cast<double>(e->int_value)), type ? type->base : BaseType::kInt));
      break;
    case ExprKind::kFloatLiteral: result = LeafValue(type, LiteralScalar(static_cast<float>(e->float_value))); break;
    case ExprKind::kBoolLiteral: result = LeafValue(type, LiteralScalar(e->int_value ? 1.0f : 0.0f)); break;
    case ExprKind::kName:
      if (!e->var) break;
      // The binding wins over the declaration; a local read before it was given one is zero.
      result = env_.count(e->var->id) ? ReadVariable(e->var->id) : e->var->global ? GlobalValue(e->var, e->location) : ZeroValue(e->var->type);
      break;
    case ExprKind::kUnary: {
      if (e->op == Op::kPreInc || e->op == Op::kPreDec || e->op == Op::kPostInc || e->op == Op::kPostDec) {
        LValue target;
        if (!ResolveLValue(e->a, target)) break;
        const Value old = ReadPath(env_[target.key].value, target.path, 0, env_[target.key].value.type);
        const float step = (e->op == Op::kPreInc || e->op == Op::kPostInc) ? 1.0f : -1.0f;
        Value one = ZeroValue(type);
        // The step takes the operand's shape, so ++ on a vector or matrix changes each component.
        one = MapLeaves(one, one, [&](const Operand&, const Operand&, int width) { return Literal(step, step, step, step, width); });
        Value updated = Arith(Op::kAdd, old, one, type);
        updated.type = type;
        StoreLValue(target, updated);
        // The postfix forms yield the value read before the store.
        result = (e->op == Op::kPostInc || e->op == Op::kPostDec) ? old : updated;
        break;
      }
      const Value a = LowerExpr(e->a);
      const bool integer = IsNumeric(type) && IsIntegral(type->base);
      if (e->op == Op::kNeg) {
        // An integer constant wraps round: -1u is 4294967295.
        result = MapLeaves(a, a, [&](const Operand& x, const Operand&, int) {
          return integer && IsLiteral(x) ? WrapInteger(Negated(x), type->base) : Negated(x);
        });
      } else if (e->op == Op::kNot) {
        // ToBool first, since the operand can be a number: !2.5 must give 0, not 1 - 2.5.
        result = MapLeaves(a, a, [&](const Operand& x, const Operand&, int) { return Not(ToBool(x)); });
      } else if (e->op == Op::kBitNot) {
        result = MapLeaves(a, a, [&](const Operand& x, const Operand&, int width) {
          if (!IsLiteral(x)) {
            Error(location_, "bitwise operators need constant operands: Direct3D 9 shaders have no integer arithmetic");
            return Literal(0, 0, 0, 0, width);
          }
          Operand r = Literal(0, 0, 0, 0, width);
          // Complements the 64-bit integer and lets WrapInteger cut it down: ~5 is -6 as int and
          // 4294967290 as uint.
          for (int c = 0; c < 4; ++c) r.literal[c] = static_cast<double>(~static_cast<std::int64_t>(LiteralValue(x, c)));
          return WrapInteger(r, type->base);
        });
      } else {
        result = a;
      }
      if (IsNumeric(type) && a.type && IsIntegral(type->base) && a.type->base == BaseType::kBool) result.type = type;
      break;
    }
    case ExprKind::kBinary: result = LowerBinary(e); break;
    case ExprKind::kAssign: {
      LValue target;
      // These targets have no single path to a variable, so StoreTarget shares the value out among
      // their parts.
      if (e->a->kind == ExprKind::kConstruct || e->a->kind == ExprKind::kCast) {
        Value v = LowerExpr(e->b);
        if (e->op != Op::kNone) v = Arith(e->op, LowerExpr(e->a), v, e->a->type);
        v.type = e->a->type;
        StoreTarget(e->a, v);
        result = v;
        break;
      }
      if (!ResolveLValue(e->a, target)) break;
      Value v = LowerExpr(e->b);
      if (e->op != Op::kNone) {
        // Read after the right side has been lowered, so its assignments count: with x = 1, x +=
        // (x = 2) gives 4.
        const Value old = ReadPath(env_[target.key].value, target.path, 0, env_[target.key].value.type);
        v = Arith(e->op, old, v, e->a->type);
      }
      v.type = e->a->type;
      StoreLValue(target, v);
      result = v;
      break;
    }
    case ExprKind::kConditional: {
      // Condition and both branches are lowered in turn, so assignments in either branch take
      // effect whichever one is chosen.
      const Value c = LowerExpr(e->a);
      const Value a = LowerExpr(e->b);
      const Value b = LowerExpr(e->c);
      if (IsScalar(e->a->type)) {
        result = SelectValue(c.parts[0], a, b);
      } else {
        // Per component: the condition's rows go with the branches' rows.
        const Value rows = IsMatrix(c.type) ? MatrixRows(c) : c;
        std::size_t row = 0;
        result = MapLeaves(a, b, [&](const Operand& x, const Operand& y, int width) {
          // Advances once per row visited by MapLeaves; the limit reuses the last condition row
          // when the branches have more rows than the condition.
          const Operand& pick = rows.parts[std::min(row++, rows.parts.size() - 1)];
          return Emit(IrOp::kCmp, width, Negated(pick), y, x);
        });
      }
      break;
    }
    case ExprKind::kCall: result = LowerCall(e); break;
    case ExprKind::kConstruct: {
      std::vector<Operand> scalars;
      std::vector<BaseType> bases;
      for (const Expr* arg : e->args) Flatten(LowerExpr(arg), scalars, bases);
      // A lone scalar fills the whole target, so float3(x) is (x, x, x).
      if (scalars.size() == 1) {
        scalars.assign(ComponentCount(e->target), scalars[0]);
        bases.assign(scalars.size(), bases[0]);
      }
      std::size_t pos = 0;
      result = Unflatten(e->target, scalars, bases, pos);
      break;
    }
    case ExprKind::kCast: result = ConvertValue(LowerExpr(e->a), e->target); break;
    case ExprKind::kMember: {
      const Value base = LowerExpr(e->a);
      if (e->field >= 0) {
        result = base.members[e->field];
      } else {
        Access a;
        a.kind = Access::kSwizzle;
        a.count = e->swizzle_count;
        for (int i = 0; i < 4; ++i) a.components[i] = e->swizzle[i];
        // Shares the swizzle rules of assignment targets by making a path of one step.
        result = ReadPath(base, {a}, 0, e->a->type);
      }
      break;
    }
    case ExprKind::kIndex: {
      // Must be caught before the array itself is lowered, because GlobalValue reports a sampler
      // array used as a value as an error.
      const VarDecl* array = e->a->kind == ExprKind::kName ? e->a->var : nullptr;
      if (array && array->global && array->type->type_class == TypeClass::kArray && IsSampler(array->type->element)) {
        // An element of a sampler array: a sampler of its own, at an index known when compiling.
        const Operand index = LowerScalar(e->b);
        // A run-time index becomes -1 and so fails the range test below, which then reports both
        // mistakes from one place.
        const float at = IsLiteral(index) ? LiteralComponent(index, 0) : -1.0f;
        if (!(at >= 0 && at < static_cast<float>(array->type->length))) {
          Error(e->b->location, IsLiteral(index) ? "index " + std::to_string(static_cast<long long>(at)) + " is outside the sampler array '" +
                                                       array->name + "' of " + std::to_string(array->type->length)
                                                 : "a sampler array's index must be known when compiling");
          result = ZeroValue(type);
        } else {
          result = SamplerValue(array, static_cast<int>(at));
        }
        break;
      }
      // The index first: what it assigns is seen by the read.
      const Operand index = LowerScalar(e->b);
      result = IndexValue(LowerExpr(e->a), index, e->a->type);
      break;
    }
    case ExprKind::kComma:
      // Lowered for its assignments; its value is dropped.
      LowerExpr(e->a);
      result = LowerExpr(e->b);
      break;
    default:
      Error(e->location, "this expression cannot be part of a shader");
      break;
  }
  if (!result.type) result.type = type;
  // Operators pass on the type of their first operand, so a numeric result takes the type the tree
  // gives it: a comparison of floats becomes a bool here.
  if (result.type != type && type && IsNumeric(type)) result.type = type;
  location_ = saved;
  return result;
}

}  // namespace hlsl
