// Semantic analysis of expressions: types, conversions, swizzles, calls
// and overload resolution.
#include <algorithm>

#include "hlsl/constant_fold.h"
#include "hlsl/sema.h"
#include "hlsl/sema_internal.h"

namespace hlsl {

namespace {

// Check calls this once both operands share a common type: the result keeps that type's shape but
// takes the base bool, so comparing two float3 operands gives a bool3.
bool IsComparison(Op op) {
  return op == Op::kLess || op == Op::kGreater || op == Op::kLessEqual || op == Op::kGreaterEqual ||
         op == Op::kEqual || op == Op::kNotEqual;
}
// Check applies this to the op of compound assignments as well as to that of binary nodes. The
// logical && and || are not included, so they accept operands of any numeric base.
bool IsBitwise(Op op) {
  return op == Op::kShl || op == Op::kShr || op == Op::kBitAnd || op == Op::kBitOr || op == Op::kBitXor;
}

// Reads a swizzle of a vector or scalar (xyzw or rgba) or of a matrix
// (_m00 or _11 forms). False when `text` is none.
bool ParseSwizzle(const std::string& text, const Type* type, Expr* e) {
  // The swizzle slots are written while the text is read, but swizzle_count is stored only at the
  // end. After a failure the slots may hold leftovers and the count is unchanged.
  int count = 0;
  if (IsMatrix(type)) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] != '_' || count == 4) return false;
      int r, c;
      // The _m form counts from 0 and the short form from 1, so _m12 and _23 both give row 1,
      // column 2 and are stored as 1 * 4 + 2 = 6. The stride is 4 whatever the matrix's width.
      if (text.compare(i, 2, "_m") == 0 && i + 4 <= text.size()) {
        r = text[i + 2] - '0';
        c = text[i + 3] - '0';
        i += 4;
      } else if (i + 3 <= text.size()) {
        // A cut-off _m0 lands here too: 'm' - '1' is 60, which the range test below rejects along
        // with other characters that are no digits.
        r = text[i + 1] - '1';
        c = text[i + 2] - '1';
        i += 3;
      } else {
        return false;
      }
      if (r < 0 || c < 0 || r >= type->rows || c >= type->cols) return false;
      e->swizzle[count++] = r * 4 + c;
    }
  } else {
    if (text.size() > 4 || text.empty()) return false;
    // A single letter of rgba selects that set for the whole text, so the sets cannot be mixed: in
    // xg the x is looked up in "rgba", is not found, and the swizzle fails.
    const bool rgba = text.find_first_of("rgba") != std::string::npos;
    const char* letters = rgba ? "rgba" : "xyzw";
    for (char ch : text) {
      const char* at = std::char_traits<char>::find(letters, 4, ch);
      if (!at || at - letters >= type->cols) return false;
      e->swizzle[count++] = static_cast<int>(at - letters);
    }
  }
  e->swizzle_count = count;
  return count > 0;
}

}  // namespace

namespace {

// A float1x3 or float3x1 holds its numbers in one line as a float3 does, which is what lets
// ConvertCost turn one into the other.
bool IsVectorLike(const Type* t) { return IsVector(t) || (IsMatrix(t) && (t->rows == 1 || t->cols == 1)); }

}  // namespace

