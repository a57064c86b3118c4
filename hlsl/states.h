// The names of effect states and of their values, with the public
// Direct3D 9 numbers: D3DRENDERSTATETYPE and D3DSAMPLERSTATETYPE for the
// states; D3DBLEND, D3DCMPFUNC, D3DCULL, D3DFILLMODE, D3DSHADEMODE,
// D3DFOGMODE, D3DSTENCILOP, D3DMATERIALCOLORSOURCE, D3DBLENDOP,
// D3DZBUFFERTYPE, D3DTEXTUREADDRESS, D3DTEXTUREFILTERTYPE and the
// D3DCOLORWRITEENABLE bits for the values. Names compare without regard to
// case.
#pragma once

#include <cstdint>
#include <string>

namespace hlsl {

enum class StateKind { kBool, kDword, kFloat, kEnum, kFlags };

struct EnumValue {
  const char* name;
  std::uint32_t value;
};

struct StateInfo {
  const char* name;
  int number;
  StateKind kind;
  const EnumValue* values;  // kEnum, kFlags: ends with a null name
};

// Render states of a pass; null when unknown.
const StateInfo* FindRenderState(const std::string& name);
// Sampler states of a sampler_state block (not Texture); null when unknown.
const StateInfo* FindSamplerState(const std::string& name);
// A value name of the state's table (with or without a D3D..._ prefix).
bool FindStateValue(const StateInfo& state, const std::string& name, std::uint32_t& value);

}  // namespace hlsl
