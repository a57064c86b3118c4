// Semantic analysis: names, types, implicit conversions and overloads.
// It annotates the syntax tree in place (expression types, the variable or
// function each name means, inserted casts) and reports what is wrong.
#pragma once

#include "hlsl/ast.h"

namespace hlsl {

void AnalyzeProgram(Program& program, Diagnostics& diagnostics);

// Whether a break in `s` leaves it (a break of a loop or switch inside it
// does not).
bool BreaksOut(const Stmt* s);

// The user functions named `name`, in declaration order (definitions
// preferred to prototypes).
std::vector<FunctionDecl*> FindFunctions(const Program& program, const std::string& name);

}  // namespace hlsl
