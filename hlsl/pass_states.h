// The states of an effect in its description: a pass's assignments (render
// states, texture stages, samplers by number, lights, the material,
// transforms, shader constants, textures, and its shaders: one, NULL, or
// one of an array chosen by a parameter) and a sampler_state block's,
// their values checked against each state's names and kind.
#pragma once

#include <functional>
#include <vector>

#include "hlsl/ast.h"
#include "hlsl/effect.h"

namespace hlsl {

struct StateContext {
  const Program& program;
  const std::vector<int>& parameter_of_global;  // the effect parameter of each global, -1 for none
  EffectDescription& effect;
  Diagnostics& diagnostics;
  // Compiles `compile profile function(...)` as a vertex or a pixel
  // shader: the shader's index, or -1 (the error reported).
  std::function<int(const Expr* compile, bool vertex)> compile;
};

// A sampler_state block into a sampler's texture parameter and states.
void DescribeSamplerStates(StateContext& context, const std::vector<StateAssignment>& block, int& texture_parameter,
                           std::vector<StateValue>& states);
// A pass's state assignments into its shaders and states.
void DescribePassStates(StateContext& context, const std::vector<StateAssignment>& states, EffectPass& pass);

}  // namespace hlsl
