/*
 * Translates the state names and symbolic values of effect passes and samplers into the numbers
 * Direct3D 9 uses. Constant tables hold one row per state, with its group, its number within the
 * group, the kind of value it takes and, where it has named values, a list of them. A caller first
 * finds the row with FindPassState or FindSamplerState, then hands it to FindStateValue to resolve
 * a word against that row's own list. Lookups ignore case by raising the input to upper case, so
 * names in the tables must be written in upper case. Nothing here changes after start-up, and the
 * rows returned point into the tables.
 */
#include "hlsl/states.h"

#include <cctype>

namespace hlsl {

namespace {

// Short names that keep the table rows below readable. Kinds decide more than layout: Truth uses
// them to tell which states accept TRUE and FALSE.
constexpr StateKind kBool = StateKind::kBool, kDword = StateKind::kDword, kFloat = StateKind::kFloat,
                    kEnum = StateKind::kEnum, kFlags = StateKind::kFlags, kVector = StateKind::kVector;
// Groups that fill many rows get a short name, while the light switch, the shader constants, the
// vertex format and the N-patch mode are spelled out in their rows.
constexpr StateGroup kRender = StateGroup::kRender, kSampler = StateGroup::kSampler, kStage = StateGroup::kTextureStage,
                     kLight = StateGroup::kLight, kMaterial = StateGroup::kMaterial, kTransform = StateGroup::kTransform;

// Each list ends with a null name, which is where FindStateValue stops; a list without it would be
// read past its end. Names are stored without their Direct3D prefix, so D3DBLEND_SRCALPHA is found
// as SRCALPHA and gives 5.
const EnumValue kBlend[] = {{"ZERO", 1}, {"ONE", 2}, {"SRCCOLOR", 3}, {"INVSRCCOLOR", 4}, {"SRCALPHA", 5}, {"INVSRCALPHA", 6},
                            {"DESTALPHA", 7}, {"INVDESTALPHA", 8}, {"DESTCOLOR", 9}, {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11},
                            {"BOTHSRCALPHA", 12}, {"BOTHINVSRCALPHA", 13}, {"BLENDFACTOR", 14}, {"INVBLENDFACTOR", 15}, {nullptr, 0}};
// Used by the depth, alpha and both stencil tests alike, so D3DCMP_LESSEQUAL gives 4 in each of
// them.
const EnumValue kCompare[] = {{"NEVER", 1}, {"LESS", 2}, {"EQUAL", 3}, {"LESSEQUAL", 4}, {"GREATER", 5}, {"NOTEQUAL", 6},
                              {"GREATEREQUAL", 7}, {"ALWAYS", 8}, {nullptr, 0}};
// The same word can mean different numbers in different lists: NONE is 1 here but 0 for fog and
// filters. This is why a value can be resolved only together with its state.
const EnumValue kCull[] = {{"NONE", 1}, {"CW", 2}, {"CCW", 3}, {nullptr, 0}};
const EnumValue kFill[] = {{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}, {nullptr, 0}};
const EnumValue kShade[] = {{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}, {nullptr, 0}};
// Serves both the table and the vertex fog mode, which differ only in their state number.
const EnumValue kFog[] = {{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}, {nullptr, 0}};
// ZERO is 2 here and 1 among the blend factors, so the two lists cannot be merged. The CCW_ states
// for the other face share this list.
const EnumValue kStencilOp[] = {{"KEEP", 1}, {"ZERO", 2}, {"REPLACE", 3}, {"INCRSAT", 4}, {"DECRSAT", 5}, {"INVERT", 6},
                                {"INCR", 7}, {"DECR", 8}, {nullptr, 0}};
const EnumValue kMaterialSource[] = {{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}, {nullptr, 0}};
const EnumValue kBlendOp[] = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}, {nullptr, 0}};
// TRUE and FALSE are listed although FindStateValue knows them for enum states anyway; the list
// adds USEW and is searched first.
const EnumValue kZBuffer[] = {{"FALSE", 0}, {"TRUE", 1}, {"USEW", 2}, {nullptr, 0}};
// These are single bits meant to be combined: RED and GREEN together make 1 | 2 = 3, and all four
// make 15.
const EnumValue kColorWrite[] = {{"RED", 1}, {"GREEN", 2}, {"BLUE", 4}, {"ALPHA", 8}, {nullptr, 0}};
// Two spellings share the bits: U and 0 are both 1, V and 1 both 2, W and 2 both 4, while the
// fourth coordinate has only the digit. The digits are what remains of D3DWRAPCOORD_0 to
// D3DWRAPCOORD_3 once the prefix is cut.
const EnumValue kWrap[] = {{"U", 1}, {"V", 2}, {"W", 4}, {"0", 1}, {"1", 2}, {"2", 4}, {"3", 8}, {nullptr, 0}};
// D3DCLIPPLANE0 has no underscore, so FindStateValue does not cut its prefix. Both spellings
// therefore need an entry of their own.
const EnumValue kClipPlanes[] = {{"CLIPPLANE0", 1},     {"CLIPPLANE1", 2},     {"CLIPPLANE2", 4},     {"CLIPPLANE3", 8},
                                 {"CLIPPLANE4", 16},    {"CLIPPLANE5", 32},    {"D3DCLIPPLANE0", 1},  {"D3DCLIPPLANE1", 2},
                                 {"D3DCLIPPLANE2", 4},  {"D3DCLIPPLANE3", 8},  {"D3DCLIPPLANE4", 16}, {"D3DCLIPPLANE5", 32},
                                 {nullptr, 0}};
