#include "hlsl/states.h"

#include <cctype>

namespace hlsl {

namespace {

const EnumValue kBlend[] = {{"ZERO", 1}, {"ONE", 2}, {"SRCCOLOR", 3}, {"INVSRCCOLOR", 4}, {"SRCALPHA", 5}, {"INVSRCALPHA", 6},
                            {"DESTALPHA", 7}, {"INVDESTALPHA", 8}, {"DESTCOLOR", 9}, {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11},
                            {"BOTHSRCALPHA", 12}, {"BOTHINVSRCALPHA", 13}, {"BLENDFACTOR", 14}, {"INVBLENDFACTOR", 15}, {nullptr, 0}};
const EnumValue kCompare[] = {{"NEVER", 1}, {"LESS", 2}, {"EQUAL", 3}, {"LESSEQUAL", 4}, {"GREATER", 5}, {"NOTEQUAL", 6},
                              {"GREATEREQUAL", 7}, {"ALWAYS", 8}, {nullptr, 0}};
const EnumValue kCull[] = {{"NONE", 1}, {"CW", 2}, {"CCW", 3}, {nullptr, 0}};
const EnumValue kFill[] = {{"POINT", 1}, {"WIREFRAME", 2}, {"SOLID", 3}, {nullptr, 0}};
const EnumValue kShade[] = {{"FLAT", 1}, {"GOURAUD", 2}, {"PHONG", 3}, {nullptr, 0}};
const EnumValue kFog[] = {{"NONE", 0}, {"EXP", 1}, {"EXP2", 2}, {"LINEAR", 3}, {nullptr, 0}};
const EnumValue kStencilOp[] = {{"KEEP", 1}, {"ZERO", 2}, {"REPLACE", 3}, {"INCRSAT", 4}, {"DECRSAT", 5}, {"INVERT", 6},
                                {"INCR", 7}, {"DECR", 8}, {nullptr, 0}};
const EnumValue kMaterialSource[] = {{"MATERIAL", 0}, {"COLOR1", 1}, {"COLOR2", 2}, {nullptr, 0}};
const EnumValue kBlendOp[] = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}, {"MIN", 4}, {"MAX", 5}, {nullptr, 0}};
const EnumValue kZBuffer[] = {{"FALSE", 0}, {"TRUE", 1}, {"USEW", 2}, {nullptr, 0}};
const EnumValue kColorWrite[] = {{"RED", 1}, {"GREEN", 2}, {"BLUE", 4}, {"ALPHA", 8}, {nullptr, 0}};
const EnumValue kAddress[] = {{"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5}, {nullptr, 0}};
const EnumValue kFilter[] = {{"NONE", 0}, {"POINT", 1}, {"LINEAR", 2}, {"ANISOTROPIC", 3}, {"PYRAMIDALQUAD", 6},
                             {"GAUSSIANQUAD", 7}, {nullptr, 0}};

// D3DRENDERSTATETYPE
const StateInfo kRenderStates[] = {
    {"ZENABLE", 7, StateKind::kEnum, kZBuffer}, {"FILLMODE", 8, StateKind::kEnum, kFill},
    {"SHADEMODE", 9, StateKind::kEnum, kShade}, {"ZWRITEENABLE", 14, StateKind::kBool, nullptr},
    {"ALPHATESTENABLE", 15, StateKind::kBool, nullptr}, {"LASTPIXEL", 16, StateKind::kBool, nullptr},
    {"SRCBLEND", 19, StateKind::kEnum, kBlend}, {"DESTBLEND", 20, StateKind::kEnum, kBlend},
    {"CULLMODE", 22, StateKind::kEnum, kCull}, {"ZFUNC", 23, StateKind::kEnum, kCompare},
    {"ALPHAREF", 24, StateKind::kDword, nullptr}, {"ALPHAFUNC", 25, StateKind::kEnum, kCompare},
    {"DITHERENABLE", 26, StateKind::kBool, nullptr}, {"ALPHABLENDENABLE", 27, StateKind::kBool, nullptr},
    {"FOGENABLE", 28, StateKind::kBool, nullptr}, {"SPECULARENABLE", 29, StateKind::kBool, nullptr},
    {"FOGCOLOR", 34, StateKind::kDword, nullptr}, {"FOGTABLEMODE", 35, StateKind::kEnum, kFog},
    {"FOGSTART", 36, StateKind::kFloat, nullptr}, {"FOGEND", 37, StateKind::kFloat, nullptr},
    {"FOGDENSITY", 38, StateKind::kFloat, nullptr}, {"RANGEFOGENABLE", 48, StateKind::kBool, nullptr},
    {"STENCILENABLE", 52, StateKind::kBool, nullptr}, {"STENCILFAIL", 53, StateKind::kEnum, kStencilOp},
    {"STENCILZFAIL", 54, StateKind::kEnum, kStencilOp}, {"STENCILPASS", 55, StateKind::kEnum, kStencilOp},
    {"STENCILFUNC", 56, StateKind::kEnum, kCompare}, {"STENCILREF", 57, StateKind::kDword, nullptr},
    {"STENCILMASK", 58, StateKind::kDword, nullptr}, {"STENCILWRITEMASK", 59, StateKind::kDword, nullptr},
    {"TEXTUREFACTOR", 60, StateKind::kDword, nullptr},
    {"WRAP0", 128, StateKind::kDword, nullptr}, {"WRAP1", 129, StateKind::kDword, nullptr},
    {"WRAP2", 130, StateKind::kDword, nullptr}, {"WRAP3", 131, StateKind::kDword, nullptr},
    {"WRAP4", 132, StateKind::kDword, nullptr}, {"WRAP5", 133, StateKind::kDword, nullptr},
    {"WRAP6", 134, StateKind::kDword, nullptr}, {"WRAP7", 135, StateKind::kDword, nullptr},
    {"CLIPPING", 136, StateKind::kBool, nullptr}, {"LIGHTING", 137, StateKind::kBool, nullptr},
    {"AMBIENT", 139, StateKind::kDword, nullptr}, {"FOGVERTEXMODE", 140, StateKind::kEnum, kFog},
    {"COLORVERTEX", 141, StateKind::kBool, nullptr}, {"LOCALVIEWER", 142, StateKind::kBool, nullptr},
    {"NORMALIZENORMALS", 143, StateKind::kBool, nullptr},
    {"DIFFUSEMATERIALSOURCE", 145, StateKind::kEnum, kMaterialSource},
    {"SPECULARMATERIALSOURCE", 146, StateKind::kEnum, kMaterialSource},
    {"AMBIENTMATERIALSOURCE", 147, StateKind::kEnum, kMaterialSource},
    {"EMISSIVEMATERIALSOURCE", 148, StateKind::kEnum, kMaterialSource},
    {"VERTEXBLEND", 151, StateKind::kDword, nullptr}, {"CLIPPLANEENABLE", 152, StateKind::kDword, nullptr},
    {"POINTSIZE", 154, StateKind::kFloat, nullptr}, {"POINTSIZE_MIN", 155, StateKind::kFloat, nullptr},
    {"POINTSPRITEENABLE", 156, StateKind::kBool, nullptr}, {"POINTSCALEENABLE", 157, StateKind::kBool, nullptr},
    {"POINTSCALE_A", 158, StateKind::kFloat, nullptr}, {"POINTSCALE_B", 159, StateKind::kFloat, nullptr},
    {"POINTSCALE_C", 160, StateKind::kFloat, nullptr}, {"MULTISAMPLEANTIALIAS", 161, StateKind::kBool, nullptr},
    {"MULTISAMPLEMASK", 162, StateKind::kDword, nullptr}, {"POINTSIZE_MAX", 166, StateKind::kFloat, nullptr},
    {"INDEXEDVERTEXBLENDENABLE", 167, StateKind::kBool, nullptr},
    {"COLORWRITEENABLE", 168, StateKind::kFlags, kColorWrite}, {"TWEENFACTOR", 170, StateKind::kFloat, nullptr},
    {"BLENDOP", 171, StateKind::kEnum, kBlendOp}, {"SCISSORTESTENABLE", 174, StateKind::kBool, nullptr},
    {"SLOPESCALEDEPTHBIAS", 175, StateKind::kFloat, nullptr}, {"ANTIALIASEDLINEENABLE", 176, StateKind::kBool, nullptr},
    {"TWOSIDEDSTENCILMODE", 185, StateKind::kBool, nullptr}, {"CCW_STENCILFAIL", 186, StateKind::kEnum, kStencilOp},
    {"CCW_STENCILZFAIL", 187, StateKind::kEnum, kStencilOp}, {"CCW_STENCILPASS", 188, StateKind::kEnum, kStencilOp},
    {"CCW_STENCILFUNC", 189, StateKind::kEnum, kCompare}, {"COLORWRITEENABLE1", 190, StateKind::kFlags, kColorWrite},
    {"COLORWRITEENABLE2", 191, StateKind::kFlags, kColorWrite}, {"COLORWRITEENABLE3", 192, StateKind::kFlags, kColorWrite},
    {"BLENDFACTOR", 193, StateKind::kDword, nullptr}, {"SRGBWRITEENABLE", 194, StateKind::kBool, nullptr},
    {"DEPTHBIAS", 195, StateKind::kFloat, nullptr}, {"SEPARATEALPHABLENDENABLE", 206, StateKind::kBool, nullptr},
    {"SRCBLENDALPHA", 207, StateKind::kEnum, kBlend}, {"DESTBLENDALPHA", 208, StateKind::kEnum, kBlend},
    {"BLENDOPALPHA", 209, StateKind::kEnum, kBlendOp},
};

// D3DSAMPLERSTATETYPE
const StateInfo kSamplerStates[] = {
    {"ADDRESSU", 1, StateKind::kEnum, kAddress}, {"ADDRESSV", 2, StateKind::kEnum, kAddress},
    {"ADDRESSW", 3, StateKind::kEnum, kAddress}, {"BORDERCOLOR", 4, StateKind::kDword, nullptr},
    {"MAGFILTER", 5, StateKind::kEnum, kFilter}, {"MINFILTER", 6, StateKind::kEnum, kFilter},
    {"MIPFILTER", 7, StateKind::kEnum, kFilter}, {"MIPMAPLODBIAS", 8, StateKind::kFloat, nullptr},
    {"MAXMIPLEVEL", 9, StateKind::kDword, nullptr}, {"MAXANISOTROPY", 10, StateKind::kDword, nullptr},
    {"SRGBTEXTURE", 11, StateKind::kBool, nullptr}, {"ELEMENTINDEX", 12, StateKind::kDword, nullptr},
    {"DMAPOFFSET", 13, StateKind::kDword, nullptr},
};

std::string Upper(const std::string& s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const StateInfo* FindRenderState(const std::string& name) {
  const std::string upper = Upper(name);
  for (const StateInfo& s : kRenderStates)
    if (upper == s.name) return &s;
  return nullptr;
}

const StateInfo* FindSamplerState(const std::string& name) {
  const std::string upper = Upper(name);
  for (const StateInfo& s : kSamplerStates)
    if (upper == s.name) return &s;
  return nullptr;
}

bool FindStateValue(const StateInfo& state, const std::string& name, std::uint32_t& value) {
  std::string upper = Upper(name);
  if (upper.rfind("D3D", 0) == 0 && upper.find('_') != std::string::npos) upper = upper.substr(upper.find('_') + 1);
  if (state.kind == StateKind::kBool || state.kind == StateKind::kEnum) {
    if (upper == "TRUE" || upper == "FALSE") {
      if (state.kind == StateKind::kBool || state.values == nullptr) {
        value = upper == "TRUE";
        return true;
      }
    }
  }
  if (!state.values) return false;
  for (const EnumValue* v = state.values; v->name; ++v)
    if (upper == v->name) {
      value = v->value;
      return true;
    }
  return false;
}

}  // namespace hlsl