// Rates an implicit conversion, cheaper being better. BestOverload adds up the costs, while
// Convert needs only the verdict and `truncates`. When the result is false, `cost` has no meaning.
bool Sema::ConvertCost(const Type* from, const Type* to, int& cost, bool& truncates) const {
  cost = 0;
  truncates = false;
  if (from == to) return true;
  // An error type converts both ways for free, so an expression already reported does not set off
  // further messages.
  if (IsError(from) || IsError(to)) return true;
  if (IsNumeric(from) && IsNumeric(to)) {
    // The shape's change weighs more than the base's: among bases, an
    // integer widening (bool to int, int and uint) before an integer to
    // float, before a narrowing to an integer or a bool.
    int base_cost = 0;
    if (from->base != to->base) {
      if (IsIntegral(from->base) && IsIntegral(to->base) && to->base != BaseType::kBool) base_cost = 1;
      else if (to->base == BaseType::kFloat) base_cost = 2;
      else base_cost = 3;
    }
    const int n = ComponentCount(from), m = ComponentCount(to);
    int shape_cost;
    if (from->type_class == to->type_class && from->rows == to->rows && from->cols == to->cols) {
      shape_cost = 0;
    } else if (n == 1) {
      shape_cost = 2;  // one component fills any shape
    } else if (m == 1 || (IsVector(from) && IsVector(to) && m < n) ||
               (IsMatrix(from) && IsMatrix(to) && to->rows <= from->rows && to->cols <= from->cols)) {
      // A matrix may shrink only if neither dimension grows: float4x4 to float3x3 passes, but
      // float4x2 to float2x3 does not, although 6 numbers are fewer than 8.
      shape_cost = 3;
      truncates = true;
    } else if (IsMatrix(from) != IsMatrix(to) && IsVectorLike(from) && IsVectorLike(to) && m <= n) {
      shape_cost = 4;  // a vector as a matrix of one row or column, or back
      truncates = m < n;
    } else {
      return false;
    }
    // The base adds at most 3, so the factor 4 keeps a dearer shape change above it: int to float
    // costs 2, int to float4 costs 2 * 4 + 2 = 10, and float4 to float3 costs 3 * 4 = 12.
    cost = shape_cost * 4 + base_cost;
    return true;
  }
  if (from->type_class == TypeClass::kObject && to->type_class == TypeClass::kObject && from->base == to->base) {
    // An object of unspecified dimension matches one of any dimension at cost 1, so an overload
    // that names the exact dimension wins.
    cost = from->dim == to->dim ? 0 : 1;
    return from->dim == to->dim || from->dim == ObjectDim::kAny || to->dim == ObjectDim::kAny;
  }
  return false;
}

bool Sema::CastAllowed(const Type* from, const Type* to) const {
  int cost;
  bool truncates;
  if (ConvertCost(from, to, cost, truncates)) return true;
  if (IsNumeric(from) && IsNumeric(to)) {
    // This admits float2x2 to float4 and back, which ConvertCost refuses because a 2x2 matrix is
    // no single row or column. Growing, as from float3 to float4, stays refused.
    const int n = ComponentCount(from), m = ComponentCount(to);
    // Vectors and matrices of as many components, either way.
    return IsMatrix(from) != IsMatrix(to) && (m == n || (IsVectorLike(from) && IsVectorLike(to) && m <= n));
  }
  // Structs and arrays: numbers only, one value fills them, else the
  // target takes the first of the source's numbers.
  const int n = FlatComponentCount(from), m = FlatComponentCount(to);
  return n > 0 && m > 0 && (n == 1 || m <= n);
}

// `slot` must be the parent's own pointer to the expression, because the cast takes the
// expression's place in the tree and keeps it as its operand. The expression must have been
// through Check, since its type is read here. On failure the tree is left as it was.
bool Sema::Convert(Expr** slot, const Type* to, const char* what) {
  Expr* e = *slot;
  const Type* from = e->type;
  if (IsError(from) || IsError(to) || from == to) return true;
  int cost;
  bool truncates;
  if (!ConvertCost(from, to, cost, truncates)) {
    Error(e->location, std::string(what) + ": cannot convert " + TypeName(from) + " to " + TypeName(to));
    return false;
  }
  if (truncates) Warning(e->location, "implicit truncation of " + TypeName(from) + " to " + TypeName(to));
  Expr* cast = program_.NewExpr(ExprKind::kCast, e->location);
  // This mark lets Check accept the node without visiting the operand again, and lets CheckLvalue
  // look through it to the variable beneath.
  cast->implicit = true;
  cast->target = to;
  cast->a = e;
  cast->type = to;
  *slot = cast;
  return true;
}