// The numbers do not follow the names: 0WEIGHTS is 256, not 0, which is DISABLE. The names begin
// with a digit because D3DVBF_1WEIGHTS loses everything up to its underscore.
const EnumValue kVertexBlend[] = {{"DISABLE", 0}, {"1WEIGHTS", 1}, {"2WEIGHTS", 2}, {"3WEIGHTS", 3},
                                  {"TWEENING", 255}, {"0WEIGHTS", 256}, {nullptr, 0}};
const EnumValue kPatchEdge[] = {{"DISCRETE", 0}, {"CONTINUOUS", 1}, {nullptr, 0}};
// The numbers run against intuition, as ENABLE is 0 and DISABLE is 1. They are Direct3D's own
// values and must not be swapped.
const EnumValue kMonitorToken[] = {{"ENABLE", 0}, {"DISABLE", 1}, {nullptr, 0}};
// The value is the degree itself, so there is a gap at 4 between CUBIC and QUINTIC.
const EnumValue kDegree[] = {{"LINEAR", 1}, {"QUADRATIC", 2}, {"CUBIC", 3}, {"QUINTIC", 5}, {nullptr, 0}};
const EnumValue kAddress[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}, {nullptr, 0}};
// Shared by the magnification, minification and mip filters. The list does not tell which filter
// suits which of the three; it only turns names into numbers.
const EnumValue kFilter[] = {{"NONE", 0},          {"POINT", 1},         {"LINEAR", 2},        {"ANISOTROPIC", 3},
                             {"FLATCUBIC", 4},     {"GAUSSIANCUBIC", 5}, {"PYRAMIDALQUAD", 6}, {"GAUSSIANQUAD", 7},
                             {"CONVOLUTIONMONO", 8}, {nullptr, 0}};
