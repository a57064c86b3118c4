// The parser: preprocessed tokens to the syntax tree of a Program. It
// recovers at statement and declaration ends, so one run reports several
// errors.
#pragma once

#include <vector>

#include "hlsl/ast.h"
#include "hlsl/lex.h"

namespace hlsl {

void ParseProgram(const std::vector<Token>& tokens, Program& program, Diagnostics& diagnostics);

}  // namespace hlsl
