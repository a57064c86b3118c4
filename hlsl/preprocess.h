// The preprocessor: directives (#define, #undef, #if and its kin, #line,
// #pragma, #error) and macro expansion over the lexer's tokens. Effects
// come from one text, so #include is refused.
#pragma once

#include <string>
#include <vector>

#include "hlsl/lex.h"

namespace hlsl {

struct MacroDefinition {
  std::string name;
  std::string value;  // "" for an empty definition
};

// Runs the directives and expands macros; the result ends with a kEnd
// token. `predefined` are object-like macros known from the start.
std::vector<Token> Preprocess(std::vector<Token> tokens, Diagnostics& diagnostics,
                              const std::vector<MacroDefinition>& predefined = {});

}  // namespace hlsl