// Some names contain an underscore themselves. D3DTOP_MODULATEALPHA_ADDCOLOR still matches,
// because only the text up to the first underscore is removed, and the bare name is left whole as
// it does not start with D3D.
const EnumValue kTextureOp[] = {
    {"DISABLE", 1}, {"SELECTARG1", 2}, {"SELECTARG2", 3}, {"MODULATE", 4}, {"MODULATE2X", 5}, {"MODULATE4X", 6},
    {"ADD", 7}, {"ADDSIGNED", 8}, {"ADDSIGNED2X", 9}, {"SUBTRACT", 10}, {"ADDSMOOTH", 11}, {"BLENDDIFFUSEALPHA", 12},
    {"BLENDTEXTUREALPHA", 13}, {"BLENDFACTORALPHA", 14}, {"BLENDTEXTUREALPHAPM", 15}, {"BLENDCURRENTALPHA", 16},
    {"PREMODULATE", 17}, {"MODULATEALPHA_ADDCOLOR", 18}, {"MODULATECOLOR_ADDALPHA", 19},
    {"MODULATEINVALPHA_ADDCOLOR", 20}, {"MODULATEINVCOLOR_ADDALPHA", 21}, {"BUMPENVMAP", 22},
    {"BUMPENVMAPLUMINANCE", 23}, {"DOTPRODUCT3", 24}, {"MULTIPLYADD", 25}, {"LERP", 26}, {nullptr, 0}};
// D3DTA: a selector with modifier bits.
const EnumValue kTextureArg[] = {{"DIFFUSE", 0}, {"CURRENT", 1}, {"TEXTURE", 2}, {"TFACTOR", 3}, {"SPECULAR", 4},
                                 {"TEMP", 5}, {"CONSTANT", 6}, {"COMPLEMENT", 0x10}, {"ALPHAREPLICATE", 0x20}, {nullptr, 0}};
// D3DTSS_TCI_*: a coordinate set with its generation mode.
const EnumValue kTexCoordIndex[] = {{"PASSTHRU", 0}, {"CAMERASPACENORMAL", 0x10000}, {"CAMERASPACEPOSITION", 0x20000},
                                    {"CAMERASPACEREFLECTIONVECTOR", 0x30000}, {"SPHEREMAP", 0x40000},
                                    {"TCI_PASSTHRU", 0}, {"TCI_CAMERASPACENORMAL", 0x10000},
                                    {"TCI_CAMERASPACEPOSITION", 0x20000}, {"TCI_CAMERASPACEREFLECTIONVECTOR", 0x30000},
                                    {"TCI_SPHEREMAP", 0x40000}, {nullptr, 0}};
// The counts are plain numbers and PROJECTED is a separate bit, so COUNT3 with PROJECTED makes 3 |
// 256 = 259. Two counts must not be combined: COUNT1 | COUNT2 equals COUNT3.
const EnumValue kTransformFlags[] = {{"DISABLE", 0}, {"COUNT1", 1}, {"COUNT2", 2}, {"COUNT3", 3}, {"COUNT4", 4},
                                     {"PROJECTED", 256}, {nullptr, 0}};
// POINT is a light here, but a fill mode and a filter in other lists; it happens to be 1 in all
// three.
const EnumValue kLightType[] = {{"POINT", 1}, {"SPOT", 2}, {"DIRECTIONAL", 3}, {nullptr, 0}};
// A vertex format combines one position, optional parts and one texture count: XYZ, NORMAL and
// TEX1 make 0x2 | 0x10 | 0x100 = 0x112. Positions and counts are numbers within their own bits,
// not single flags, so XYZ | XYZRHW equals XYZB1 and TEX1 | TEX2 equals TEX3.
const EnumValue kFvf[] = {{"XYZ", 0x2}, {"XYZRHW", 0x4}, {"XYZB1", 0x6}, {"XYZB2", 0x8}, {"XYZB3", 0xA}, {"XYZB4", 0xC},
                          {"XYZB5", 0xE}, {"XYZW", 0x4002}, {"NORMAL", 0x10}, {"PSIZE", 0x20}, {"DIFFUSE", 0x40},
                          {"SPECULAR", 0x80}, {"TEX0", 0x000}, {"TEX1", 0x100}, {"TEX2", 0x200}, {"TEX3", 0x300},
                          {"TEX4", 0x400}, {"TEX5", 0x500}, {"TEX6", 0x600}, {"TEX7", 0x700}, {"TEX8", 0x800},
                          {"LASTBETA_UBYTE4", 0x1000}, {"LASTBETA_D3DCOLOR", 0x8000}, {nullptr, 0}};