// Relies on the is_lvalue flag that Check has set. The walk down to the root only picks the
// message: for a local v, v.xx = a ends in the general one, since v itself is neither uniform nor
// const.
void Sema::CheckLvalue(Expr* e, const char* what) {
  if (IsError(e->type) || e->is_lvalue) return;
  const Expr* root = e;
  while (root->kind == ExprKind::kMember || root->kind == ExprKind::kIndex || (root->kind == ExprKind::kCast && root->implicit)) root = root->a;
  if (root->kind == ExprKind::kName && root->var && root->var->global && !(root->var->flags & kStatic))
    Error(e->location, std::string(what) + ": '" + root->var->name + "' is a uniform parameter and cannot be changed");
  else if (root->kind == ExprKind::kName && root->var && (root->var->flags & kConst))
    Error(e->location, std::string(what) + ": '" + root->var->name + "' is const");
  else
    Error(e->location, std::string(what) + ": the target cannot be assigned");
}

// A plain expression is checked and converted as a whole. The items of a brace list are only
// checked and counted, with no casts inserted: {1, float2(2, 3), {4}} counts 1 + 2 + 1 = 4 and
// fits a float4.
bool Sema::CheckInitializer(Expr** slot, const Type* target) {
  Expr* e = *slot;
  if (e->kind != ExprKind::kInitList) {
    Check(e);
    return Convert(slot, target, "initializer");
  }
  // A brace list: its numbers, flattened, fill the target in order.
  int count = 0;
  bool ok = true;
  // Items are pushed in reverse so that they are popped, and their errors reported, in source
  // order. A nested list is unpacked in its place and never reaches Check, which would reject it.
  std::vector<Expr*> stack(e->args.rbegin(), e->args.rend());
  while (!stack.empty()) {
    Expr* item = stack.back();
    stack.pop_back();
    if (item->kind == ExprKind::kInitList) {
      stack.insert(stack.end(), item->args.rbegin(), item->args.rend());
      continue;
    }
    const Type* t = Check(item);
    if (IsError(t)) {
      ok = false;
      continue;
    }
    const int n = FlatComponentCount(t);
    if (n < 0) {
      Error(item->location, "an initializer list holds numbers only");
      ok = false;
      continue;
    }
    count += n;
  }
  const int want = FlatComponentCount(target);
  // After a bad item the count is incomplete, so the totals are compared only while `ok` holds.
  if (ok && want >= 0 && count != want) {
    Error(e->location, "the initializer has " + std::to_string(count) + " values, " + TypeName(target) + " needs " + std::to_string(want));
    ok = false;
  } else if (want < 0) {
    Error(e->location, TypeName(target) + " cannot take an initializer list");
    ok = false;
  }
  // With its type set, the list is returned at once by a later Check instead of being reported as
  // misplaced.
  e->type = ok ? target : types_.Error();
  return ok;
}

FunctionDecl* Sema::BestOverload(const std::vector<FunctionDecl*>& candidates, const std::vector<const Type*>& arg_types,
                                 bool& ambiguous) const {
  FunctionDecl* best = nullptr;
  int best_cost = 1 << 30;
  ambiguous = false;
  for (FunctionDecl* f : candidates) {
    if (arg_types.size() > f->params.size()) continue;
    bool fits = true;
    int total = 0;
    for (std::size_t i = 0; i < f->params.size() && fits; ++i) {
      // A parameter left without an argument must have a default value, and adds nothing to the
      // cost.
      if (i >= arg_types.size()) {
        fits = f->params[i]->init != nullptr;
        continue;
      }
      // An out value goes back converted to the argument's type.
      int cost = 0, back = 0;
      bool truncates;
      const VarDecl* p = f->params[i];
      // A parameter marked neither in nor out counts as in. One marked both must convert in both
      // directions and pays for each.
      const bool in = !(p->flags & kOut) || (p->flags & kIn);
      if ((in && !ConvertCost(arg_types[i], p->type, cost, truncates)) ||
          ((p->flags & kOut) && !ConvertCost(p->type, arg_types[i], back, truncates)))
        fits = false;
      else
        total += cost + back;
    }
    if (!fits) continue;
    // A tie keeps the earlier function, and a strictly cheaper one later clears the ambiguity. A
    // float4 passed to f(float2) and f(float3) costs 12 either way and is ambiguous; a bool passed
    // to f(int) and f(float) costs 1 against 2, so the int form wins.
    if (total < best_cost) {
      best = f;
      best_cost = total;
      ambiguous = false;
    } else if (total == best_cost) {
      ambiguous = true;
    }
  }
  return best;
}

