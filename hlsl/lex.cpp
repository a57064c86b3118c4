/*
 * Turns shader source text into a list of tokens. SpliceLines first joins continued lines while
 * remembering where each character came from, and Tokenize then scans the joined text once from
 * left to right. Whitespace and comments yield no tokens but survive as the at_line_start and
 * space_before flags of the token that follows. Errors go to the diagnostics and scanning carries
 * on where it can, so the list is always closed by an end token.
 */
#include "hlsl/lex.h"

#include <cstring>

namespace hlsl {

// The kind is checked too, so a string whose content is ";" doesn't pass for punctuation.
bool IsPunct(const Token& token, const char* text) {
  return token.kind == TokenKind::kPunct && token.text == text;
}

bool IsIdentifier(const Token& token, const char* text) {
  return token.kind == TokenKind::kIdentifier && token.text == text;
}

namespace {

// The text with line continuations removed, each character with the place
// it came from.
struct LogicalText {
  std::string chars;
  // `lines` and `columns` have one entry more than `chars`, for the position just past the end.
  std::vector<int> lines;
  std::vector<int> columns;
};

LogicalText SpliceLines(const std::string& text) {
  LogicalText out;
  int line = 1, column = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      std::size_t j = i + 1;
      if (j < text.size() && text[j] == '\r') ++j;
      if (j < text.size() && text[j] == '\n') {
        // Leaves i on the newline; the loop's own increment steps past it.
        i = j;
        ++line;
        column = 1;
        continue;
      }
    }
    out.chars += c;
    out.lines.push_back(line);
    out.columns.push_back(column);
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  out.lines.push_back(line);
  out.columns.push_back(column);
  return out;
}

// Longer spellings must come before their prefixes because the first match wins: with "<<" ahead
// of "<<=", the latter would split into "<<" and "=".
const char* const kPuncts[] = {"<<=", ">>=", "...", "##", "++", "--", "<<", ">>", "<=", ">=", "==", "!=",
                               "&&", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::"};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::vector<Token> Tokenize(const SourceText& source, Diagnostics& diagnostics) {
  const LogicalText in = SpliceLines(source.text);
  const std::string& s = in.chars;
  std::vector<Token> tokens;
  bool line_start = true, space = false;
  std::size_t i = 0;
  // `at` may equal s.size(), thanks to the extra entry SpliceLines adds.
  auto location_at = [&](std::size_t at) {
    return SourceLocation{0, in.lines[at], in.columns[at], in.lines[at]};
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      line_start = true;
      space = false;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      space = true;
      ++i;
      continue;
    }
    // Stops before the newline so that the main loop sees it and sets line_start. As lines are
    // already joined, a comment ending in a backslash runs on into the next line.
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const std::size_t start = i;
      i += 2;
      while (i + 1 < s.size() && !(s[i] == '*' && s[i + 1] == '/')) ++i;
      if (i + 1 >= s.size()) {
        ReportError(diagnostics, location_at(start), "unterminated comment");
        i = s.size();
        break;
      }
      i += 2;
      // A block comment separates tokens like a space. Newlines inside it don't set line_start, so
      // a token after it continues the line on which the comment began.
      space = true;
      continue;
    }
    Token token;
    token.location = location_at(i);
    token.at_line_start = line_start;
    token.space_before = space;
    line_start = false;
    space = false;
    const std::size_t start = i;
    if (IsIdentStart(c)) {
      while (i < s.size() && (IsIdentStart(s[i]) || IsDigit(s[i]))) ++i;
      token.kind = TokenKind::kIdentifier;
      token.text = s.substr(start, i - start);
    } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      bool is_float = false, bad = false;
      if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        std::uint64_t value = 0;
        const std::size_t digits = i;
        while (i < s.size() && IsHexDigit(s[i])) {
          const char d = s[i++];
          // Setting bit 0x20 lowers the letter's case: 'C' becomes 'c', giving 12.
          const int v = IsDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10;
          // Digits stop accumulating once the value exceeds 32 bits, so the 64-bit variable can't
          // wrap. An excess caused by the last digit is caught by the range check after the
          // suffixes.
          if (value > 0xFFFFFFFFull) bad = true; else value = value * 16 + v;
        }
        if (i == digits) bad = true;
        token.int_value = value;
      } else {
        while (i < s.size() && IsDigit(s[i])) ++i;
        if (i < s.size() && s[i] == '.') {
          is_float = true;
          ++i;
          while (i < s.size() && IsDigit(s[i])) ++i;
        }
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
          // Looks ahead with j, since an exponent needs at least one digit. In "1e" the letter
          // stays unread and the suffix loop then marks the number as malformed.
          std::size_t j = i + 1;
          if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
          if (j < s.size() && IsDigit(s[j])) {
            is_float = true;
            i = j;
            while (i < s.size() && IsDigit(s[i])) ++i;
          }
        }
        const std::string spelling = s.substr(start, i - start);
        if (is_float) {
          token.float_value = std::strtod(spelling.c_str(), nullptr);
        } else {
          std::uint64_t value = 0;
          // A leading zero means octal only when more digits follow: "017" gives 1 * 8 + 7 = 15,
          // "08" is malformed and a lone "0" is decimal.
          const bool octal = spelling.size() > 1 && spelling[0] == '0';
          for (char d : spelling) {
            if (octal && d > '7') bad = true;
            if (value > 0xFFFFFFFFull) bad = true; else value = value * (octal ? 8 : 10) + (d - '0');
          }
          token.int_value = value;
        }
      }
      // Suffixes: f, h, l (floats), u, l (integers).
      while (i < s.size() && IsIdentStart(s[i])) {
        const char suffix = s[i] | 0x20;
        if (suffix == 'f' || suffix == 'h') {
          // An f or h turns a decimal integer into a float, so "1f" is 1.0. After a hex number the
          // loop stops instead, and the letter begins the next token.
          if (!is_float && !(s[start] == '0' && start + 1 < s.size() && (s[start + 1] | 0x20) == 'x')) {
            is_float = true;
            token.float_value = static_cast<double>(token.int_value);
          } else if (!is_float) {
            break;
          }
        } else if (suffix == 'u') {
          token.unsigned_suffix = true;
        } else if (suffix != 'l') {
          // Unknown letters are still consumed, so "3x" is reported as one malformed number rather
          // than split in two.
          bad = true;
        }
        ++i;
      }
      token.kind = is_float ? TokenKind::kFloat : TokenKind::kInt;
      token.text = s.substr(start, i - start);
      if (!is_float && token.int_value > 0xFFFFFFFFull) bad = true;
      if (bad) ReportError(diagnostics, token.location, "malformed number '" + token.text + "'");
    } else if (c == '"') {
      ++i;
      std::string text;
      while (i < s.size() && s[i] != '"' && s[i] != '\n') {
        // An escaped quote is taken here and so doesn't end the string. Apart from \n and \t, an
        // escaped character stands for itself.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] != '\n') {
          const char e = s[i + 1];
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
          i += 2;
        } else {
          text += s[i++];
        }
      }
      // An unterminated string still yields a token with the text read so far; a newline that
      // stopped it is left for the main loop.
      if (i >= s.size() || s[i] != '"') {
        ReportError(diagnostics, token.location, "unterminated string");
      } else {
        ++i;
      }
      token.kind = TokenKind::kString;
      token.text = text;
    } else {
      token.kind = TokenKind::kPunct;
      for (const char* p : kPuncts) {
        const std::size_t n = std::strlen(p);
        if (s.compare(i, n, p) == 0) {
          token.text = p;
          break;
        }
      }
      if (token.text.empty()) {
        // strchr also finds the terminating zero of its string, so a zero character in the source
        // needs its own test.
        if (!std::strchr("+-*/%&|^~!=<>?:;,.()[]{}#", c) || c == '\0') {
          ReportError(diagnostics, token.location,
                      "unexpected character '" + (c >= 32 && c < 127 ? std::string(1, c) : "\\x" + std::to_string(static_cast<unsigned char>(c))) + "'");
          ++i;
          // Skips the push below, so a rejected character leaves no token behind.
          continue;
        }
        token.text = std::string(1, c);
      }
      i += token.text.size();
    }
    tokens.push_back(std::move(token));
  }
  // Marked as starting a line even when the text lacks a final newline, so a reader that stops at
  // line starts also stops here.
  Token end;
  end.location = location_at(s.size());
  end.at_line_start = true;
  tokens.push_back(end);
  return tokens;
}

}  // namespace hlsl