// D3DRENDERSTATETYPE
const StateInfo kRenderStates[] = {
    {"ZENABLE", kRender, 7, kEnum, kZBuffer, 0}, {"FILLMODE", kRender, 8, kEnum, kFill, 0},
    {"SHADEMODE", kRender, 9, kEnum, kShade, 0}, {"ZWRITEENABLE", kRender, 14, kBool, nullptr, 0},
    {"ALPHATESTENABLE", kRender, 15, kBool, nullptr, 0}, {"LASTPIXEL", kRender, 16, kBool, nullptr, 0},
    {"SRCBLEND", kRender, 19, kEnum, kBlend, 0}, {"DESTBLEND", kRender, 20, kEnum, kBlend, 0},
    {"CULLMODE", kRender, 22, kEnum, kCull, 0}, {"ZFUNC", kRender, 23, kEnum, kCompare, 0},
    {"ALPHAREF", kRender, 24, kDword, nullptr, 0}, {"ALPHAFUNC", kRender, 25, kEnum, kCompare, 0},
    {"DITHERENABLE", kRender, 26, kBool, nullptr, 0}, {"ALPHABLENDENABLE", kRender, 27, kBool, nullptr, 0},
    {"FOGENABLE", kRender, 28, kBool, nullptr, 0}, {"SPECULARENABLE", kRender, 29, kBool, nullptr, 0},
    {"FOGCOLOR", kRender, 34, kDword, nullptr, 0}, {"FOGTABLEMODE", kRender, 35, kEnum, kFog, 0},
    {"FOGSTART", kRender, 36, kFloat, nullptr, 0}, {"FOGEND", kRender, 37, kFloat, nullptr, 0},
    {"FOGDENSITY", kRender, 38, kFloat, nullptr, 0}, {"RANGEFOGENABLE", kRender, 48, kBool, nullptr, 0},
    {"STENCILENABLE", kRender, 52, kBool, nullptr, 0}, {"STENCILFAIL", kRender, 53, kEnum, kStencilOp, 0},
    {"STENCILZFAIL", kRender, 54, kEnum, kStencilOp, 0}, {"STENCILPASS", kRender, 55, kEnum, kStencilOp, 0},
    {"STENCILFUNC", kRender, 56, kEnum, kCompare, 0}, {"STENCILREF", kRender, 57, kDword, nullptr, 0},
    {"STENCILMASK", kRender, 58, kDword, nullptr, 0}, {"STENCILWRITEMASK", kRender, 59, kDword, nullptr, 0},
    {"TEXTUREFACTOR", kRender, 60, kDword, nullptr, 0},
    {"WRAP0", kRender, 128, kFlags, kWrap, 0}, {"WRAP1", kRender, 129, kFlags, kWrap, 0},
    {"WRAP2", kRender, 130, kFlags, kWrap, 0}, {"WRAP3", kRender, 131, kFlags, kWrap, 0},
    {"WRAP4", kRender, 132, kFlags, kWrap, 0}, {"WRAP5", kRender, 133, kFlags, kWrap, 0},
    {"WRAP6", kRender, 134, kFlags, kWrap, 0}, {"WRAP7", kRender, 135, kFlags, kWrap, 0},
    {"CLIPPING", kRender, 136, kBool, nullptr, 0}, {"LIGHTING", kRender, 137, kBool, nullptr, 0},
    {"AMBIENT", kRender, 139, kDword, nullptr, 0}, {"FOGVERTEXMODE", kRender, 140, kEnum, kFog, 0},
    {"COLORVERTEX", kRender, 141, kBool, nullptr, 0}, {"LOCALVIEWER", kRender, 142, kBool, nullptr, 0},
    {"NORMALIZENORMALS", kRender, 143, kBool, nullptr, 0},
    {"DIFFUSEMATERIALSOURCE", kRender, 145, kEnum, kMaterialSource, 0},
    {"SPECULARMATERIALSOURCE", kRender, 146, kEnum, kMaterialSource, 0},
    {"AMBIENTMATERIALSOURCE", kRender, 147, kEnum, kMaterialSource, 0},
    {"EMISSIVEMATERIALSOURCE", kRender, 148, kEnum, kMaterialSource, 0},
    {"VERTEXBLEND", kRender, 151, kEnum, kVertexBlend, 0}, {"CLIPPLANEENABLE", kRender, 152, kFlags, kClipPlanes, 0},
    {"POINTSIZE", kRender, 154, kFloat, nullptr, 0}, {"POINTSIZE_MIN", kRender, 155, kFloat, nullptr, 0},
    {"POINTSPRITEENABLE", kRender, 156, kBool, nullptr, 0}, {"POINTSCALEENABLE", kRender, 157, kBool, nullptr, 0},
    {"POINTSCALE_A", kRender, 158, kFloat, nullptr, 0}, {"POINTSCALE_B", kRender, 159, kFloat, nullptr, 0},
    {"POINTSCALE_C", kRender, 160, kFloat, nullptr, 0}, {"MULTISAMPLEANTIALIAS", kRender, 161, kBool, nullptr, 0},
    {"MULTISAMPLEMASK", kRender, 162, kDword, nullptr, 0}, {"PATCHEDGESTYLE", kRender, 163, kEnum, kPatchEdge, 0},
    {"DEBUGMONITORTOKEN", kRender, 165, kEnum, kMonitorToken, 0}, {"POINTSIZE_MAX", kRender, 166, kFloat, nullptr, 0},
    {"INDEXEDVERTEXBLENDENABLE", kRender, 167, kBool, nullptr, 0},
    {"COLORWRITEENABLE", kRender, 168, kFlags, kColorWrite, 0}, {"TWEENFACTOR", kRender, 170, kFloat, nullptr, 0},
    {"BLENDOP", kRender, 171, kEnum, kBlendOp, 0}, {"POSITIONDEGREE", kRender, 172, kEnum, kDegree, 0},
    {"NORMALDEGREE", kRender, 173, kEnum, kDegree, 0}, {"SCISSORTESTENABLE", kRender, 174, kBool, nullptr, 0},
    {"SLOPESCALEDEPTHBIAS", kRender, 175, kFloat, nullptr, 0},
    {"ANTIALIASEDLINEENABLE", kRender, 176, kBool, nullptr, 0},
    {"MINTESSELLATIONLEVEL", kRender, 178, kFloat, nullptr, 0}, {"MAXTESSELLATIONLEVEL", kRender, 179, kFloat, nullptr, 0},
    {"ADAPTIVETESS_X", kRender, 180, kFloat, nullptr, 0}, {"ADAPTIVETESS_Y", kRender, 181, kFloat, nullptr, 0},
    {"ADAPTIVETESS_Z", kRender, 182, kFloat, nullptr, 0}, {"ADAPTIVETESS_W", kRender, 183, kFloat, nullptr, 0},
    {"ENABLEADAPTIVETESSELLATION", kRender, 184, kBool, nullptr, 0},
    {"TWOSIDEDSTENCILMODE", kRender, 185, kBool, nullptr, 0}, {"CCW_STENCILFAIL", kRender, 186, kEnum, kStencilOp, 0},
    {"CCW_STENCILZFAIL", kRender, 187, kEnum, kStencilOp, 0}, {"CCW_STENCILPASS", kRender, 188, kEnum, kStencilOp, 0},
    {"CCW_STENCILFUNC", kRender, 189, kEnum, kCompare, 0}, {"COLORWRITEENABLE1", kRender, 190, kFlags, kColorWrite, 0},
    {"COLORWRITEENABLE2", kRender, 191, kFlags, kColorWrite, 0},
    {"COLORWRITEENABLE3", kRender, 192, kFlags, kColorWrite, 0}, {"BLENDFACTOR", kRender, 193, kDword, nullptr, 0},
    {"SRGBWRITEENABLE", kRender, 194, kBool, nullptr, 0}, {"DEPTHBIAS", kRender, 195, kFloat, nullptr, 0},
    {"WRAP8", kRender, 198, kFlags, kWrap, 0}, {"WRAP9", kRender, 199, kFlags, kWrap, 0},
    {"WRAP10", kRender, 200, kFlags, kWrap, 0}, {"WRAP11", kRender, 201, kFlags, kWrap, 0},
    {"WRAP12", kRender, 202, kFlags, kWrap, 0}, {"WRAP13", kRender, 203, kFlags, kWrap, 0},
    {"WRAP14", kRender, 204, kFlags, kWrap, 0}, {"WRAP15", kRender, 205, kFlags, kWrap, 0},
    {"SEPARATEALPHABLENDENABLE", kRender, 206, kBool, nullptr, 0},
    {"SRCBLENDALPHA", kRender, 207, kEnum, kBlend, 0}, {"DESTBLENDALPHA", kRender, 208, kEnum, kBlend, 0},
    {"BLENDOPALPHA", kRender, 209, kEnum, kBlendOp, 0},
};

