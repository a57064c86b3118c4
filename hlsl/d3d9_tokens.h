// Numbers of the Direct3D 9 shader token format, written from the public
// Direct3D 9 documentation ("Shader Codes" of the driver reference and the
// assembly reference): instruction opcodes, register types, declaration
// usages, sampler texture types and comparisons.
#pragma once

#include <cstdint>

namespace hlsl::d3d9 {

// D3DSHADER_INSTRUCTION_OPCODE_TYPE
enum Opcode : std::uint32_t {
  kNop = 0, kMov = 1, kAdd = 2, kSub = 3, kMad = 4, kMul = 5, kRcp = 6, kRsq = 7, kDp3 = 8, kDp4 = 9,
  kMin = 10, kMax = 11, kSlt = 12, kSge = 13, kExp = 14, kLog = 15, kLit = 16, kDst = 17, kLrp = 18, kFrc = 19,
  kDcl = 31, kPow = 32, kCrs = 33, kSgn = 34, kAbs = 35, kNrm = 36, kSinCos = 37, kRep = 38, kEndRep = 39,
  kIf = 40, kIfc = 41, kElse = 42, kEndIf = 43, kBreak = 44, kBreakc = 45, kMova = 46, kDefB = 47, kDefI = 48,
  kTexKill = 65, kTex = 66, kExpP = 78, kLogP = 79, kDef = 81, kCmp = 88, kDp2Add = 90, kDsx = 91, kDsy = 92,
  kTexLdd = 93, kSetP = 94, kTexLdl = 95, kBreakP = 96,
  kComment = 0xFFFE, kEnd = 0xFFFF,
};

// D3DSHADER_PARAM_REGISTER_TYPE
enum RegisterType : int {
  kTemp = 0, kInput = 1, kConst = 2, kTexture = 3, kAddress = 3, kRastOut = 4, kAttrOut = 5, kTexCrdOut = 6,
  kOutput = 6, kConstInt = 7, kColorOut = 8, kDepthOut = 9, kSampler = 10, kConstBool = 14, kLoop = 15,
  kMisc = 17, kLabel = 18, kPredicate = 19,
};

// Rasteriser outputs (kRastOut) and the misc registers of ps_3_0.
constexpr int kRastPosition = 0, kRastFog = 1, kRastPointSize = 2;
constexpr int kMiscPosition = 0, kMiscFace = 1;

// D3DDECLUSAGE
enum Usage : int {
  kUsagePosition = 0, kUsageBlendWeight = 1, kUsageBlendIndices = 2, kUsageNormal = 3, kUsagePSize = 4,
  kUsageTexCoord = 5, kUsageTangent = 6, kUsageBinormal = 7, kUsageTessFactor = 8, kUsagePositionT = 9,
  kUsageColor = 10, kUsageFog = 11, kUsageDepth = 12, kUsageSample = 13,
};

// D3DSAMPLER_TEXTURE_TYPE (bits 27..30 of a sampler declaration)
enum SamplerTextureType : int { kTexture2D = 2, kTextureCube = 3, kTextureVolume = 4 };

// Comparisons in bits 16..18 of ifc, breakc and setp.
enum Comparison : int { kGreater = 1, kEqual = 2, kGreaterEqual = 3, kLess = 4, kNotEqual = 5, kLessEqual = 6 };

// texld controls (bits 16..17)
constexpr std::uint32_t kTexLdProject = 1, kTexLdBias = 2;

// Source modifiers (bits 24..27)
enum SourceModifier : int { kModNone = 0, kModNegate = 1, kModAbs = 11, kModAbsNegate = 12 };

// Result modifier: saturate (bit 20)
constexpr std::uint32_t kResultSaturate = 1;
constexpr std::uint32_t kResultCentroid = 4;

constexpr std::uint32_t kVertexVersion = 0xFFFE0000, kPixelVersion = 0xFFFF0000;
constexpr std::uint32_t kEndToken = 0x0000FFFF;

// sincos of shader model 2 takes two constant registers with these values.
constexpr float kSinCosConst1[4] = {-1.5500992e-006f, -2.1701389e-005f, 0.0026041667f, 0.00026041668f};
constexpr float kSinCosConst2[4] = {-0.020833334f, -0.12500000f, 1.0f, 0.50000000f};

}  // namespace hlsl::d3d9
