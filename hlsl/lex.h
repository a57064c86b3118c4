// The lexer: source text to tokens. Comments and line continuations are
// removed here; every token keeps its location.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/diagnostics.h"

namespace hlsl {

// kPragma: a #pragma the parser acts on (pack_matrix), left in place by the
// preprocessor with its argument as the text.
enum class TokenKind { kEnd, kIdentifier, kInt, kFloat, kString, kPunct, kPragma };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;          // identifier, punctuator, string contents, number spelling
  SourceLocation location;
  bool at_line_start = false;
  bool space_before = false;
  double float_value = 0;
  std::uint64_t int_value = 0;
  bool unsigned_suffix = false;
  std::vector<int> hide_set;  // macros that may not expand this token again (sorted)
};

bool IsPunct(const Token& token, const char* text);
bool IsIdentifier(const Token& token, const char* text);

// Splits `source` into tokens; the last token is kEnd.
std::vector<Token> Tokenize(const SourceText& source, Diagnostics& diagnostics);

}  // namespace hlsl