// D3DSAMPLERSTATETYPE
const StateInfo kSamplerStates[] = {
    {"ADDRESSU", kSampler, 1, kEnum, kAddress, 0}, {"ADDRESSV", kSampler, 2, kEnum, kAddress, 0},
    {"ADDRESSW", kSampler, 3, kEnum, kAddress, 0}, {"BORDERCOLOR", kSampler, 4, kDword, nullptr, 0},
    {"MAGFILTER", kSampler, 5, kEnum, kFilter, 0}, {"MINFILTER", kSampler, 6, kEnum, kFilter, 0},
    {"MIPFILTER", kSampler, 7, kEnum, kFilter, 0}, {"MIPMAPLODBIAS", kSampler, 8, kFloat, nullptr, 0},
    {"MAXMIPLEVEL", kSampler, 9, kDword, nullptr, 0}, {"MAXANISOTROPY", kSampler, 10, kDword, nullptr, 0},
    {"SRGBTEXTURE", kSampler, 11, kBool, nullptr, 0}, {"ELEMENTINDEX", kSampler, 12, kDword, nullptr, 0},
    {"DMAPOFFSET", kSampler, 13, kDword, nullptr, 0},
};

// The other states of a pass: D3DTEXTURESTAGESTATETYPE; the members of
// D3DLIGHT9 and D3DMATERIAL9 by their 32-bit word; D3DTRANSFORMSTATETYPE;
// the shader constants; the vertex format and the N-patch mode.
const StateInfo kOtherStates[] = {
    {"COLOROP", kStage, 1, kEnum, kTextureOp, 0}, {"COLORARG0", kStage, 26, kFlags, kTextureArg, 0},
    {"COLORARG1", kStage, 2, kFlags, kTextureArg, 0}, {"COLORARG2", kStage, 3, kFlags, kTextureArg, 0},
    {"ALPHAOP", kStage, 4, kEnum, kTextureOp, 0}, {"ALPHAARG0", kStage, 27, kFlags, kTextureArg, 0},
    {"ALPHAARG1", kStage, 5, kFlags, kTextureArg, 0}, {"ALPHAARG2", kStage, 6, kFlags, kTextureArg, 0},
    {"RESULTARG", kStage, 28, kFlags, kTextureArg, 0}, {"BUMPENVMAT00", kStage, 7, kFloat, nullptr, 0},
    {"BUMPENVMAT01", kStage, 8, kFloat, nullptr, 0}, {"BUMPENVMAT10", kStage, 9, kFloat, nullptr, 0},
    {"BUMPENVMAT11", kStage, 10, kFloat, nullptr, 0}, {"BUMPENVLSCALE", kStage, 22, kFloat, nullptr, 0},
    {"BUMPENVLOFFSET", kStage, 23, kFloat, nullptr, 0}, {"TEXCOORDINDEX", kStage, 11, kFlags, kTexCoordIndex, 0},
    {"TEXTURETRANSFORMFLAGS", kStage, 24, kFlags, kTransformFlags, 0}, {"CONSTANT", kStage, 32, kDword, nullptr, 0},
    {"LIGHTTYPE", kLight, 0, kEnum, kLightType, 0}, {"LIGHTDIFFUSE", kLight, 1, kVector, nullptr, 4},
    {"LIGHTSPECULAR", kLight, 5, kVector, nullptr, 4}, {"LIGHTAMBIENT", kLight, 9, kVector, nullptr, 4},
    {"LIGHTPOSITION", kLight, 13, kVector, nullptr, 3}, {"LIGHTDIRECTION", kLight, 16, kVector, nullptr, 3},
    {"LIGHTRANGE", kLight, 19, kFloat, nullptr, 0}, {"LIGHTFALLOFF", kLight, 20, kFloat, nullptr, 0},
    {"LIGHTATTENUATION0", kLight, 21, kFloat, nullptr, 0}, {"LIGHTATTENUATION1", kLight, 22, kFloat, nullptr, 0},
    {"LIGHTATTENUATION2", kLight, 23, kFloat, nullptr, 0}, {"LIGHTTHETA", kLight, 24, kFloat, nullptr, 0},
    {"LIGHTPHI", kLight, 25, kFloat, nullptr, 0}, {"LIGHTENABLE", StateGroup::kLightEnable, 0, kBool, nullptr, 0},
    {"MATERIALDIFFUSE", kMaterial, 0, kVector, nullptr, 4}, {"MATERIALAMBIENT", kMaterial, 4, kVector, nullptr, 4},
    {"MATERIALSPECULAR", kMaterial, 8, kVector, nullptr, 4}, {"MATERIALEMISSIVE", kMaterial, 12, kVector, nullptr, 4},
    {"MATERIALPOWER", kMaterial, 16, kFloat, nullptr, 0},
    {"WORLDTRANSFORM", kTransform, 256, kVector, nullptr, 16}, {"VIEWTRANSFORM", kTransform, 2, kVector, nullptr, 16},
    {"PROJECTIONTRANSFORM", kTransform, 3, kVector, nullptr, 16},
    {"TEXTURETRANSFORM", kTransform, 16, kVector, nullptr, 16},
    {"VERTEXSHADERCONSTANT", StateGroup::kVertexConstantF, 0, kVector, nullptr, 0},
    {"VERTEXSHADERCONSTANTF", StateGroup::kVertexConstantF, 0, kVector, nullptr, 0},
    {"VERTEXSHADERCONSTANT1", StateGroup::kVertexConstantF, 0, kVector, nullptr, 4},
    {"VERTEXSHADERCONSTANT2", StateGroup::kVertexConstantF, 0, kVector, nullptr, 8},
    {"VERTEXSHADERCONSTANT3", StateGroup::kVertexConstantF, 0, kVector, nullptr, 12},
    {"VERTEXSHADERCONSTANT4", StateGroup::kVertexConstantF, 0, kVector, nullptr, 16},
    {"VERTEXSHADERCONSTANTI", StateGroup::kVertexConstantI, 0, kVector, nullptr, 0},
    {"VERTEXSHADERCONSTANTB", StateGroup::kVertexConstantB, 0, kVector, nullptr, 0},
    {"PIXELSHADERCONSTANT", StateGroup::kPixelConstantF, 0, kVector, nullptr, 0},
    {"PIXELSHADERCONSTANTF", StateGroup::kPixelConstantF, 0, kVector, nullptr, 0},
    {"PIXELSHADERCONSTANT1", StateGroup::kPixelConstantF, 0, kVector, nullptr, 4},
    {"PIXELSHADERCONSTANT2", StateGroup::kPixelConstantF, 0, kVector, nullptr, 8},
    {"PIXELSHADERCONSTANT3", StateGroup::kPixelConstantF, 0, kVector, nullptr, 12},
    {"PIXELSHADERCONSTANT4", StateGroup::kPixelConstantF, 0, kVector, nullptr, 16},
    {"PIXELSHADERCONSTANTI", StateGroup::kPixelConstantI, 0, kVector, nullptr, 0},
    {"PIXELSHADERCONSTANTB", StateGroup::kPixelConstantB, 0, kVector, nullptr, 0},
    {"FVF", StateGroup::kFvf, 0, kFlags, kFvf, 0}, {"NPATCHMODE", StateGroup::kNPatchMode, 0, kFloat, nullptr, 0},
};

