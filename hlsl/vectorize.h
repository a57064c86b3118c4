// Parallel scalar work made four-wide: independent instructions of one
// kind on scalars (the same operation, each source the same register or a
// literal, or scalars whose makers can write components of one temp)
// become one instruction over up to four components.
#pragma once

#include "hlsl/ir.h"

namespace hlsl {

// `free_swizzles`: the profile reads any swizzle (ps_2_0 reads five); the
// instructions made then read registers in the orders it has. False when
// nothing merged.
bool VectorizeScalars(IrProgram& program, bool free_swizzles);

}  // namespace hlsl
