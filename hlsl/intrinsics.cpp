/*
 * Maps intrinsic names to Intrinsic values and works out, from a call's argument types, the
 * parameter types, output flags and result type. ResolveIntrinsic checks the argument count first,
 * then the kinds of argument, then picks the shape and base type, with CommonType deciding how
 * unlike shapes combine. A failed check returns early with the reason in the signature's error, so
 * that field has to be examined before the result is used. Names, texture forms and dimensions
 * come from arithmetic on enum positions, which ties the order of kNames to that of Intrinsic.
 */
#include "hlsl/intrinsics.h"

#include <algorithm>
#include <map>

namespace hlsl {

namespace {

// Indexed by the Intrinsic value, so the order must follow that enum. The assertion below checks
// the count, not the order.
const char* const kNames[] = {
    "abs", "acos", "all", "any", "asin", "atan", "atan2", "ceil", "clamp", "clip", "cos", "cosh", "cross", "ddx", "ddy",
    "degrees", "determinant", "distance", "dot", "exp", "exp2", "faceforward", "floor", "fmod", "frac", "frexp",
    "isfinite", "isinf", "isnan", "ldexp", "length", "lerp", "lit", "log", "log2", "log10", "max", "min", "modf", "mul",
    "noise", "normalize", "pow", "radians", "reflect", "refract", "round", "rsqrt", "saturate", "sign", "sin", "sincos",
    "sinh", "smoothstep", "sqrt", "step", "tan", "tanh", "transpose", "trunc",
    "D3DCOLORtoUBYTE4", "dst", "fwidth", "mad", "rcp",
    "tex1D", "tex1Dbias", "tex1Dgrad", "tex1Dlod", "tex1Dproj",
    "tex2D", "tex2Dbias", "tex2Dgrad", "tex2Dlod", "tex2Dproj",
    "tex3D", "tex3Dbias", "tex3Dgrad", "tex3Dlod", "tex3Dproj",
    "texCUBE", "texCUBEbias", "texCUBEgrad", "texCUBElod", "texCUBEproj"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(Intrinsic::kCount));

// Conversion order for mixed operands: bool, int, uint, then whatever else, which ranks with
// float.
int Rank(BaseType b) {
  switch (b) {
    case BaseType::kBool: return 0;
    case BaseType::kInt: return 1;
    case BaseType::kUint: return 2;
    default: return 3;
  }
}

}  // namespace

// Returns the position in kNames, which doubles as the Intrinsic value, or -1 for an unknown name.
// The map is built on the first call, and the match is case sensitive.
int FindIntrinsic(const std::string& name) {
  static const std::map<std::string, int> kByName = [] {
    std::map<std::string, int> m;
    for (int i = 0; i < static_cast<int>(Intrinsic::kCount); ++i) m[kNames[i]] = i;
    return m;
  }();
  auto found = kByName.find(name);
  return found == kByName.end() ? -1 : found->second;
}

const char* IntrinsicName(Intrinsic intrinsic) { return kNames[static_cast<int>(intrinsic)]; }

// Relies on the texture intrinsics being the last block of the enum.
bool IsTextureIntrinsic(Intrinsic i) { return i >= Intrinsic::kTex1D && i < Intrinsic::kCount; }
// The texture names come in groups of five per dimension, in the order plain, bias, grad, lod,
// proj, and TexForm must number its values the same way. tex2Dlod is 8 places after tex1D, so 8 %
// 5 = 3 is its form and, in TextureDim, 8 / 5 = 1 selects k2D.
TexForm TextureForm(Intrinsic i) {
  return static_cast<TexForm>((static_cast<int>(i) - static_cast<int>(Intrinsic::kTex1D)) % 5);
}
ObjectDim TextureDim(Intrinsic i) {
  static const ObjectDim kDims[] = {ObjectDim::k1D, ObjectDim::k2D, ObjectDim::k3D, ObjectDim::kCube};
  return kDims[(static_cast<int>(i) - static_cast<int>(Intrinsic::kTex1D)) / 5];
}
int TextureCoordWidth(ObjectDim dim) {
  switch (dim) {
    case ObjectDim::k1D: return 1;
    case ObjectDim::k2D: return 2;
    default: return 3;
  }
}

// On a tie the left type wins, so two different bases of the top rank give a's.
BaseType CommonBase(BaseType a, BaseType b) { return Rank(a) >= Rank(b) ? a : b; }

// Finds the shape two operands meet in, with the higher ranked base, or null when they do not
// combine. truncated reports that components are dropped; spreading a single component over a
// bigger shape does not set it.
const Type* CommonType(const Type* a, const Type* b, TypeTable& types, bool& truncated) {
  truncated = false;
  if (!IsNumeric(a) || !IsNumeric(b)) return nullptr;
  const BaseType base = CommonBase(a->base, b->base);
  // One component (a scalar, float1, float1x1) goes with any shape.
  if (ComponentCount(a) == 1 && (ComponentCount(b) > 1 || IsScalar(a))) return types.WithBase(b, base);
  // float1 with a scalar arrives here and stays float1, because the test above lets a
  // one-component vector or matrix give way only to something larger.
  if (ComponentCount(b) == 1) return types.WithBase(a, base);
  if (IsVector(a) && IsVector(b)) {
    truncated = a->cols != b->cols;
    return types.Vector(base, std::min(a->cols, b->cols));
  }
  if (IsMatrix(a) && IsMatrix(b)) {
    // Rows and columns shrink separately, so 4x2 with 3x3 gives 3x2.
    truncated = a->rows != b->rows || a->cols != b->cols;
    return types.Matrix(base, std::min(a->rows, b->rows), std::min(a->cols, b->cols));
  }
  // A vector with a matrix of one row or one column: as two vectors.
  const Type* m = IsMatrix(a) ? a : b;
  const Type* v = IsMatrix(a) ? b : a;
  // A 1x4 matrix with a float3 has four components against three and gives a truncated float3; a
  // 2x2 matrix cannot be read as a vector and is refused.
  if (m->rows != 1 && m->cols != 1) return nullptr;
  truncated = ComponentCount(m) != v->cols;
  return types.Vector(base, std::min(ComponentCount(m), v->cols));
}

// The cases call arity before numeric_args and before touching args, because args[0] exists only
// once the count is checked. The helpers set sig.error but leave returning to the case that called
// them.
IntrinsicSignature ResolveIntrinsic(Intrinsic intrinsic, const std::vector<const Type*>& args, TypeTable& types) {
  IntrinsicSignature sig;
  const int n = static_cast<int>(args.size());
  auto arity = [&](int lo, int hi) {
    if (n < lo || n > hi) {
      sig.error = std::string(IntrinsicName(intrinsic)) + " takes " + std::to_string(lo) +
                  (hi != lo ? " to " + std::to_string(hi) : "") + " argument" + (hi == 1 ? "" : "s") + ", " +
                  std::to_string(n) + " given";
      return false;
    }
    return true;
  };
  auto numeric_args = [&]() {
    for (int i = 0; i < n; ++i)
      if (!IsNumeric(args[i])) {
        sig.error = std::string(IntrinsicName(intrinsic)) + ": argument " + std::to_string(i + 1) + " is " +
                    TypeName(args[i]) + ", a number, vector or matrix is needed";
        return false;
      }
    return true;
  };
  // Every argument and the result in the arguments' common shape.
  auto componentwise = [&](bool keep_int) -> const Type* {
    // Folds the types from left to right, so max of an int3 and a float works on float3. A null
    // return means that sig.error is set.
    const Type* common = args[0];
    for (int i = 1; i < n; ++i) {
      bool truncated;
      common = CommonType(common, args[i], types, truncated);
      if (!common) {
        sig.error = std::string(IntrinsicName(intrinsic)) + ": the argument types do not combine";
        return nullptr;
      }
    }
    // keep_int preserves int and uint; bool is turned into float even then, so abs of a bool works
    // on a float.
    if (!keep_int || !IsIntegral(common->base) || common->base == BaseType::kBool) common = types.WithBase(common, BaseType::kFloat);
    sig.params.assign(n, common);
    return common;
  };
  auto float_of = [&](const Type* t) { return types.WithBase(t, BaseType::kFloat); };
  const Type* float1 = types.Scalar(BaseType::kFloat);
  const Type* float4 = types.Vector(BaseType::kFloat, 4);
  switch (intrinsic) {
    case Intrinsic::kAbs: case Intrinsic::kSign:
      if (!arity(1, 1) || !numeric_args()) return sig;
      sig.result = componentwise(true);
      if (intrinsic == Intrinsic::kSign && sig.result) sig.result = types.WithBase(sig.result, BaseType::kInt);
      return sig;
    case Intrinsic::kAcos: case Intrinsic::kAsin: case Intrinsic::kAtan: case Intrinsic::kCeil: case Intrinsic::kCos:
    case Intrinsic::kCosh: case Intrinsic::kDdx: case Intrinsic::kDdy: case Intrinsic::kDegrees: case Intrinsic::kExp:
    case Intrinsic::kExp2: case Intrinsic::kFloor: case Intrinsic::kFrac: case Intrinsic::kLog: case Intrinsic::kLog2:
    case Intrinsic::kLog10: case Intrinsic::kRadians: case Intrinsic::kRound: case Intrinsic::kRsqrt:
    case Intrinsic::kSaturate: case Intrinsic::kSin: case Intrinsic::kSinh: case Intrinsic::kSqrt: case Intrinsic::kTan:
    case Intrinsic::kTanh: case Intrinsic::kTrunc: case Intrinsic::kFwidth: case Intrinsic::kRcp:
      if (!arity(1, 1) || !numeric_args()) return sig;
      sig.result = componentwise(false);
      return sig;
    case Intrinsic::kIsfinite: case Intrinsic::kIsinf: case Intrinsic::kIsnan:
      if (!arity(1, 1) || !numeric_args()) return sig;
      // The argument is tested as a float, and the result has its shape with bool components.
      if (componentwise(false)) sig.result = types.WithBase(args[0], BaseType::kBool);
      return sig;
    case Intrinsic::kAll: case Intrinsic::kAny:
      if (!arity(1, 1) || !numeric_args()) return sig;
      sig.params = {args[0]};
      sig.result = types.Scalar(BaseType::kBool);
      return sig;
    case Intrinsic::kClip:
      if (!arity(1, 1) || !numeric_args()) return sig;
      sig.params = {float_of(args[0])};
      sig.result = types.Void();
      return sig;
    case Intrinsic::kAtan2: case Intrinsic::kFmod: case Intrinsic::kPow: case Intrinsic::kStep: case Intrinsic::kLdexp:
      if (!arity(2, 2) || !numeric_args()) return sig;
      sig.result = componentwise(false);
      return sig;
    case Intrinsic::kMax: case Intrinsic::kMin:
      if (!arity(2, 2) || !numeric_args()) return sig;
      sig.result = componentwise(true);
      return sig;
    case Intrinsic::kClamp:
      if (!arity(3, 3) || !numeric_args()) return sig;
      sig.result = componentwise(true);
      return sig;
    case Intrinsic::kMad:
      if (!arity(3, 3) || !numeric_args()) return sig;
      sig.result = componentwise(true);
      return sig;
    case Intrinsic::kD3DColorToUByte4:
      if (!arity(1, 1) || !numeric_args()) return sig;
      if (!IsVector(args[0]) || args[0]->cols != 4) {
        sig.error = "D3DCOLORtoUBYTE4 takes a float4";
        return sig;
      }
      sig.params = {float4};
      sig.result = types.Vector(BaseType::kInt, 4);
      return sig;
    case Intrinsic::kDst:
      if (!arity(2, 2) || !numeric_args()) return sig;
      if (IsMatrix(args[0]) || IsMatrix(args[1])) {
        sig.error = "dst takes vectors";
        return sig;
      }
      sig.params = {float4, float4};
      sig.result = float4;
      return sig;
    case Intrinsic::kLerp: case Intrinsic::kSmoothstep:
      if (!arity(3, 3) || !numeric_args()) return sig;
      sig.result = componentwise(false);
      return sig;
    case Intrinsic::kNoise:
      if (!arity(1, 1) || !numeric_args()) return sig;
      if (IsMatrix(args[0])) {
        sig.error = "noise takes a scalar or a vector";
        return sig;
      }
      sig.params = {float_of(args[0])};
      sig.result = float1;
      return sig;
    case Intrinsic::kDot: case Intrinsic::kDistance: {
      if (!arity(2, 2) || !numeric_args()) return sig;
      if (IsMatrix(args[0]) || IsMatrix(args[1])) {
        sig.error = std::string(IntrinsicName(intrinsic)) + " takes vectors";
        return sig;
      }
      // dot keeps integers integers; distance is a float.
      const Type* common = componentwise(intrinsic == Intrinsic::kDot);
      if (common) sig.result = types.Scalar(common->base);
      return sig;
    }
    case Intrinsic::kLength: case Intrinsic::kNormalize:
      if (!arity(1, 1) || !numeric_args()) return sig;
      if (IsMatrix(args[0])) {
        sig.error = std::string(IntrinsicName(intrinsic)) + " takes a vector";
        return sig;
      }
      sig.params = {float_of(args[0])};
      sig.result = intrinsic == Intrinsic::kLength ? float1 : float_of(args[0]);
      return sig;
    case Intrinsic::kCross:
      if (!arity(2, 2) || !numeric_args()) return sig;
      sig.params = {types.Vector(BaseType::kFloat, 3), types.Vector(BaseType::kFloat, 3)};
      sig.result = sig.params[0];
      return sig;
    case Intrinsic::kReflect: case Intrinsic::kRefract: case Intrinsic::kFaceforward: {
      const int count = intrinsic == Intrinsic::kReflect ? 2 : 3;
      if (!arity(count, count) || !numeric_args()) return sig;
      if (IsMatrix(args[0]) || IsMatrix(args[1])) {
        sig.error = std::string(IntrinsicName(intrinsic)) + " takes vectors";
        return sig;
      }
      bool truncated;
      // The first two vectors set the shape. faceforward's third vector joins them and can shorten
      // it further, while refract's third argument is a scalar ratio that has no say in it.
      const Type* v = CommonType(args[0], args[1], types, truncated);
      if (intrinsic == Intrinsic::kFaceforward) v = v ? CommonType(v, args[2], types, truncated) : nullptr;
      if (!v) {
        sig.error = std::string(IntrinsicName(intrinsic)) + ": the argument types do not combine";
        return sig;
      }
      v = float_of(v);
      sig.params = {v, v};
      if (count == 3) sig.params.push_back(intrinsic == Intrinsic::kRefract ? float1 : v);
      sig.result = v;
      return sig;
    }
    case Intrinsic::kLit:
      if (!arity(3, 3) || !numeric_args()) return sig;
      sig.params = {float1, float1, float1};
      sig.result = float4;
      return sig;
    case Intrinsic::kDeterminant:
      if (!arity(1, 1) || !numeric_args()) return sig;
      if (!IsMatrix(args[0]) || args[0]->rows != args[0]->cols) {
        sig.error = "determinant takes a square matrix";
        return sig;
      }
      sig.params = {float_of(args[0])};
      sig.result = float1;
      return sig;
    case Intrinsic::kTranspose:
      if (!arity(1, 1) || !numeric_args()) return sig;
      if (!IsMatrix(args[0])) {
        sig.error = "transpose takes a matrix";
        return sig;
      }
      sig.params = {args[0]};
      // Rows and columns swap while the base stays, so an int3x4 gives an int4x3.
      sig.result = types.Matrix(args[0]->base, args[0]->cols, args[0]->rows);
      return sig;
    case Intrinsic::kSincos:
      if (!arity(3, 3) || !numeric_args()) return sig;
      // The parameters take the shape of the angle; the output arguments' own types are checked
      // here only for being numeric. out_params runs parallel to params, with true for an argument
      // the call writes to.
      sig.params = {float_of(args[0]), float_of(args[0]), float_of(args[0])};
      sig.out_params = {false, true, true};
      sig.result = types.Void();
      return sig;
    case Intrinsic::kModf: case Intrinsic::kFrexp:
      if (!arity(2, 2) || !numeric_args()) return sig;
      sig.params = {float_of(args[0]), float_of(args[0])};
      sig.out_params = {false, true};
      sig.result = float_of(args[0]);
      return sig;
    case Intrinsic::kMul: {
      if (!arity(2, 2) || !numeric_args()) return sig;
      const Type* a = args[0];
      const Type* b = args[1];
      // Two bools multiply as int; otherwise the higher ranked base is used.
      const BaseType base = CommonBase(a->base, b->base) == BaseType::kBool ? BaseType::kInt : CommonBase(a->base, b->base);
      // Scalars are dealt with first, so the cases below meet vectors and matrices. A scalar with
      // a 3x3 gives a 3x3, and two scalars give a scalar.
      if (IsScalar(a) || IsScalar(b)) {
        const Type* r = types.WithBase(IsScalar(a) ? b : a, base);
        sig.params = {types.WithBase(a, base), types.WithBase(b, base)};
        sig.result = r;
        return sig;
      }
      if (IsVector(a) && IsVector(b)) {
        const int k = std::min(a->cols, b->cols);
        sig.params = {types.Vector(base, k), types.Vector(base, k)};
        sig.result = types.Scalar(base);
        return sig;
      }
      if (IsVector(a)) {  // row vector times matrix
        // k is the inner dimension, cut to the smaller side. A float4 times a 3x4 matrix uses
        // three components and three rows, and gives four components, one per column.
        const int k = std::min(a->cols, b->rows);
        sig.params = {types.Vector(base, k), types.Matrix(base, k, b->cols)};
        sig.result = types.Numeric(base, 1, b->cols, false);
        return sig;
      }
      if (IsVector(b)) {  // matrix times column vector
        // Here the vector is matched with the columns: a 4x3 matrix times a float4 uses three
        // components and gives four, one per row.
        const int k = std::min(a->cols, b->cols);
        sig.params = {types.Matrix(base, a->rows, k), types.Vector(base, k)};
        sig.result = types.Numeric(base, 1, a->rows, false);
        return sig;
      }
      // A 4x3 times a 4x4 has k = 3, so the second matrix is cut to 3x4 and the result is 4x4.
      const int k = std::min(a->cols, b->rows);
      sig.params = {types.Matrix(base, a->rows, k), types.Matrix(base, k, b->cols)};
      sig.result = types.Matrix(base, a->rows, b->cols);
      return sig;
    }
    // What gets past the switch is taken to be a texture intrinsic, so a new intrinsic of another
    // sort needs a case above.
    default: break;
  }
  // Texture sampling.
  const ObjectDim dim = TextureDim(intrinsic);
  const TexForm form = TextureForm(intrinsic);
  // The plain form with four arguments carries its own derivatives and gets the same parameters as
  // the grad form.
  const bool grad = form == TexForm::kGrad || (form == TexForm::kPlain && n == 4);
  // This admits 2 to 4 arguments for the plain and grad forms; the two checks after it refuse 3
  // for plain and 2 or 3 for grad.
  if (!arity(2, form == TexForm::kPlain || grad ? 4 : 2)) return sig;
  if (form == TexForm::kPlain && n == 3) {
    sig.error = std::string(IntrinsicName(intrinsic)) + " takes 2 or 4 arguments";
    return sig;
  }
  if (form == TexForm::kGrad && n != 4) {
    sig.error = std::string(IntrinsicName(intrinsic)) + " takes 4 arguments";
    return sig;
  }
  if (!IsSampler(args[0])) {
    sig.error = std::string(IntrinsicName(intrinsic)) + ": the first argument must be a sampler, not " + TypeName(args[0]);
    return sig;
  }
  // A sampler of kAny goes with every dimension, and a 2D sampler is also accepted by the tex1D
  // family; otherwise the two must match.
  if (args[0]->dim != ObjectDim::kAny && args[0]->dim != dim && !(args[0]->dim == ObjectDim::k2D && dim == ObjectDim::k1D)) {
    sig.error = std::string(IntrinsicName(intrinsic)) + " needs a " +
                (dim == ObjectDim::kCube ? "samplerCUBE" : dim == ObjectDim::k3D ? "sampler3D" : dim == ObjectDim::k2D ? "sampler2D" : "sampler1D") +
                ", not " + TypeName(args[0]);
    return sig;
  }
  for (int i = 1; i < n; ++i)
    if (!IsNumeric(args[i]) || IsMatrix(args[i])) {
      sig.error = std::string(IntrinsicName(intrinsic)) + ": argument " + std::to_string(i + 1) + " must be a vector";
      return sig;
    }
  const int width = TextureCoordWidth(dim);
  // Bias, lod and proj need four components, since the fourth carries the bias, the level or the
  // divisor that RunShader reads from coord[3]. The other forms take the bare width, so tex2D gets
  // a float2 and texCUBE a float3.
  const Type* coord = form == TexForm::kBias || form == TexForm::kLod || form == TexForm::kProj
                          ? float4
                          : types.Numeric(BaseType::kFloat, 1, width, false);
  sig.params = {args[0], coord};
  // The two derivatives have the coordinate's width, so tex2Dgrad ends up with a sampler and three
  // float2 parameters.
  if (grad) sig.params.insert(sig.params.end(), 2, types.Numeric(BaseType::kFloat, 1, width, false));
  sig.result = float4;
  return sig;
}

}  // namespace hlsl