std::string Upper(const std::string& s) {
  std::string out;
  // toupper is undefined for negative values other than EOF, and a plain char above 127 can be
  // negative, hence the step through unsigned char.
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Taking the array by reference lets the compiler deduce its length, so state tables need no
// closing null row, unlike the value lists. `upper` must already be in upper case, since the
// comparison is exact.
template <std::size_t N>
const StateInfo* Find(const StateInfo (&table)[N], const std::string& upper) {
  for (const StateInfo& s : table)
    if (upper == s.name) return &s;
  return nullptr;
}

// Floats, vectors and combined flags are left out, so TRUE is not a value for FOGSTART or
// COLORWRITEENABLE, while ALPHAREF takes it as 1.
bool Truth(StateKind kind) { return kind == kBool || kind == kDword || kind == kEnum; }

}  // namespace

// A pass may set states of every group, so all three tables are searched. No name occurs in more
// than one of them, so the order does not affect the result; a new name must keep to that or it
// would hide a later one. An unknown name gives null.
const StateInfo* FindPassState(const std::string& name) {
  const std::string upper = Upper(name);
  if (const StateInfo* s = Find(kRenderStates, upper)) return s;
  if (const StateInfo* s = Find(kSamplerStates, upper)) return s;
  return Find(kOtherStates, upper);
}

