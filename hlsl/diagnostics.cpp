/*
 * Records errors and warnings up to fixed limits and renders them as text. ReportError and
 * ReportWarning both pass through Report, which decides what is kept; the two formatters then walk
 * the kept items in the order they were reported. The listing fetches source lines through the
 * line table that MakeSourceText builds, so the source text must outlive the diagnostics that
 * point to it.
 */
#include "hlsl/diagnostics.h"

namespace hlsl {

SourceText MakeSourceText(std::string name, std::string text) {
  SourceText source{std::move(name), std::move(text), {0}};
  for (std::size_t i = 0; i < source.text.size(); ++i)
    if (source.text[i] == '\n') source.line_starts.push_back(i + 1);
  return source;
}

std::string SourceLine(const SourceText& source, int physical_line) {
  // A line outside the text gives an empty string.
  if (physical_line < 1 || physical_line > static_cast<int>(source.line_starts.size())) return "";
  const std::size_t start = source.line_starts[physical_line - 1];
  std::size_t end = start;
  while (end < source.text.size() && source.text[end] != '\n' && source.text[end] != '\r') ++end;
  return source.text.substr(start, end - start);
}

namespace {

void Report(Diagnostics& diagnostics, Severity severity, SourceLocation location, std::string message) {
  if (severity == Severity::kError) {
    // The first 50 errors are kept. The 51st is replaced by the stop message at its location, and
    // later ones are only counted.
    if (diagnostics.error_count >= kMaxErrors) {
      if (!diagnostics.too_many)
        diagnostics.items.push_back({Severity::kError, location, "too many errors; compilation stopped"});
      diagnostics.too_many = true;
      ++diagnostics.error_count;
      return;
    }
    ++diagnostics.error_count;
  } else if (diagnostics.items.size() >= 4 * kMaxErrors) {
    // Warnings are dropped once 200 items are held; errors are still admitted.
    return;
  }
  diagnostics.items.push_back({severity, location, std::move(message)});
}

std::string FileName(const Diagnostics& diagnostics, int file) {
  if (file >= 0 && file < static_cast<int>(diagnostics.file_names.size())) return diagnostics.file_names[file];
  return diagnostics.source ? diagnostics.source->name : std::string("<source>");
}

}  // namespace

void ReportError(Diagnostics& diagnostics, SourceLocation location, std::string message) {
  Report(diagnostics, Severity::kError, location, std::move(message));
}

void ReportWarning(Diagnostics& diagnostics, SourceLocation location, std::string message) {
  Report(diagnostics, Severity::kWarning, location, std::move(message));
}

bool HasErrors(const Diagnostics& diagnostics) { return diagnostics.error_count > 0; }

std::string FormatErrorLines(const Diagnostics& diagnostics) {
  std::string out;
  for (const Diagnostic& d : diagnostics.items) {
    if (d.severity != Severity::kError) continue;
    out += std::to_string(d.location.line) + ":" + std::to_string(d.location.column) + ": " + d.message + "\n";
  }
  return out;
}

std::string FormatListing(const Diagnostics& diagnostics) {
  std::string out;
  for (const Diagnostic& d : diagnostics.items) {
    out += FileName(diagnostics, d.location.file) + ":" + std::to_string(d.location.line) + ":" +
           std::to_string(d.location.column) + ": " +
           (d.severity == Severity::kError ? "error: " : "warning: ") + d.message + "\n";
    if (!diagnostics.source || d.location.physical_line < 1) continue;
    const std::string line = SourceLine(*diagnostics.source, d.location.physical_line);
    out += line + "\n";
    std::string caret;
    // Column 5 gets four characters of padding. Tabs are copied so the caret lines up at any tab
    // width, and padding ends with the line.
    for (int i = 1; i < d.location.column && i <= static_cast<int>(line.size()); ++i)
      caret += line[i - 1] == '\t' ? '\t' : ' ';
    out += caret + "^\n";
  }
  return out;
}

}  // namespace hlsl
