// The effects of the engine without a device: compiled by our own compiler
// as on the device, so a headless run refuses, selects and feeds exactly
// what the player would; nothing is drawn. Each effect keeps what the
// program set on it, in order, for the tests.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "hlsl/effect.h"
#include "engine/object_list.h"

struct BlankEffect {
  hlsl::EffectDescription description;
  hlsl::ParameterValues values;
  std::unordered_map<std::string, Handle> textures;  // texture parameters set
  int technique = 0;
  std::vector<std::string> sets;  // every parameter name set, in order
  int renders = 0;                // RenderEffectToTexture calls through it
};

BlankEffect* BlankEffectOf(Handle effect);
// The values of the effect's parameter, or null when it has none of that name.
const std::vector<float>* BlankEffectValue(Handle effect, const std::string& name);
// The boxes CreateEffect showed (the host shows them too).
int BlankEffectBoxes();
void ResetBlankEffects();
