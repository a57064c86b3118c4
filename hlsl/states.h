// The names of effect states and of their values, with the public
// Direct3D 9 numbers: D3DRENDERSTATETYPE, D3DSAMPLERSTATETYPE and
// D3DTEXTURESTAGESTATETYPE for the states, the members of D3DLIGHT9 and
// D3DMATERIAL9, D3DTRANSFORMSTATETYPE, the shader constants; D3DBLEND,
// D3DCMPFUNC, D3DCULL, D3DFILLMODE, D3DSHADEMODE, D3DFOGMODE,
// D3DSTENCILOP, D3DMATERIALCOLORSOURCE, D3DBLENDOP, D3DZBUFFERTYPE,
// D3DTEXTUREADDRESS, D3DTEXTUREFILTERTYPE, D3DTEXTUREOP, D3DTA,
// D3DTEXTURETRANSFORMFLAGS, D3DLIGHTTYPE, D3DVERTEXBLENDFLAGS,
// D3DDEGREETYPE, D3DPATCHEDGESTYLE and the D3DCOLORWRITEENABLE, D3DWRAP,
// D3DCLIPPLANE and D3DFVF bits for the values. Names compare without
// regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "hlsl/effect.h"

namespace hlsl {

// kVector: `count` floats (0: as many as the value has, shader constants).
enum class StateKind { kBool, kDword, kFloat, kEnum, kFlags, kVector };

struct EnumValue {
  const char* name;
  std::uint32_t value;
};

struct StateInfo {
  const char* name;
  StateGroup group;
  int number;        // within the group; transforms: of index 0 (WorldTransform[n] is 256 + n)
  StateKind kind;
  const EnumValue* values;  // kEnum, kFlags: ends with a null name
  int count;         // kVector
};

// Any state a pass sets by its effect name, but the shaders, Texture and
// Sampler; null when unknown.
const StateInfo* FindPassState(const std::string& name);
// The states of a sampler_state block (not Texture); null when unknown.
const StateInfo* FindSamplerState(const std::string& name);
// A value name of the state's table (with or without a D3D..._ prefix);
// TRUE and FALSE for the truth-valued states.
bool FindStateValue(const StateInfo& state, const std::string& name, std::uint32_t& value);

}  // namespace hlsl
