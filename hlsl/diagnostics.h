// Source text, locations and the diagnostics every phase of the effect
// compiler reports: errors and warnings with their line, column and the
// source line they point at.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hlsl {

// A place in the source. `line` and `file` are what a #line directive made
// of them; `physical_line` is the line of the text itself (for the caret).
struct SourceLocation {
  int file = 0;
  int line = 0;
  int column = 0;
  int physical_line = 0;
};

struct SourceText {
  std::string name;                 // the file name shown in listings
  std::string text;
  std::vector<std::size_t> line_starts;
};

SourceText MakeSourceText(std::string name, std::string text);
// The text of a physical line (1-based), without its line end.
std::string SourceLine(const SourceText& source, int physical_line);

enum class Severity { kError, kWarning };

struct Diagnostic {
  Severity severity = Severity::kError;
  SourceLocation location;
  std::string message;
};

constexpr int kMaxErrors = 50;

struct Diagnostics {
  const SourceText* source = nullptr;
  std::vector<std::string> file_names;  // index 0 is the source's own name
  std::vector<Diagnostic> items;
  int error_count = 0;
  bool too_many = false;
};

void ReportError(Diagnostics& diagnostics, SourceLocation location, std::string message);
void ReportWarning(Diagnostics& diagnostics, SourceLocation location, std::string message);
bool HasErrors(const Diagnostics& diagnostics);

// "line:column: message" lines, errors only: the text of the player's
// "Error CreateEffect!" box.
std::string FormatErrorLines(const Diagnostics& diagnostics);
// "file:line:column: error: message", the source line and a caret, for
// every diagnostic: the command line's listing.
std::string FormatListing(const Diagnostics& diagnostics);

}  // namespace hlsl
