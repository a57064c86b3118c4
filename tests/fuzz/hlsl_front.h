// The effect compiler's front phases on fuzzed text, as the compiler runs
// them (hlsl/compiler.cpp): tokens, then the preprocessor, the
// parser and the checker, as far as `last` asks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hlsl/ast.h"
#include "hlsl/lex.h"
#include "hlsl/parse.h"
#include "hlsl/preprocess.h"
#include "hlsl/sema.h"

enum class HlslPhase { kPreprocess, kParse, kCheck };

inline void RunHlslFront(const uint8_t* data, size_t size, HlslPhase last) {
  hlsl::SourceText source = hlsl::MakeSourceText("fuzz.fx", std::string(reinterpret_cast<const char*>(data), size));
  hlsl::Diagnostics diagnostics;
  diagnostics.source = &source;
  diagnostics.file_names.push_back(source.name);
  std::vector<hlsl::Token> tokens = hlsl::Tokenize(source, diagnostics);
  tokens = hlsl::Preprocess(std::move(tokens), diagnostics, {{"FUZZ", "1"}, {"EMPTY", ""}});
  if (last != HlslPhase::kPreprocess) {
    hlsl::Program program;
    hlsl::ParseProgram(tokens, program, diagnostics);
    if (last == HlslPhase::kCheck && !hlsl::HasErrors(diagnostics)) hlsl::AnalyzeProgram(program, diagnostics);
  }
  // The texts the player and the command line show.
  hlsl::FormatErrorLines(diagnostics);
  hlsl::FormatListing(diagnostics);
}

// The names of the text's functions that have a body (at most `most`), in
// declaration order.
inline std::vector<std::string> HlslFunctionNames(const std::string& text, size_t most) {
  hlsl::SourceText source = hlsl::MakeSourceText("fuzz.fx", text);
  hlsl::Diagnostics diagnostics;
  diagnostics.source = &source;
  diagnostics.file_names.push_back(source.name);
  hlsl::Program program;
  hlsl::ParseProgram(hlsl::Preprocess(hlsl::Tokenize(source, diagnostics), diagnostics), program, diagnostics);
  std::vector<std::string> names;
  for (const hlsl::FunctionDecl* f : program.functions) {
    if (names.size() >= most) break;
    if (f->body && std::find(names.begin(), names.end(), f->name) == names.end()) names.push_back(f->name);
  }
  return names;
}
