/*
 * Evaluates an expression tree bottom-up into a single scalar value. FoldConstant clears the error
 * text and starts a Folder at depth 0; Folder folds the operands first, then hands their values to
 * FoldUnaryOp or FoldBinaryOp, and to ConvertConstant for casts and named constants. New values
 * are built through Int and Float, which cut them to 32-bit form, so later steps can rely on the
 * stored range. The error string is shared by the whole walk: once it is set, no further node is
 * folded.
 */
#include "hlsl/constant_fold.h"

#include <cmath>
#include <map>

namespace hlsl {

namespace {

// Bounds the recursion. It also ends a constant whose initializer refers back to itself, since
// such a name is not in memo_ yet; the fold then fails with an empty error.
constexpr int kMaxDepth = 256;

// Gives the 64-bit field one form for each 32-bit value: int sign-extended, uint zero-extended,
// bool 0 or 1. So 4294967295 becomes -1 as int and stays 4294967295 as uint.
std::int64_t Wrap(std::int64_t v, BaseType base) {
  if (base == BaseType::kUint) return static_cast<std::int64_t>(static_cast<std::uint32_t>(v));
  if (base == BaseType::kBool) return v != 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

ConstantValue Int(std::int64_t v, BaseType base) {
  ConstantValue c;
  c.base = base;
  c.i = Wrap(v, base);
  return c;
}

ConstantValue Float(double v) {
  ConstantValue c;
  c.base = BaseType::kFloat;
  // The field is a double, but the value is rounded to float here, so each result has float
  // precision before the next operator uses it.
  c.f = static_cast<float>(v);
  return c;
}

// A comparison's bool; false for an operator that is none.
template <typename T>
bool Compare(Op op, T x, T y, ConstantValue& out) {
  // Uint operands arrive zero-extended in 64 bits, so the signed comparison orders them correctly:
  // 4294967295 > 1 is true.
  switch (op) {
    case Op::kLess: out = Int(x < y, BaseType::kBool); return true;
    case Op::kGreater: out = Int(x > y, BaseType::kBool); return true;
    case Op::kLessEqual: out = Int(x <= y, BaseType::kBool); return true;
    case Op::kGreaterEqual: out = Int(x >= y, BaseType::kBool); return true;
    case Op::kEqual: out = Int(x == y, BaseType::kBool); return true;
    case Op::kNotEqual: out = Int(x != y, BaseType::kBool); return true;
    default: return false;
  }
}

class Folder {
 public:
  Folder(const ConstantResolver& resolve, std::string& error) : resolve_(resolve), error_(error) {}

  bool Fold(const Expr* e, ConstantValue& out, int depth) {
    if (!e || depth > kMaxDepth || !error_.empty()) return false;
    switch (e->kind) {
      case ExprKind::kIntLiteral:
        if (e->type && IsError(e->type)) return false;  // an error placeholder
        out = Int(e->int_value, e->unsigned_literal ? BaseType::kUint : BaseType::kInt);
        return true;
      case ExprKind::kFloatLiteral: out = Float(e->float_value); return true;
      case ExprKind::kBoolLiteral: out = Int(e->int_value, BaseType::kBool); return true;
      case ExprKind::kName: return Name(e->text, out, depth);
      case ExprKind::kUnary: return Unary(e, out, depth);
      case ExprKind::kBinary: return Binary(e, out, depth);
      case ExprKind::kConditional: {
        ConstantValue c, a, b;
        // Both branches must be constant, not just the chosen one: true ? 1 : 1 / 0 fails with the
        // division error.
        if (!Fold(e->a, c, depth + 1) || !Fold(e->b, a, depth + 1) || !Fold(e->c, b, depth + 1)) return false;
        out = c.AsDouble() != 0 ? a : b;
        return true;
      }
      case ExprKind::kCast: case ExprKind::kConstruct: {
        const Type* t = e->target;
        // A constructor with one argument is treated as a cast; float2(1, 2) has two, leaves arg
        // null and fails below.
        const Expr* arg = e->kind == ExprKind::kCast ? e->a : (e->args.size() == 1 ? e->args[0] : nullptr);
        if (!t || !(IsScalar(t) || (IsNumeric(t) && ComponentCount(t) == 1)) || !arg) return false;
        ConstantValue v;
        if (!Fold(arg, v, depth + 1)) return false;
        out = ConvertConstant(v, t->base);
        return true;
      }
      default: return false;
    }
  }

 private:
  bool Name(const std::string& name, ConstantValue& out, int depth) {
    const VarDecl* v = resolve_ ? resolve_(name) : nullptr;
    if (!v || !v->init || !v->type || !(IsScalar(v->type) || (IsNumeric(v->type) && ComponentCount(v->type) == 1)))
      return false;
    // The memo keeps shared constants cheap: in a chain where each one uses the previous one
    // twice, the work would otherwise double at every link.
    auto found = memo_.find(v);
    if (found != memo_.end()) {
      out = found->second;
      return true;
    }
    // Braces around a single value are peeled off, however deep: {{3}} folds as 3.
    const Expr* init = v->init;
    while (init->kind == ExprKind::kInitList && init->args.size() == 1) init = init->args[0];
    ConstantValue value;
    if (!Fold(init, value, depth + 1)) return false;
    // The value takes the declared type before it is remembered, so const int n = 2.7 gives 2 at
    // every use.
    out = ConvertConstant(value, v->type->base);
    memo_[v] = out;
    return true;
  }

  bool Unary(const Expr* e, ConstantValue& out, int depth) {
    ConstantValue a;
    return Fold(e->a, a, depth + 1) && FoldUnaryOp(e->op, a, out);
  }

  bool Binary(const Expr* e, ConstantValue& out, int depth) {
    ConstantValue a, b;
    // Both sides are folded even for && and ||, so false && 1 / 0 reports the division by zero.
    return Fold(e->a, a, depth + 1) && Fold(e->b, b, depth + 1) && FoldBinaryOp(e->op, a, b, out, error_);
  }

  const ConstantResolver& resolve_;
  // The caller's string, and also the stop flag that Fold tests on entry.
  std::string& error_;
  std::map<const VarDecl*, ConstantValue> memo_;
};

}  // namespace

bool FoldUnaryOp(Op op, const ConstantValue& a, ConstantValue& out) {
  switch (op) {
    // A bool is promoted to int, so +true is the int 1.
    case Op::kPlus: out = a.base == BaseType::kBool ? Int(a.i, BaseType::kInt) : a; return true;
    case Op::kNeg:
      // Negating in 64 bits cannot overflow; Int then wraps the result. -2147483648 negates to
      // itself, and 1u to 4294967295.
      out = a.base == BaseType::kFloat ? Float(-a.f) : Int(-a.i, a.base == BaseType::kBool ? BaseType::kInt : a.base);
      return true;
    case Op::kNot: out = Int(a.AsDouble() == 0, BaseType::kBool); return true;
    case Op::kBitNot:
      if (a.base == BaseType::kFloat) return false;
      out = Int(~a.i, a.base == BaseType::kUint ? BaseType::kUint : BaseType::kInt);
      return true;
    default: return false;
  }
}

bool FoldBinaryOp(Op op, const ConstantValue& a, const ConstantValue& b, ConstantValue& out, std::string& error) {
  // Logical operators come first because they need only truth values, not a common operand type.
  if (op == Op::kLogicalAnd || op == Op::kLogicalOr) {
    const bool x = a.AsDouble() != 0, y = b.AsDouble() != 0;
    out = Int(op == Op::kLogicalAnd ? (x && y) : (x || y), BaseType::kBool);
    return true;
  }
  // Float wins over uint, and uint over int; two bools are computed as int, so true + true is 2.
  BaseType base = BaseType::kInt;
  if (a.base == BaseType::kFloat || b.base == BaseType::kFloat) base = BaseType::kFloat;
  else if (a.base == BaseType::kUint || b.base == BaseType::kUint) base = BaseType::kUint;
  if (base == BaseType::kFloat) {
    // Operands are narrowed to float before the operation: 16777217 + 0.0 gives 16777216.
    const double x = static_cast<float>(a.AsDouble()), y = static_cast<float>(b.AsDouble());
    switch (op) {
      case Op::kAdd: out = Float(x + y); return true;
      case Op::kSub: out = Float(x - y); return true;
      case Op::kMul: out = Float(x * y); return true;
      case Op::kDiv: case Op::kMod:
        if (y == 0) {
          error = "division by zero";
          return false;
        }
        out = Float(op == Op::kDiv ? x / y : std::fmod(x, y));
        return true;
      default: return Compare(op, x, y, out);  // bitwise operators need integers
    }
  }
  // Rereads both operands in the common type: in -1 / 2u the left side becomes 4294967295 and the
  // result is 2147483647.
  const std::int64_t x = Wrap(a.i, base), y = Wrap(b.i, base);
  const bool is_unsigned = base == BaseType::kUint;
  switch (op) {
    case Op::kAdd: out = Int(x + y, base); return true;
    case Op::kSub: out = Int(x - y, base); return true;
    // The product of two uints can exceed the signed 64-bit range, which would be undefined, so it
    // is formed unsigned. The low 32 bits are the same: 4294967295 * 4294967295 gives 1.
    case Op::kMul: out = Int(static_cast<std::int64_t>(static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y)), base); return true;
    case Op::kDiv: case Op::kMod:
      if (y == 0) {
        error = "division by zero";
        return false;
      }
      // The quotient 2147483648 does not fit an int; the result is fixed at -2147483648, with
      // remainder 0.
      if (!is_unsigned && x == INT32_MIN && y == -1) out = Int(op == Op::kDiv ? x : 0, base);
      else out = Int(op == Op::kDiv ? x / y : x % y, base);
      return true;
    // Only the low five bits of the count are used, so 1 << 33 is 2.
    case Op::kShl: out = Int(static_cast<std::int64_t>(static_cast<std::uint32_t>(x) << (y & 31)), base); return true;
    case Op::kShr:
      // Int shifts copy the sign and uint shifts bring in zeros: -8 >> 1 is -4, but 4294967288u >>
      // 1 is 2147483644.
      out = Int(is_unsigned ? static_cast<std::int64_t>(static_cast<std::uint32_t>(x) >> (y & 31)) : (x >> (y & 31)), base);
      return true;
    case Op::kBitAnd: out = Int(x & y, base); return true;
    case Op::kBitOr: out = Int(x | y, base); return true;
    case Op::kBitXor: out = Int(x ^ y, base); return true;
    default: return Compare(op, x, y, out);
  }
}

ConstantValue ConvertConstant(const ConstantValue& v, BaseType to) {
  if (to == BaseType::kFloat) return Float(v.AsDouble());
  if (to == BaseType::kBool) return Int(v.AsDouble() != 0, BaseType::kBool);
  if (to != BaseType::kInt && to != BaseType::kUint) return v;
  if (v.base != BaseType::kFloat) return Int(v.i, to);
  // Floats truncate toward zero; beyond the range they saturate.
  const double t = std::trunc(v.f);
  // Only NaN differs from itself. It must be caught here because converting it to an integer is
  // undefined.
  if (!(t == t)) return Int(0, to);
  // The limits apply before the integer cast, so 3e9 becomes 2147483647 as int. The lower limit
  // serves both types: -1.7 to uint passes as -1 and wraps to 4294967295.
  const double lo = -2147483648.0, hi = to == BaseType::kUint ? 4294967295.0 : 2147483647.0;
  return Int(static_cast<std::int64_t>(t < lo ? lo : t > hi ? hi : t), to);
}

bool FoldConstant(const Expr* e, const ConstantResolver& resolve, ConstantValue& out, std::string& error) {
  // Text left from an earlier call would make Fold refuse the first node.
  error.clear();
  Folder folder(resolve, error);
  return folder.Fold(e, out, 0);
}

}  // namespace hlsl
