// The effect's own pre-evaluation (the preshader): what a shader computes
// from its uniforms and literals alone moves out of the shader into a
// program the effect runs on the CPU, through the interpreter, whenever it
// feeds the shader its constants; each value the shader still reads
// becomes a constant register of its own (an IrUniform with `derived`).
#pragma once

#include "hlsl/ir.h"

namespace hlsl {

// Moves the instructions of `shader` that read nothing but uniforms,
// literals and what such instructions make into `preshader`, whose output
// k is the shader's derived uniform k. False (and nothing changed) when
// there is nothing to move.
bool SplitPreshader(IrProgram& shader, IrProgram& preshader);

}  // namespace hlsl
