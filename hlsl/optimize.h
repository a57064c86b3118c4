// Simple optimisation of the intermediate form: copy propagation, constant
// folding and dead code removal, repeated until nothing changes.
#pragma once

#include "hlsl/ir.h"

namespace hlsl {

void OptimizeProgram(IrProgram& program);

}  // namespace hlsl