const Type* Sema::CheckIntrinsicCall(Expr* e, Intrinsic intrinsic, const std::vector<const Type*>& arg_types) {
  IntrinsicSignature sig = ResolveIntrinsic(intrinsic, arg_types, types_);
  if (!sig.error.empty()) {
    Error(e->location, sig.error);
    return types_.Error();
  }
  e->intrinsic = static_cast<int>(intrinsic);
  for (std::size_t i = 0; i < e->args.size(); ++i) {
    // An out argument gets no cast node. It must be assignable, and the parameter's type must
    // convert to the argument's, the direction in which the value travels back.
    if (i < sig.out_params.size() && sig.out_params[i]) {
      CheckLvalue(e->args[i], "out argument");
      int cost;
      bool truncates;
      if (!ConvertCost(sig.params[i], e->args[i]->type, cost, truncates))
        Error(e->args[i]->location, "the out argument must take " + TypeName(sig.params[i]) + ", not be " + TypeName(e->args[i]->type));
    } else {
      Convert(&e->args[i], sig.params[i], "argument");
    }
  }
  return sig.result;
}

// `result` starts as the error type, so a case that reports a problem and breaks hands that type
// up, and the enclosing expressions stay quiet. Cases must leave with break, not return, or the
// depth count below the switch is not restored.
const Type* Sema::Check(Expr* e) {
  if (!e) return types_.Error();
  if (e->type && e->kind != ExprKind::kName && e->kind != ExprKind::kCast) return e->type;  // placeholders and shared nodes
  if (++expr_depth_ > 400) {
    --expr_depth_;
    Error(e->location, "expression nested too deeply");
    return e->type = types_.Error();
  }
  const Type* result = types_.Error();
  switch (e->kind) {
    case ExprKind::kIntLiteral:
      result = types_.Scalar(e->unsigned_literal ? BaseType::kUint : BaseType::kInt);
      break;
    case ExprKind::kFloatLiteral: result = types_.Scalar(BaseType::kFloat); break;
    case ExprKind::kBoolLiteral: result = types_.Scalar(BaseType::kBool); break;
    case ExprKind::kStringLiteral: result = types_.Object(BaseType::kString, ObjectDim::kAny); break;
    case ExprKind::kNull:
      Error(e->location, "NULL is a value of pass states only");
      break;
    case ExprKind::kName: {
      VarDecl* v = Lookup(e->text);
      if (!v) {
        Error(e->location, "unknown name '" + e->text + "'");
        break;
      }
      e->var = v;
      result = v->type;
      // Const variables cannot be assigned, nor can globals that are not static, since those are
      // uniform parameters.
      e->is_lvalue = !(v->flags & kConst) && !(v->global && !(v->flags & kStatic));
      break;
    }
    case ExprKind::kUnary: {
      const Type* t = Check(e->a);
      if (IsError(t)) break;
      if (!IsNumeric(t)) {
        Error(e->location, "the operator needs a number, vector or matrix, not " + TypeName(t));
        break;
      }
      switch (e->op) {
        case Op::kNot: result = types_.WithBase(t, BaseType::kBool); break;
        case Op::kBitNot:
          if (!IsIntegral(t->base)) Error(e->location, "'~' needs an integer");
          result = types_.WithBase(t, BaseType::kInt);
          break;
        case Op::kPreInc: case Op::kPreDec: case Op::kPostInc: case Op::kPostDec:
          CheckLvalue(e->a, "increment");
          result = t;
          break;
        default: result = t->base == BaseType::kBool ? types_.WithBase(t, BaseType::kInt) : t; break;
      }
      break;
    }
    case ExprKind::kBinary: {
      const Type* a = Check(e->a);
      const Type* b = Check(e->b);
      if (IsError(a) || IsError(b)) break;
      if (!IsNumeric(a) || !IsNumeric(b)) {
        Error(e->location, "the operator needs numbers, vectors or matrices, not " + TypeName(a) + " and " + TypeName(b));
        break;
      }
      bool truncated;
      const Type* common = CommonType(a, b, types_, truncated);
      if (!common) {
        Error(e->location, "the operands " + TypeName(a) + " and " + TypeName(b) + " do not combine");
        break;
      }
      if (truncated) Warning(e->location, "implicit truncation of vector type");
      if (IsBitwise(e->op)) {
        if (!IsIntegral(a->base) || !IsIntegral(b->base)) {
          Error(e->location, "bitwise operators need integers");
          break;
        }
        // Bool operands are computed as int here and in arithmetic and comparisons, so true + true
        // has type int. Only the logical operators convert their operands to bool.
        common = types_.WithBase(common, common->base == BaseType::kBool ? BaseType::kInt : common->base);
      } else if (e->op == Op::kLogicalAnd || e->op == Op::kLogicalOr) {
        common = types_.WithBase(common, BaseType::kBool);
      } else if (common->base == BaseType::kBool) {
        common = types_.WithBase(common, BaseType::kInt);
      }
      Convert(&e->a, common, "operand");
      Convert(&e->b, common, "operand");
      result = IsComparison(e->op) ? types_.WithBase(common, BaseType::kBool) : common;
      break;
    }
    case ExprKind::kAssign: {
      const Type* a = Check(e->a);
      const Type* b = Check(e->b);
      if (IsError(a) || IsError(b)) break;
      CheckLvalue(e->a, "assignment");
      if (e->op != Op::kNone && (!IsNumeric(a) || !IsNumeric(b))) {
        Error(e->location, "the operator needs numbers, vectors or matrices");
        break;
      }
      if (IsBitwise(e->op) && (!IsIntegral(a->base) || !IsIntegral(b->base))) {
        Error(e->location, "bitwise operators need integers");
        break;
      }
      Convert(&e->b, a, "assignment");
      result = a;
      break;
    }
    case ExprKind::kConditional: {
      const Type* c = Check(e->a);
      const Type* a = Check(e->b);
      const Type* b = Check(e->c);
      if (IsError(c) || IsError(a) || IsError(b)) break;
      if (!IsNumeric(c)) {
        Error(e->a->location, "the condition must be a number or vector");
        break;
      }
      if (IsNumeric(a) && IsNumeric(b)) {
        bool truncated;
        result = CommonType(a, b, types_, truncated);
        // A vector condition chooses per component: the result takes its shape too.
        if (result && !IsScalar(c)) result = CommonType(types_.WithBase(c, result->base), result, types_, truncated);
        if (!result) {
          Error(e->location, "the branches " + TypeName(a) + " and " + TypeName(b) + " do not combine");
          result = types_.Error();
          break;
        }
        Convert(&e->b, result, "branch");
        Convert(&e->c, result, "branch");
        Convert(&e->a, IsScalar(c) ? types_.Scalar(BaseType::kBool) : types_.WithBase(result, BaseType::kBool), "condition");
      } else if (a == b) {
        // Structs, arrays and objects can be chosen only between branches of the same type, and
        // only by a single bool, so a vector condition is truncated with a warning.
        result = a;
        Convert(&e->a, types_.Scalar(BaseType::kBool), "condition");
      } else {
        Error(e->location, "the branches " + TypeName(a) + " and " + TypeName(b) + " do not combine");
      }
      break;
    }
    case ExprKind::kCall: {
      std::vector<const Type*> arg_types;
      bool bad = false;
      for (Expr* arg : e->args) {
        arg_types.push_back(Check(arg));
        bad = bad || IsError(arg_types.back());
      }
      if (bad) break;
      std::vector<FunctionDecl*> candidates = FindFunctions(program_, e->text);
      // Functions not yet declared at this point are dropped first, so a call to one that only
      // comes later is reported as unknown.
      candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [&](const FunctionDecl* f) { return !Visible(f); }),
                       candidates.end());
      bool ambiguous = false;
      FunctionDecl* best = BestOverload(candidates, arg_types, ambiguous);
      // A user function of an intrinsic's name is one more form of it.
      const int intrinsic = FindIntrinsic(e->text);
      // The intrinsic is tried only when no user function fits, so a user function that fits, even
      // through conversions, takes precedence.
      if (!best && intrinsic >= 0) {
        result = CheckIntrinsicCall(e, static_cast<Intrinsic>(intrinsic), arg_types);
        break;
      }
      if (candidates.empty()) {
        Error(e->location, "unknown function '" + e->text + "'");
        break;
      }
      if (!best) {
        std::string types;
        for (const Type* t : arg_types) types += (types.empty() ? "" : ", ") + TypeName(t);
        Error(e->location, "no form of '" + e->text + "' takes (" + types + ")");
        break;
      }
      if (ambiguous) Error(e->location, "the call of '" + e->text + "' is ambiguous");
      // The call is bound to the declaration that has the body, while the arguments below are
      // matched to the parameters of the form that was chosen.
      e->function = best->body ? best : (best->definition ? best->definition : best);
      if (!e->function->body) Error(e->location, "'" + e->text + "' is declared but never defined");
      for (std::size_t i = 0; i < e->args.size(); ++i) {
        if (best->params[i]->flags & kOut) CheckLvalue(e->args[i], "out argument");
        else Convert(&e->args[i], best->params[i]->type, "argument");
      }
      result = best->return_type;
      break;
    }
    case ExprKind::kConstruct: {
      const Type* target = e->target;
      if (!IsNumeric(target)) {
        Error(e->location, "only numbers, vectors and matrices have constructors");
        break;
      }
      int count = 0;
      bool bad = false;
      for (Expr* arg : e->args) {
        const Type* t = Check(arg);
        if (IsError(t)) {
          bad = true;
        } else if (!IsNumeric(t)) {
          Error(arg->location, "a constructor takes numbers, vectors and matrices, not " + TypeName(t));
          bad = true;
        } else {
          count += ComponentCount(t);
        }
      }
      if (bad) break;
      const int want = ComponentCount(target);
      // A lone one-component argument fills the whole target, as in float4(0). Otherwise the count
      // must match exactly, so float3(v) with a float4 v is an error.
      if (count != want && !(count == 1 && e->args.size() == 1)) {
        Error(e->location, TypeName(target) + " needs " + std::to_string(want) + " values, " + std::to_string(count) + " given");
        break;
      }
      // float4(a, b) = v: a constructor of assignable parts is a target too.
      e->is_lvalue = count == want;
      for (const Expr* arg : e->args) e->is_lvalue = e->is_lvalue && arg->is_lvalue;
      result = target;
      break;
    }
    case ExprKind::kCast: {
      if (e->implicit) {
        result = e->target;
        break;
      }
      const Type* from = Check(e->a);
      const Type* to = e->target;
      if (IsError(from)) break;
      if (!CastAllowed(from, to)) {
        Error(e->location, "cannot cast " + TypeName(from) + " to " + TypeName(to));
        break;
      }
      // (float3)v = x writes v's first components.
      e->is_lvalue = e->a->is_lvalue && FlatComponentCount(to) > 0 && FlatComponentCount(to) <= FlatComponentCount(from);
      result = to;
      break;
    }
    case ExprKind::kMember: {
      const Type* t = Check(e->a);
      if (IsError(t)) break;
      if (t->type_class == TypeClass::kStruct) {
        for (std::size_t i = 0; i < t->info->fields.size(); ++i)
          if (t->info->fields[i].name == e->text) {
            e->field = static_cast<int>(i);
            result = t->info->fields[i].type;
          }
        if (e->field < 0) Error(e->location, TypeName(t) + " has no member '" + e->text + "'");
        e->is_lvalue = e->a->is_lvalue;
        break;
      }
      if (!IsNumeric(t) || !ParseSwizzle(e->text, t, e)) {
        Error(e->location, "'" + e->text + "' is no member or swizzle of " + TypeName(t));
        break;
      }
      bool repeats = false;
      // A swizzle that names a component twice, such as v.xx, can be read but not assigned, as one
      // component would receive two values.
      for (int i = 0; i < e->swizzle_count; ++i)
        for (int j = 0; j < i; ++j) repeats = repeats || e->swizzle[i] == e->swizzle[j];
      e->is_lvalue = e->a->is_lvalue && !repeats;
      result = types_.Numeric(t->base, 1, e->swizzle_count, false);
      break;
    }
    case ExprKind::kIndex: {
      const Type* t = Check(e->a);
      const Type* i = Check(e->b);
      if (IsError(t) || IsError(i)) break;
      if (!IsScalar(i)) {
        Error(e->b->location, "an index must be a scalar");
        break;
      }
      Convert(&e->b, types_.Scalar(BaseType::kInt), "index");
      if (t->type_class == TypeClass::kArray) result = t->element;
      else if (IsMatrix(t)) result = types_.Numeric(t->base, 1, t->cols, false);
      else if (IsVector(t)) result = types_.Scalar(t->base);
      else {
        Error(e->location, TypeName(t) + " cannot be indexed");
        break;
      }
      // A constant index must be within the size (a const variable's too).
      ConstantValue index;
      std::string problem;
      // Only const variables with an initializer are offered for folding. If the index cannot be
      // folded, nothing is reported and the range goes unchecked here.
      const auto resolve = [this](const std::string& name) -> const VarDecl* {
        const VarDecl* v = Lookup(name);
        return v && (v->flags & kConst) && v->init ? v : nullptr;
      };
      // The limit belongs to the dimension the index removes: a float3x4 is indexed by row, so 0
      // to 2 are valid and each gives a float4.
      const int limit = t->type_class == TypeClass::kArray ? t->length : IsMatrix(t) ? t->rows : t->cols;
      if (FoldConstant(e->b, resolve, index, problem)) {
        const std::int64_t at = index.base == BaseType::kFloat ? static_cast<std::int64_t>(index.f) : index.i;
        if (at < 0 || at >= limit) Error(e->b->location, "index " + std::to_string(at) + " is out of range");
      }
      e->is_lvalue = e->a->is_lvalue;
      break;
    }
    case ExprKind::kInitList:
      Error(e->location, "a brace list is only allowed as an initializer");
      break;
    case ExprKind::kComma:
      // The left side is checked for its errors and annotations alone; its type is dropped.
      Check(e->a);
      result = Check(e->b);
      break;
    case ExprKind::kCompile:
      Error(e->location, "'compile' is only allowed in a pass or a shader variable");
      break;
    case ExprKind::kSamplerState:
      Error(e->location, "sampler_state is only allowed as a sampler's initializer");
      break;
  }
  --expr_depth_;
  e->type = result;
  return result;
}

}  // namespace hlsl
