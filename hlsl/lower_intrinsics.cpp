// Lowering of the intrinsic functions to the instructions of the
// intermediate form: the ones the hardware has directly, and the others
// as short sequences (inverse trigonometry by polynomials, hyperbolic
// functions through exp2, and so on).
#include <cmath>

#include "hlsl/lower_internal.h"

namespace hlsl {

namespace {

// The hardware has exponentials and logarithms to base 2 only, so kLog2E turns a power of e into a
// power of 2, and kLn2 and kLog10Of2 turn a base-2 logarithm into a natural or decimal one.
// kFloatMax is the largest finite float, the limit that isinf and isfinite compare against.
constexpr float kPi = 3.14159265358979f;
constexpr float kLog2E = 1.44269504088896f;
constexpr float kLn2 = 0.693147180559945f;
constexpr float kLog10Of2 = 0.301029995663981f;
constexpr float kFloatMax = 3.402823466e38f;

}  // namespace

// atan2 by the minimax polynomial of atan on [0, 1] (error below 1e-5),
// then the octant from the signs and sizes of y and x.
Operand Lowerer::Atan2(const Operand& y, const Operand& x, int width) {
  // kCmp picks its second operand where the first is >= 0 and its third elsewhere; the octant
  // steps rest on that. Example: y = 1, x = -1 gives hi = lo = 1 and t = 1, the polynomial gives r
  // = 0.7854, the |y| > |x| step keeps it, x < 0 makes it pi - 0.7854 = 2.3562, and y >= 0 leaves
  // the sign.
  const Operand ax = Absolute(x), ay = Absolute(y);
  const Operand hi = Emit(IrOp::kMax, width, ax, ay);
  const Operand lo = Emit(IrOp::kMin, width, ax, ay);
  // Dividing the smaller size by the larger keeps t in [0, 1], the only range the polynomial fits.
  const Operand t = Emit(IrOp::kMul, width, lo, Emit(IrOp::kRcp, width, hi));
  const Operand t2 = Emit(IrOp::kMul, width, t, t);
  // Horner's scheme in t squared: five coefficients for the odd powers t to t^9, with the last
  // factor t multiplied in afterwards.
  Operand p = Emit(IrOp::kMad, width, t2, LiteralScalar(0.0208351f), LiteralScalar(-0.0851330f));
  p = Emit(IrOp::kMad, width, p, t2, LiteralScalar(0.1801410f));
  p = Emit(IrOp::kMad, width, p, t2, LiteralScalar(-0.3302995f));
  p = Emit(IrOp::kMad, width, p, t2, LiteralScalar(0.9998660f));
  Operand r = Emit(IrOp::kMul, width, p, t);
  // |y| > |x|: pi/2 - r.
  r = Emit(IrOp::kCmp, width, Emit(IrOp::kAdd, width, ax, Negated(ay)), r, Emit(IrOp::kAdd, width, LiteralScalar(kPi / 2), Negated(r)));
  // x < 0: pi - r.
  r = Emit(IrOp::kCmp, width, x, r, Emit(IrOp::kAdd, width, LiteralScalar(kPi), Negated(r)));
  // y < 0: -r.
  r = Emit(IrOp::kCmp, width, y, r, Negated(r));
  // atan2(0, 0) is 0, not the NaN of 0 / 0.
  return Emit(IrOp::kCmp, width, Negated(hi), LiteralScalar(0), r);
}

// Picks the product by the shapes of a and b: scaling, dot product, vector by matrix, matrix by
// vector, matrix by matrix. Matrix parts may be rows or columns, so the vector cases have one way
// for each layout and need no transposing. The scalar test must come first, since a scalar may
// meet an operand of any shape.
Value Lowerer::Multiply(const Value& a, const Value& b, const Type* result) {
  const Type* ta = a.type;
  const Type* tb = b.type;
  if (IsScalar(ta) || IsScalar(tb)) {
    Value scalar = IsScalar(ta) ? a : b;
    Value other = IsScalar(ta) ? b : a;
    // MapLeaves wants two values, so the same one is passed twice and the second operand ignored.
    // The scalar is read from the closure for each leaf.
    Value out = MapLeaves(other, other, [&](const Operand& x, const Operand&, int width) {
      return Emit(IrOp::kMul, width, x, scalar.parts[0]);
    });
    out.type = result;
    return out;
  }
  if (IsVector(ta) && IsVector(tb)) return LeafValue(result, Dot(a.parts[0], b.parts[0], ta->cols));
  // v (1 x K) times M (K x C): component j is v . column j.
  auto row_times = [&](const Operand& v, const Value& m) -> Operand {
    const int k = m.type->rows, c = m.type->cols;
    // With columns at hand each result component is one dot product of v with a column of length
    // k.
    if (m.columns) {
      std::vector<Operand> pieces;
      for (int j = 0; j < c; ++j) pieces.push_back(Dot(v, m.parts[j], k));
      return Combine(pieces);
    }
    // With rows at hand the result is the sum of the rows weighted by v's components, built up in
    // one multiply and k - 1 multiply-adds. Example: v = (2, 3) and rows (1, 0), (4, 5) give (2,
    // 0), then (2, 0) + 3 * (4, 5) = (14, 15).
    Operand acc = Emit(IrOp::kMul, c, m.parts[0], Component(v, 0));
    for (int i = 1; i < k; ++i) acc = Emit(IrOp::kMad, c, m.parts[i], Component(v, i), acc);
    return acc;
  };
  if (IsVector(ta)) return LeafValue(result, row_times(a.parts[0], b));
  if (IsVector(tb)) {
    // M (R x K) times v: component i is row i . v.
    const int r = ta->rows, k = ta->cols;
    if (!a.columns) {
      std::vector<Operand> pieces;
      for (int i = 0; i < r; ++i) pieces.push_back(Dot(a.parts[i], b.parts[0], k));
      return LeafValue(result, Combine(pieces));
    }
    // The mirror of the row case in row_times: M's columns, weighted by v's components, add up to
    // the result, whose width is M's row count r.
    Operand acc = Emit(IrOp::kMul, r, a.parts[0], Component(b.parts[0], 0));
    for (int j = 1; j < k; ++j) acc = Emit(IrOp::kMad, r, a.parts[j], Component(b.parts[0], j), acc);
    return LeafValue(result, acc);
  }
  Value out;
  out.type = result;
  // Row i of the product is row i of a times b. The parts are pushed as rows, which matches the
  // default columns = false of the new Value.
  for (int i = 0; i < ta->rows; ++i) out.parts.push_back(row_times(MatrixRow(a, i), b));
  return out;
}

// Recurses on lists of row and column numbers, so no smaller matrix is ever built and elements are
// read from m itself. A 2 x 2 matrix with rows (1, 2), (3, 4) gives 0 + 1 * 4 = 4, then -2 * 3 + 4
// = -2. The work grows fast: two multiply-adds are requested for n = 2, 9 for n = 3 and 40 for n =
// 4.
Operand Lowerer::Determinant(const Value& m, int n) {
  // Laplace expansion along the first row, over the minors' rows and columns.
  std::function<Operand(std::vector<int>, std::vector<int>)> det = [&](std::vector<int> rows, std::vector<int> cols) -> Operand {
    if (rows.size() == 1) return MatrixElement(m, rows[0], cols[0]);
    Operand sum = LiteralScalar(0);
    for (std::size_t j = 0; j < cols.size(); ++j) {
      std::vector<int> sub_rows(rows.begin() + 1, rows.end());
      std::vector<int> sub_cols = cols;
      sub_cols.erase(sub_cols.begin() + j);
      Operand term = MatrixElement(m, rows[0], cols[j]);
      // The sign alternates with the position j in the current minor's column list, not with the
      // column's number in m.
      if (j % 2) term = Negated(term);
      sum = Emit(IrOp::kMad, 1, term, det(sub_rows, sub_cols), sum);
    }
    return sum;
  };
  std::vector<int> all;
  for (int i = 0; i < n; ++i) all.push_back(i);
  return det(all, all);
}

// Lowers the arguments first, then builds the result from them in one case of the switch. The
// component-wise functions hand a small lambda to map1, map2 or map3, which run it on each leaf
// and stamp the call's type on the result; functions over whole vectors read parts[0] directly.
// Cases that return nothing to the caller give an empty Value. What has no case of its own is a
// texture lookup and is handled after the switch.
Value Lowerer::LowerIntrinsic(const Expr* e) {
  const Intrinsic id = static_cast<Intrinsic>(e->intrinsic);
  const Type* type = e->type;
  std::vector<Value> args;
  // These three write results through their later arguments. Those are assignment targets, not
  // inputs, so they are not lowered as expressions; an empty Value holds their place to keep args
  // in step with e->args, and StoreTarget gets the expression itself.
  const bool has_outs = id == Intrinsic::kSincos || id == Intrinsic::kModf || id == Intrinsic::kFrexp;
  for (std::size_t i = 0; i < e->args.size(); ++i)
    args.push_back(has_outs && i > 0 ? Value{} : LowerExpr(e->args[i]));
  // One operand per leaf of the first argument, for the component-wise ones.
  auto map1 = [&](const std::function<Operand(const Operand&, int)>& f) {
    Value out = MapLeaves(args[0], args[0], [&](const Operand& x, const Operand&, int width) { return f(x, width); });
    out.type = type;
    return out;
  };
  auto map2 = [&](const std::function<Operand(const Operand&, const Operand&, int)>& f) {
    Value out = MapLeaves(args[0], args[1], f);
    out.type = type;
    return out;
  };
  auto map3 = [&](const std::function<Operand(const Operand&, const Operand&, const Operand&, int)>& f) {
    // Matrices are brought to rows first because the second and third arguments are picked by
    // position: the n-th call of the lambda takes part n of each. That relies on MapLeaves calling
    // it once per part, in order.
    const Value b = IsMatrix(args[1].type) ? MatrixRows(args[1]) : args[1];
    const Value c = IsMatrix(args[2].type) ? MatrixRows(args[2]) : args[2];
    std::size_t part = 0;
    Value out = MapLeaves(args[0], args[0], [&](const Operand& x, const Operand&, int width) {
      const Operand r = f(x, b.parts[part], c.parts[part], width);
      ++part;
      return r;
    });
    out.type = type;
    return out;
  };
  // e^x = 2^(x * log2 e); for x = 1 that is 2^1.4427 = 2.718.
  auto exp_e = [&](const Operand& x, int w) { return Emit(IrOp::kExp2, w, Emit(IrOp::kMul, w, x, LiteralScalar(kLog2E))); };
  // Only reports the error; the caller goes on lowering, so its code must still cope with the
  // other stages.
  auto require_pixel = [&](const char* what) {
    if (ir_.stage != Stage::kPixel) Error(e->location, std::string(what) + " is only available in pixel shaders");
  };
  switch (id) {
    case Intrinsic::kAbs: return map1([&](const Operand& x, int) { return Absolute(x); });
    case Intrinsic::kAcos: case Intrinsic::kAsin:
      return map1([&](const Operand& x, int w) {
        // s is sqrt(1 - x * x), the other leg of a right triangle with hypotenuse 1, so both
        // functions become an atan2 of the legs. For x = 0.5, s = 0.866: asin is atan2(0.5, 0.866)
        // = 0.5236 and acos is atan2(0.866, 0.5) = 1.0472.
        const Operand s = Sqrt(Emit(IrOp::kMad, w, Negated(x), x, LiteralScalar(1)));
        return id == Intrinsic::kAsin ? Atan2(x, s, w) : Atan2(s, x, w);
      });
    case Intrinsic::kAtan: return map1([&](const Operand& x, int w) { return Atan2(x, LiteralScalar(1), w); });
    case Intrinsic::kAtan2: return map2([&](const Operand& y, const Operand& x, int w) { return Atan2(y, x, w); });
    case Intrinsic::kAll: case Intrinsic::kAny: {
      std::vector<Operand> scalars;
      std::vector<BaseType> bases;
      Flatten(args[0], scalars, bases);
      // Flags are 0 or 1 already; other numbers become flags first.
      const bool flags = args[0].type->base == BaseType::kBool;
      // On 0/1 flags the minimum is a logical and, the maximum a logical or. The fold starts from
      // the first scalar, so no neutral start value is needed.
      Operand acc = flags ? scalars[0] : ToBool(scalars[0]);
      for (std::size_t i = 1; i < scalars.size(); ++i)
        acc = Emit(id == Intrinsic::kAll ? IrOp::kMin : IrOp::kMax, 1, acc, flags ? scalars[i] : ToBool(scalars[i]));
      return LeafValue(type, acc);
    }
    // ceil(x) = -floor(-x): 1.2 goes to -1.2, -2 and then 2.
    case Intrinsic::kCeil: return map1([&](const Operand& x, int) { return Negated(Floor(Negated(x))); });
    case Intrinsic::kFloor: return map1([&](const Operand& x, int) { return Floor(x); });
    case Intrinsic::kFrac: return map1([&](const Operand& x, int w) { return Emit(IrOp::kFrc, w, x); });
    // Halves go up, not to the even number: 2.5 gives 3 and -2.5 gives -2.
    case Intrinsic::kRound: return map1([&](const Operand& x, int w) { return Floor(Emit(IrOp::kAdd, w, x, LiteralScalar(0.5f))); });
    case Intrinsic::kTrunc: return map1([&](const Operand& x, int) { return Trunc(x); });
    case Intrinsic::kClamp:
      return map3([&](const Operand& x, const Operand& lo, const Operand& hi, int w) {
        // The upper bound is applied last, so it wins where lo > hi.
        return Emit(IrOp::kMin, w, Emit(IrOp::kMax, w, x, lo), hi);
      });
    case Intrinsic::kSaturate: return map1([&](const Operand& x, int w) { return Emit(IrOp::kMov, w, x, {}, {}, true); });
    case Intrinsic::kClip: {
      require_pixel("clip");
      std::vector<Operand> scalars;
      std::vector<BaseType> bases;
      Flatten(args[0], scalars, bases);
      // A kill tests at most four components, so larger arguments are cut into groups: nine
      // scalars of a 3 x 3 matrix make kills of 4, 4 and 1.
      for (std::size_t i = 0; i < scalars.size(); i += 4) {
        std::vector<Operand> group(scalars.begin() + i, scalars.begin() + std::min(scalars.size(), i + 4));
        Kill(Combine(group), static_cast<int>(group.size()), e->location);
      }
      return Value{};
    }
    case Intrinsic::kCos: return map1([&](const Operand& x, int w) { return Emit(IrOp::kCos, w, x); });
    case Intrinsic::kSin: return map1([&](const Operand& x, int w) { return Emit(IrOp::kSin, w, x); });
    case Intrinsic::kTan:
      return map1([&](const Operand& x, int w) { return Emit(IrOp::kMul, w, Emit(IrOp::kSin, w, x), Emit(IrOp::kRcp, w, Emit(IrOp::kCos, w, x))); });
    case Intrinsic::kCosh: case Intrinsic::kSinh:
      return map1([&](const Operand& x, int w) {
        const Operand p = exp_e(x, w), n = exp_e(Negated(x), w);
        return Emit(IrOp::kMul, w, Emit(IrOp::kAdd, w, p, id == Intrinsic::kSinh ? Negated(n) : n), LiteralScalar(0.5f));
      });
    case Intrinsic::kTanh:
      return map1([&](const Operand& x, int w) {
        // tanh x = (e^2x - 1) / (e^2x + 1), which needs only one exponential. For x = 1, e2 =
        // 7.389 and r = 6.389 / 8.389 = 0.7616. Below the cut at |x| = 40, e2 stays under e^80,
        // about 5.5e34, which a float still holds.
        const Operand e2 = exp_e(Emit(IrOp::kMul, w, x, LiteralScalar(2)), w);
        const Operand r = Emit(IrOp::kMul, w, Emit(IrOp::kAdd, w, e2, LiteralScalar(-1)), Emit(IrOp::kRcp, w, Emit(IrOp::kAdd, w, e2, LiteralScalar(1))));
        // Large |x|: e2 overflows; the limit is +-1.
        return Emit(IrOp::kMax, w, Emit(IrOp::kMin, w, Emit(IrOp::kCmp, w, Emit(IrOp::kAdd, w, Absolute(x), LiteralScalar(-40)), Emit(IrOp::kCmp, w, x, LiteralScalar(1), LiteralScalar(-1)), r), LiteralScalar(1)), LiteralScalar(-1));
      });
    case Intrinsic::kCross: {
      const Operand a = args[0].parts[0], b = args[1].parts[0];
      const int yzx[3] = {1, 2, 0}, zxy[3] = {2, 0, 1};
      // The cross product is a.yzx * b.zxy - a.zxy * b.yzx, one multiply and one multiply-add. For
      // a = (1, 0, 0) and b = (0, 1, 0) the first product is (0, 0, 1) and the second is zero,
      // giving (0, 0, 1).
      const Operand m = Emit(IrOp::kMul, 3, Swizzled(a, yzx, 3), Swizzled(b, zxy, 3));
      return LeafValue(type, Emit(IrOp::kMad, 3, Negated(Swizzled(a, zxy, 3)), Swizzled(b, yzx, 3), m));
    }
    case Intrinsic::kDdx: case Intrinsic::kDdy: case Intrinsic::kFwidth: {
      const char* name = IntrinsicName(id);
      // Outside pixel shaders this reports the error; the stage test in the next condition then
      // keeps the warning about missing derivatives from being added to it.
      require_pixel(name);
      // ps_2_0 has no derivatives: they are 0 there, as the reference has them.
      if (!profile_.derivatives && ir_.stage == Stage::kPixel) {
        ReportWarning(diagnostics_, e->location, std::string(name) + " is 0 in " + profile_.name + ", which has no derivatives");
        return map1([&](const Operand&, int w) { return Literal(0, 0, 0, 0, w); });
      }
      return map1([&](const Operand& x, int w) {
        if (id != Intrinsic::kFwidth) return Emit(id == Intrinsic::kDdx ? IrOp::kDsx : IrOp::kDsy, w, x);
        return Emit(IrOp::kAdd, w, Absolute(Emit(IrOp::kDsx, w, x)), Absolute(Emit(IrOp::kDsy, w, x)));
      });
    }
    case Intrinsic::kRcp: return map1([&](const Operand& x, int w) { return Emit(IrOp::kRcp, w, x); });
    case Intrinsic::kMad:
      return map3([&](const Operand& a, const Operand& b, const Operand& c, int w) { return Emit(IrOp::kMad, w, a, b, c); });
    case Intrinsic::kDst: {
      // (1, a.y * b.y, a.z, b.w)
      const Operand a = args[0].parts[0], b = args[1].parts[0];
      return LeafValue(type, Combine({LiteralScalar(1), Emit(IrOp::kMul, 1, Component(a, 1), Component(b, 1)), Component(a, 2), Component(b, 3)}));
    }
    case Intrinsic::kD3DColorToUByte4: {
      const int zyxw[4] = {2, 1, 0, 3};
      // The swizzle exchanges x and z and leaves y and w in place.
      return LeafValue(type, Emit(IrOp::kMul, 4, Swizzled(args[0].parts[0], zyxw, 4), LiteralScalar(255.001953f)));
    }
    case Intrinsic::kDegrees: return map1([&](const Operand& x, int w) { return Emit(IrOp::kMul, w, x, LiteralScalar(180.0f / kPi)); });
    case Intrinsic::kRadians: return map1([&](const Operand& x, int w) { return Emit(IrOp::kMul, w, x, LiteralScalar(kPi / 180.0f)); });
    case Intrinsic::kDeterminant: return LeafValue(type, Determinant(args[0], args[0].type->rows));
    case Intrinsic::kDistance: {
      const int w = args[0].type->cols;
      const Operand d = Emit(IrOp::kAdd, w, args[0].parts[0], Negated(args[1].parts[0]));
      return LeafValue(type, Sqrt(Dot(d, d, w)));
    }
    case Intrinsic::kLength: {
      const int w = args[0].type->cols;
      return LeafValue(type, Sqrt(Dot(args[0].parts[0], args[0].parts[0], w)));
    }
    case Intrinsic::kNormalize: {
      const int w = args[0].type->cols;
      const Operand v = args[0].parts[0];
      // The reciprocal square root is taken once, as a scalar, and multiplies all w components.
      return LeafValue(type, Emit(IrOp::kMul, w, v, Emit(IrOp::kRsq, 1, Dot(v, v, w))));
    }
    case Intrinsic::kDot: return LeafValue(type, Dot(args[0].parts[0], args[1].parts[0], args[0].type->cols));
    case Intrinsic::kExp: return map1(exp_e);
    case Intrinsic::kExp2: return map1([&](const Operand& x, int w) { return Emit(IrOp::kExp2, w, x); });
    case Intrinsic::kLog: case Intrinsic::kLog2: case Intrinsic::kLog10:
      return map1([&](const Operand& x, int w) {
        const Operand l = Emit(IrOp::kLog2, w, x);
        // A change of base by one multiplication: log10(8) = 3 * 0.30103 = 0.9031.
        return id == Intrinsic::kLog2 ? l : Emit(IrOp::kMul, w, l, LiteralScalar(id == Intrinsic::kLog ? kLn2 : kLog10Of2));
      });
    case Intrinsic::kFaceforward: {
      const int w = args[0].type->cols;
      // The sign test is on dot(ng, i), with i the second argument and ng the third. A dot product
      // >= 0, zero included, returns -n; a negative one returns n.
      const Operand d = Dot(args[2].parts[0], args[1].parts[0], w);
      return LeafValue(type, Emit(IrOp::kCmp, w, Broadcast(d, w), Negated(args[0].parts[0]), args[0].parts[0]));
    }
    case Intrinsic::kFmod:
      return map2([&](const Operand& a, const Operand& b, int w) {
        // a - b * trunc(a / b), so the result takes the sign of a: fmod(-5.5, 2) has the quotient
        // -2.75, cut to -2, and gives -5.5 + 4 = -1.5.
        return Emit(IrOp::kMad, w, Negated(b), Trunc(Divide(a, b, false)), a);
      });
    case Intrinsic::kModf: case Intrinsic::kFrexp: {
      const Operand x = args[0].parts[0];
      const int w = x.width;
      Operand whole, result;
      if (id == Intrinsic::kModf) {
        // Cutting toward zero gives both pieces the sign of x: -1.25 splits into -1 and -0.25.
        whole = Trunc(x);
        result = Emit(IrOp::kAdd, w, x, Negated(whole));
      } else {
        // The exponent is floor(log2 x) + 1, which puts the mantissa in [0.5, 1). For x = 8 it is
        // 3 + 1 = 4, and 8 * 2^-4 = 0.5.
        whole = Emit(IrOp::kAdd, w, Floor(Emit(IrOp::kLog2, w, x)), LiteralScalar(1));
        whole = Emit(IrOp::kCmp, w, Negated(Absolute(x)), LiteralScalar(0), whole);  // frexp(0) = 0, exponent 0
        result = Emit(IrOp::kMul, w, x, Emit(IrOp::kExp2, w, Negated(whole)));
      }
      // Both results are computed before the store, so the target may be the same variable as the
      // input. The stored value has the type of the input, not of the target.
      StoreTarget(e->args[1], LeafValue(e->args[0]->type, whole));
      return LeafValue(type, result);
    }
    case Intrinsic::kSincos: {
      // Sine and cosine are both emitted before either is stored; otherwise a target that is also
      // the input would change the angle before the cosine was taken.
      Value s = map1([&](const Operand& x, int w) { return Emit(IrOp::kSin, w, x); });
      Value c = map1([&](const Operand& x, int w) { return Emit(IrOp::kCos, w, x); });
      // map1 stamped the call's own type on both values, and sincos returns void, so they get the
      // argument's type back before being stored.
      s.type = c.type = e->args[0]->type;
      StoreTarget(e->args[1], s);
      StoreTarget(e->args[2], c);
      return Value{};
    }
    case Intrinsic::kIsfinite: case Intrinsic::kIsinf: case Intrinsic::kIsnan:
      return map1([&](const Operand& x, int w) {
        // Compare with false asks for x >= y and with true for x < y. Each number is >= itself, so
        // the negated test is meant to hold for NaN alone.
        if (id == Intrinsic::kIsnan) return Not(Compare(false, x, x, w));
        if (id == Intrinsic::kIsinf) return Compare(true, LiteralScalar(kFloatMax), Absolute(x), w);
        return Compare(false, LiteralScalar(kFloatMax), Absolute(x), w);
      });
    case Intrinsic::kLdexp:
      return map2([&](const Operand& x, const Operand& n, int w) { return Emit(IrOp::kMul, w, x, Emit(IrOp::kExp2, w, n)); });
    case Intrinsic::kLerp:
      return map3([&](const Operand& a, const Operand& b, const Operand& t, int w) {
        // a + t * (b - a): a = 2, b = 6, t = 0.25 gives 0.25 * 4 + 2 = 3.
        return Emit(IrOp::kMad, w, t, Emit(IrOp::kAdd, w, b, Negated(a)), a);
      });
    case Intrinsic::kLit: {
      const Operand ndl = args[0].parts[0], ndh = args[1].parts[0], m = args[2].parts[0];
      const Operand diffuse = Emit(IrOp::kMax, 1, ndl, LiteralScalar(0));
      // ndh to the power m, through base 2. It is emitted whatever the sign of ndh; the selects
      // after it drop the value where ndl or ndh is negative. For ndl = 0.5, ndh = 0.5, m = 2:
      // log2 gives -1, times 2 is -2, so power = 0.25 and the result is (1, 0.5, 0.25, 1).
      const Operand power = Emit(IrOp::kExp2, 1, Emit(IrOp::kMul, 1, m, Emit(IrOp::kLog2, 1, ndh)));
      const Operand specular = Emit(IrOp::kCmp, 1, ndl, Emit(IrOp::kCmp, 1, ndh, power, LiteralScalar(0)), LiteralScalar(0));
      return LeafValue(type, Combine({LiteralScalar(1), diffuse, specular, LiteralScalar(1)}));
    }
    case Intrinsic::kMax: case Intrinsic::kMin:
      return map2([&](const Operand& a, const Operand& b, int w) { return Emit(id == Intrinsic::kMax ? IrOp::kMax : IrOp::kMin, w, a, b); });
    case Intrinsic::kMul: return Multiply(args[0], args[1], type);
    case Intrinsic::kNoise:
      if (ir_.stage != Stage::kTexture) Error(e->location, "noise is only available in texture shaders (tx_1_0)");
      return LeafValue(type, Emit(IrOp::kNoise, 1, args[0].parts[0]));
    case Intrinsic::kPow:
      // a^b = 2^(b * log2 a): for a = 9 and b = 0.5, 0.5 * 3.17 = 1.585 and 2^1.585 = 3.
      return map2([&](const Operand& a, const Operand& b, int w) { return Emit(IrOp::kExp2, w, Emit(IrOp::kMul, w, b, Emit(IrOp::kLog2, w, a))); });
    case Intrinsic::kReflect: {
      const int w = args[0].type->cols;
      const Operand i = args[0].parts[0], n = args[1].parts[0];
      // i - 2 * dot(n, i) * n, with the -2 folded into the scalar so that one multiply-add
      // finishes it. For i = (1, -1) and n = (0, 1), d = 2 and the result is (0, 2) + (1, -1) =
      // (1, 1). The formula takes n as a unit vector.
      const Operand d = Emit(IrOp::kMul, 1, Dot(n, i, w), LiteralScalar(-2));
      return LeafValue(type, Emit(IrOp::kMad, w, n, Broadcast(d, w), i));
    }
    case Intrinsic::kRefract: {
      const int w = args[0].type->cols;
      const Operand i = args[0].parts[0], n = args[1].parts[0], eta = args[2].parts[0];
      const Operand c = Dot(n, i, w);
      // k = 1 - eta^2 * (1 - c^2) is the squared cosine of the refracted ray. It is negative at
      // total internal reflection: c = -0.5 and eta = 1.5 give 1 - 2.25 * 0.75 = -0.6875.
      const Operand k = Emit(IrOp::kAdd, 1, LiteralScalar(1), Negated(Emit(IrOp::kMul, 1, Emit(IrOp::kMul, 1, eta, eta), Emit(IrOp::kMad, 1, Negated(c), c, LiteralScalar(1)))));
      const Operand f = Emit(IrOp::kMad, 1, eta, c, Sqrt(k));
      const Operand r = Emit(IrOp::kMad, w, Broadcast(eta, w), i, Negated(Emit(IrOp::kMul, w, Broadcast(f, w), n)));
      // Where k < 0 there is no refracted ray and the result is zero, which also discards what was
      // computed from the root of a negative k. k is a scalar, so it is broadcast to steer all w
      // components alike.
      return LeafValue(type, Emit(IrOp::kCmp, w, Broadcast(k, w), r, LiteralScalar(0)));
    }
    case Intrinsic::kRsqrt: return map1([&](const Operand& x, int w) { return Emit(IrOp::kRsq, w, x); });
    case Intrinsic::kSqrt: return map1([&](const Operand& x, int) { return Sqrt(x); });
    case Intrinsic::kSign:
      return map1([&](const Operand& x, int w) {
        // The sum of two selects: the first is 1 for x > 0 and the second -1 for x < 0, each 0
        // otherwise, so zero gives 0.
        return Emit(IrOp::kAdd, w, Emit(IrOp::kCmp, w, Negated(x), LiteralScalar(0), LiteralScalar(1)), Emit(IrOp::kCmp, w, x, LiteralScalar(0), LiteralScalar(-1)));
      });
    case Intrinsic::kSmoothstep:
      return map3([&](const Operand& a, const Operand& b, const Operand& x, int w) {
        // The saturating move clamps t to [0, 1], which makes the curve flat outside a and b. For
        // a = 0, b = 4, x = 1, t = 0.25 and the result is t * t * (3 - 2t) = 0.0625 * 2.5 =
        // 0.15625.
        const Operand t = Emit(IrOp::kMov, w, Emit(IrOp::kMul, w, Emit(IrOp::kAdd, w, x, Negated(a)), Emit(IrOp::kRcp, w, Emit(IrOp::kAdd, w, b, Negated(a)))), {}, {}, true);
        return Emit(IrOp::kMul, w, Emit(IrOp::kMul, w, t, t), Emit(IrOp::kMad, w, t, LiteralScalar(-2), LiteralScalar(3)));
      });
    // step(a, x) is x >= a, so the operands swap places and equal values give 1.
    case Intrinsic::kStep: return map2([&](const Operand& a, const Operand& x, int w) { return Compare(false, x, a, w); });
    case Intrinsic::kTranspose: {
      // Costs no instruction: the parts stay as they are and only their reading changes. The two
      // rows of a 2 x 3 matrix become the two columns of the 3 x 2 result.
      Value out = args[0];
      out.type = type;
      out.columns = !args[0].columns;
      return out;
    }
    default: break;
  }
  // Texture sampling.
  const TexForm form = e->args.size() == 4 ? TexForm::kGrad : TextureForm(id);
  const ObjectDim dim = TextureDim(id);
  const int sampler = args[0].sampler;
  // The sampler number indexes ir_.samplers further down, so a value without one must leave here.
  // The zero value lets the enclosing expression be lowered to its end.
  if (sampler < 0) {
    Error(e->location, "the sampler must be a global sampler");
    return ZeroValue(type);
  }
  // A sampler declared without a dimension takes that of the lookup; one declared with a dimension
  // keeps it. The exception is a 1D lookup through a sampler already marked 2D, which leaves it
  // 2D. For a sampler array the declared type to look at is that of its elements.
  if (ir_.samplers[sampler].dim != dim && !(dim == ObjectDim::k1D && ir_.samplers[sampler].dim == ObjectDim::k2D)) {
    const Type* declared = request_.program->globals[ir_.samplers[sampler].parameter]->type;
    if (declared->type_class == TypeClass::kArray) declared = declared->element;
    if (declared->dim == ObjectDim::kAny) ir_.samplers[sampler].dim = dim;
  }
  const char* name = IntrinsicName(id);
  if (ir_.stage == Stage::kTexture) Error(e->location, "texture shaders cannot sample textures");
  // The stage and profile checks only report; the instruction is still built after them, so one
  // call can yield more than one error. A vertex shader gets a single message here: either the
  // form is wrong or, for a lod form, the profile lacks it.
  if (ir_.stage == Stage::kVertex && form != TexForm::kLod)
    Error(e->location, std::string(name) + ": vertex shaders sample only with the lod forms (tex2Dlod and the like)");
  else if (ir_.stage == Stage::kVertex && !profile_.texldl)
    Error(e->location, std::string(name) + " in a vertex shader needs vs_3_0, not " + profile_.name);
  if (ir_.stage == Stage::kPixel && form == TexForm::kLod && !profile_.texldl)
    Error(e->location, std::string(name) + " needs ps_3_0, not " + profile_.name);
  if (ir_.stage == Stage::kPixel && form == TexForm::kGrad && !profile_.derivatives)
    Error(e->location, "gradient sampling needs ps_2_a or ps_3_0, not " + std::string(profile_.name));
  IrInst inst;
  inst.op = IrOp::kTex;
  inst.form = form;
  inst.sampler = sampler;
  inst.location = e->location;
  inst.src[0] = args[1].parts[0];
  // The gradient form is the four-argument call: the two derivatives follow the coordinate as
  // further sources. The other forms carry their extra number, such as the lod, in the
  // coordinate's w.
  if (form == TexForm::kGrad) {
    inst.src[1] = args[2].parts[0];
    inst.src[2] = args[3].parts[0];
  }
  // The size limit is checked before the instruction is added. Testing too_large_ first skips the
  // call to TooLarge once the flag is set.
  if (too_large_ || TooLarge(e->location)) return ZeroValue(type);
  return LeafValue(type, PushFour(inst));
}

}  // namespace hlsl
