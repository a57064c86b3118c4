#include "tools/pack/manifest_text.h"

namespace {

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

}  // namespace

StrayCharacter FindStrayNonAscii(std::string_view text) {
  int line = 1;
  size_t i = 0;
  // Skips a string opening at `i` (a quote or a triple quote), counting
  // lines; basic strings take backslash escapes. A "#" inside a string
  // starts no comment.
  const auto skip_string = [&](char quote) -> bool {
    const std::string_view triple = quote == '"' ? "\"\"\"" : "'''";
    const bool multi = StartsWith(text, i, triple);
    i += multi ? 3 : 1;
    while (i < text.size()) {
      const char c = text[i];
      if (static_cast<unsigned char>(c) >= 0x80) return false;
      if (c == '\n') {
        if (!multi) return true;
        ++line;
      } else if (quote == '"' && c == '\\') {
        ++i;
        if (i < text.size() && text[i] == '\n') ++line;
      } else if (multi ? StartsWith(text, i, triple) : c == quote) {
        i += multi ? 3 : 1;
        return true;
      }
      ++i;
    }
    return true;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"' || c == '\'') {
      if (!skip_string(c)) return {line, true};
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      return {line, false};
    } else {
      ++i;
    }
  }
  return {};
}
