// The intrinsic functions: their names and how each one's argument and
// result types follow from the arguments given.
#pragma once

#include <string>
#include <vector>

#include "hlsl/types.h"

namespace hlsl {

enum class Intrinsic {
  kAbs, kAcos, kAll, kAny, kAsin, kAtan, kAtan2, kCeil, kClamp, kClip, kCos, kCosh, kCross, kDdx, kDdy,
  kDegrees, kDeterminant, kDistance, kDot, kExp, kExp2, kFaceforward, kFloor, kFmod, kFrac, kFrexp,
  kIsfinite, kIsinf, kIsnan, kLdexp, kLength, kLerp, kLit, kLog, kLog2, kLog10, kMax, kMin, kModf, kMul,
  kNoise, kNormalize, kPow, kRadians, kReflect, kRefract, kRound, kRsqrt, kSaturate, kSign, kSin, kSincos,
  kSinh, kSmoothstep, kSqrt, kStep, kTan, kTanh, kTranspose, kTrunc,
  kD3DColorToUByte4, kDst, kFwidth, kMad, kRcp,
  // Texture sampling: dimension x form.
  kTex1D, kTex1DBias, kTex1DGrad, kTex1DLod, kTex1DProj,
  kTex2D, kTex2DBias, kTex2DGrad, kTex2DLod, kTex2DProj,
  kTex3D, kTex3DBias, kTex3DGrad, kTex3DLod, kTex3DProj,
  kTexCube, kTexCubeBias, kTexCubeGrad, kTexCubeLod, kTexCubeProj,
  kCount
};

// -1 when `name` is no intrinsic.
int FindIntrinsic(const std::string& name);
const char* IntrinsicName(Intrinsic intrinsic);

enum class TexForm { kPlain, kBias, kGrad, kLod, kProj };
bool IsTextureIntrinsic(Intrinsic intrinsic);
TexForm TextureForm(Intrinsic intrinsic);
ObjectDim TextureDim(Intrinsic intrinsic);
int TextureCoordWidth(ObjectDim dim);

struct IntrinsicSignature {
  const Type* result = nullptr;
  std::vector<const Type*> params;  // what each argument is converted to
  std::vector<bool> out_params;     // arguments written by the call
  std::string error;                // why the arguments do not fit
};

// The signature for these argument types.
IntrinsicSignature ResolveIntrinsic(Intrinsic intrinsic, const std::vector<const Type*>& args, TypeTable& types);

// The shape two numeric types combine to (component-wise operations);
// null when they do not combine. One component goes with any shape,
// vectors and matrices combine with their own kind (the smaller size), a
// vector with a matrix only of one row or column. `truncated` tells that
// a vector or matrix lost components.
const Type* CommonType(const Type* a, const Type* b, TypeTable& types, bool& truncated);
BaseType CommonBase(BaseType a, BaseType b);

}  // namespace hlsl