// Inside a sampler only the sampler table counts, so ZENABLE gives null here although
// FindPassState knows it.
const StateInfo* FindSamplerState(const std::string& name) { return Find(kSamplerStates, Upper(name)); }

// Resolves one word at a time; for a flags state the result is that word's bits alone. `value` is
// written only on success, so after false it still holds what the caller put there.
bool FindStateValue(const StateInfo& state, const std::string& name, std::uint32_t& value) {
  std::string upper = Upper(name);
  const std::size_t underscore = upper.find('_');
  // The prefix goes only if the word starts with D3D and has an underscore: D3DCULL_CCW becomes
  // CCW, while TCI_SPHEREMAP stays whole. Cutting at the first underscore turns
  // D3DTSS_TCI_SPHEREMAP into TCI_SPHEREMAP, which is why that list carries the TCI_ names too.
  if (upper.rfind("D3D", 0) == 0 && underscore != std::string::npos) upper = upper.substr(underscore + 1);
  // States without named values have a null list and go straight to the test for TRUE and FALSE.
  if (state.values)
    for (const EnumValue* v = state.values; v->name; ++v)
      if (upper == v->name) {
        value = v->value;
        return true;
      }
  // Comes after the list, so a state's own entry for the word wins over the general 1 and 0.
  if (Truth(state.kind) && (upper == "TRUE" || upper == "FALSE")) {
    value = upper == "TRUE";
    return true;
  }
  return false;
}

}  // namespace hlsl
