/*
 * Runs preprocessing over a token list: it obeys directives, drops skipped blocks and expands
 * macros. Run pulls tokens from NextRaw, which serves pending_ before the source and executes
 * directives as it meets them. Expand puts its result back on pending_, so it is scanned again
 * together with the text that follows, and the hide set on each token keeps a macro from expanding
 * inside its own result. ExpandList borrows the same pending_ and pos_ to expand arguments and #if
 * lines in isolation. Several limits bound the total work; passing one calls Stop, after which the
 * result is just an end token.
 */
#include "hlsl/preprocess.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace hlsl {

namespace {

// Counted over the whole text, not per macro call.
constexpr int kMaxExpansions = 200000;
// Every token an expansion makes, copies or rescans counts: argument
// pre-expansion can copy a long argument at every level.
constexpr long kMaxCopiedTokens = 1L << 21;
// Bounds the recursion from ExpandList through Expand and Substitute back to ExpandList.
constexpr int kMaxArgumentDepth = 64;
constexpr std::size_t kMaxOutputTokens = 1000000;
constexpr int kMaxIfDepth = 64;

// `id` is what hide sets store. Each definition gets a new one, so a macro defined again under the
// same name is not hidden by marks left from the old definition.
struct Macro {
  int id = 0;
  bool function_like = false;
  std::vector<std::string> params;
  std::vector<Token> body;
};

// One open #if. `active` already takes the enclosing block into account, so the innermost entry
// alone tells whether text is kept.
struct Conditional {
  bool parent_active;
  bool taken;      // some branch of this #if was chosen
  bool active;     // the current branch is chosen
  bool seen_else;
  SourceLocation location;
};

// Hide sets are sorted lists of macro ids without duplicates. Both set functions need sorted input
// and give sorted output, which the binary search in Hidden depends on.
std::vector<int> Union(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

std::vector<int> Intersect(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

bool Hidden(const Token& token, int id) {
  return std::binary_search(token.hide_set.begin(), token.hide_set.end(), id);
}

class Preprocessor {
 public:
  Preprocessor(std::vector<Token> tokens, Diagnostics& diagnostics) : raw_(std::move(tokens)), diagnostics_(diagnostics) {}

  // Defines a macro without parameters from text, before Run starts. Errors in the value's tokens
  // go to a scratch list and are not reported.
  void Define(const std::string& name, const std::string& value) {
    SourceText text = MakeSourceText("<define>", value);
    Diagnostics scratch;
    std::vector<Token> body = Tokenize(text, scratch);
    // Removes the tokenizer's end token, which would otherwise be inserted into the text with
    // every expansion.
    body.pop_back();
    Macro& macro = macros_[name];
    macro = Macro{next_id_++, false, {}, std::move(body)};
  }

  std::vector<Token> Run() {
    while (true) {
      Token token = NextRaw(false);
      if (token.kind == TokenKind::kEnd && pending_.empty()) break;
      if (token.kind == TokenKind::kEnd) continue;
      // After Stop the rest of the source is still read, but its tokens are thrown away, so the
      // loop ends in the ordinary way.
      if (stopped_) continue;
      // Expand returns true when it has dealt with the token, by queuing a replacement or dropping
      // it after an error. Only a token it declines is final.
      if (!Expand(token, 0)) output_.push_back(std::move(token));
      if (output_.size() > kMaxOutputTokens) Stop(token.location, "macro expansion makes the text too large");
    }
    for (const Conditional& c : conditionals_) ReportError(diagnostics_, c.location, "#if without #endif");
    // The closing token is a copy of the source's last one, so errors at the end of the text point
    // to a real place. After Stop it is the only token returned.
    Token end = raw_.back();
    end.kind = TokenKind::kEnd;
    end.text.clear();
    if (stopped_) output_.clear();
    output_.push_back(end);
    return std::move(output_);
  }

 private:
  bool Active() const { return conditionals_.empty() || conditionals_.back().active; }

  // Only the first call is reported. Clearing pending_ drops expansion results still waiting;
  // ExpandList may put its saved tokens back afterwards, and Run then discards them.
  void Stop(SourceLocation location, const std::string& message) {
    if (!stopped_) ReportError(diagnostics_, location, message);
    stopped_ = true;
    pending_.clear();
  }

  // The next token: expansion results first, then the source. Directives
  // are run here; skipped lines never come out. Inside a macro's argument
  // list (`in_arguments`) a directive ends the list.
  Token NextRaw(bool in_arguments) {
    // Tokens from an expansion return here before the directive test, so a '#' made by a macro
    // never starts a directive.
    if (!pending_.empty()) {
      Token token = std::move(pending_.back());
      pending_.pop_back();
      return token;
    }
    while (pos_ < raw_.size()) {
      const Token& token = raw_[pos_];
      if (token.kind == TokenKind::kEnd) return token;
      if (token.at_line_start && IsPunct(token, "#")) {
        // pos_ is left on the '#', so the directive itself is still there to run once the argument
        // list has been given up.
        if (in_arguments) {
          Token end = token;
          end.kind = TokenKind::kEnd;
          return end;
        }
        Directive();
        continue;
      }
      ++pos_;
      // Skipped text is passed over one token at a time, while directives inside it still go
      // through Directive, so nested #if and #endif stay paired.
      if (!Active()) continue;
      Token out = token;
      MapLine(out.location);
      return out;
    }
    return raw_.back();
  }

  // Applies the latest #line to a position. It must be used once per token and on a copy, since
  // raw_ keeps the source positions.
  void MapLine(SourceLocation& location) const {
    location.line += line_delta_;
    location.file = line_file_;
  }

  // The rest of the directive's line.
  std::vector<Token> LineTokens() {
    std::vector<Token> line;
    // Stops at the first token of the next line without taking it.
    while (pos_ < raw_.size() && raw_[pos_].kind != TokenKind::kEnd && !raw_[pos_].at_line_start) {
      Token token = raw_[pos_++];
      MapLine(token.location);
      line.push_back(std::move(token));
    }
    return line;
  }

  // Expects pos_ on the '#'. The conditional directives come first because they must be tracked in
  // skipped text too; the others run only in active text.
  void Directive() {
    Token hash = raw_[pos_++];
    MapLine(hash.location);
    std::vector<Token> line = LineTokens();
    if (line.empty()) return;  // the null directive
    const Token& name = line[0];
    const std::string& d = name.text;
    const bool active = Active();
    if (d == "if" || d == "ifdef" || d == "ifndef") {
      if (conditionals_.size() >= kMaxIfDepth) {
        Stop(name.location, "#if nested too deeply");
        return;
      }
      bool value = false;
      // In skipped text the condition is not evaluated, so a bad expression there gives no error.
      if (active) {
        if (d == "if") {
          value = Evaluate(line, name.location);
        } else if (line.size() < 2 || line[1].kind != TokenKind::kIdentifier) {
          ReportError(diagnostics_, name.location, "#" + d + " needs a macro name");
        } else {
          // True when "is defined" agrees with "asks for defined": for a defined name, #ifdef
          // compares true with true and #ifndef true with false.
          value = (macros_.count(line[1].text) != 0) == (d == "ifdef");
        }
      }
      // Recorded even in skipped text, so that its #endif closes this block and not an outer one.
      // With `active` false, no later #elif or #else of it can switch on.
      conditionals_.push_back({active, active && value, active && value, false, name.location});
      return;
    }
    if (d == "elif" || d == "else" || d == "endif") {
      if (conditionals_.empty()) {
        ReportError(diagnostics_, name.location, "#" + d + " without #if");
        return;
      }
      Conditional& c = conditionals_.back();
      if (d == "endif") {
        conditionals_.pop_back();
        return;
      }
      if (c.seen_else) {
        ReportError(diagnostics_, name.location, "#" + d + " after #else");
        return;
      }
      if (d == "else") {
        c.seen_else = true;
        c.active = c.parent_active && !c.taken;
        c.taken = c.taken || c.active;
        return;
      }
      // Once a branch has been taken, later conditions are not evaluated. For #if 0, #elif 1,
      // #elif 1 the first #elif sets `taken`, so the second stays off.
      const bool value = c.parent_active && !c.taken && Evaluate(line, name.location);
      c.active = value;
      c.taken = c.taken || value;
      return;
    }
    if (!active) return;
    if (d == "define") {
      DefineFrom(line);
    } else if (d == "undef") {
      if (line.size() < 2 || line[1].kind != TokenKind::kIdentifier)
        ReportError(diagnostics_, name.location, "#undef needs a macro name");
      else
        macros_.erase(line[1].text);
    } else if (d == "include") {
      ReportError(diagnostics_, name.location, "#include is not supported: an effect is one self-contained text");
    } else if (d == "pragma") {
      Pragma(line);
    } else if (d == "error") {
      std::string message;
      // Joins the rest of the line with single spaces, whatever the spacing in the source. Reading
      // goes on after the error.
      for (std::size_t i = 1; i < line.size(); ++i) message += (i > 1 ? " " : "") + line[i].text;
      ReportError(diagnostics_, name.location, "#error " + message);
    } else if (d == "line") {
      if (line.size() < 2 || line[1].kind != TokenKind::kInt) {
        ReportError(diagnostics_, name.location, "#line needs a line number");
        return;
      }
      // The line after the directive gets the number given.
      const int physical = hash.location.physical_line;
      line_delta_ = static_cast<int>(std::min<std::uint64_t>(line[1].int_value, 1u << 30)) - (physical + 1);
      if (line.size() >= 3 && line[2].kind == TokenKind::kString) {
        // Token positions store an index into file_names, so a name is added at the end and
        // existing entries keep their place.
        diagnostics_.file_names.push_back(line[2].text);
        line_file_ = static_cast<int>(diagnostics_.file_names.size()) - 1;
      }
    } else {
      ReportError(diagnostics_, name.location, "unknown directive #" + d);
    }
  }

  // pack_matrix goes on to the parser; warning and def change nothing
  // here; others are ignored with a warning.
  void Pragma(const std::vector<Token>& line) {
    const std::string what = line.size() > 1 && line[1].kind == TokenKind::kIdentifier ? line[1].text : "";
    if (what == "pack_matrix") {
      if (line.size() == 5 && IsPunct(line[2], "(") && IsPunct(line[4], ")") &&
          (IsIdentifier(line[3], "row_major") || IsIdentifier(line[3], "column_major"))) {
        // The kPragma token keeps the text row_major or column_major and goes straight to the
        // output. It lands in its proper place because directives run only when pending_ is empty,
        // when the text before them has already been handled.
        Token pragma = line[3];
        pragma.kind = TokenKind::kPragma;
        if (Active()) output_.push_back(pragma);
      } else {
        ReportWarning(diagnostics_, line[1].location, "#pragma pack_matrix needs (row_major) or (column_major)");
      }
      return;
    }
    if (what == "warning" || what == "def" || what == "once") return;
    ReportWarning(diagnostics_, line[0].location, "#pragma " + what + " ignored");
  }

  // Stores a macro from a #define line, silently replacing one of the same name. The body is kept
  // unexpanded, so the names in it are looked up when the macro is used.
  void DefineFrom(const std::vector<Token>& line) {
    if (line.size() < 2 || line[1].kind != TokenKind::kIdentifier) {
      ReportError(diagnostics_, line[0].location, "#define needs a macro name");
      return;
    }
    Macro macro;
    macro.id = next_id_++;
    std::size_t i = 2;
    // A parenthesis opens a parameter list only when it touches the name: "F(x)" takes a
    // parameter, while "F (x)" has no parameters and a body that starts with "(".
    if (i < line.size() && IsPunct(line[i], "(") && !line[i].space_before) {
      macro.function_like = true;
      ++i;
      bool ok = false;
      while (i < line.size()) {
        // An empty list is fine, but a ')' right after a comma is not: in "F(a,)" `params` is no
        // longer empty, the ')' is not an identifier, and the list is malformed.
        if (IsPunct(line[i], ")") && macro.params.empty()) {
          ok = true;
          ++i;
          break;
        }
        if (line[i].kind != TokenKind::kIdentifier) break;
        macro.params.push_back(line[i++].text);
        if (i < line.size() && IsPunct(line[i], ",")) {
          ++i;
          continue;
        }
        if (i < line.size() && IsPunct(line[i], ")")) {
          ok = true;
          ++i;
        }
        break;
      }
      if (!ok) {
        ReportError(diagnostics_, line[1].location, "malformed parameter list of macro '" + line[1].text + "'");
        return;
      }
    }
    macro.body.assign(line.begin() + i, line.end());
    macros_[line[1].text] = std::move(macro);
  }

  // Expands `token` if it names a macro; the expansion goes to pending_.
  bool Expand(const Token& token, int depth) {
    if (token.kind != TokenKind::kIdentifier) return false;
    const auto found = macros_.find(token.text);
    // These two work only while no macro of the same name exists. The literal is queued on
    // pending_ like any other expansion and passes through on the next read.
    if (found == macros_.end() && (token.text == "__LINE__" || token.text == "__FILE__")) {
      // The place of the name: its line, or the name of its file.
      Token place = token;
      if (token.text == "__LINE__") {
        place.kind = TokenKind::kInt;
        place.int_value = static_cast<std::uint64_t>(std::max(0, token.location.line));
        place.text = std::to_string(place.int_value);
      } else {
        place.kind = TokenKind::kString;
        const std::size_t file = static_cast<std::size_t>(std::max(0, token.location.file));
        place.text = file < diagnostics_.file_names.size() ? diagnostics_.file_names[file] : "";
      }
      pending_.push_back(std::move(place));
      return true;
    }
    if (found == macros_.end() || Hidden(token, found->second.id)) return false;
    const Macro macro = found->second;  // a copy: the body may #undef nothing, but the map may grow
    // Returns true after Stop so that the caller drops the name.
    if (++expansions_ > kMaxExpansions) {
      Stop(token.location, "too many macro expansions");
      return true;
    }
    std::vector<Token> result;
    std::vector<int> hide;
    if (!macro.function_like) {
      // The new tokens inherit what the name was hidden from, plus this macro.
      hide = Union(token.hide_set, {macro.id});
      result = macro.body;
    } else {
      Token open = NextRaw(true);
      if (!IsPunct(open, "(")) {
        // Not a call: the name stands for itself.
        pending_.push_back(open);
        return false;
      }
      std::vector<std::vector<Token>> args(1);
      // Commas split arguments only outside nested parentheses: f((a, b), c) has two arguments.
      // Square brackets and braces do not protect a comma.
      int level = 0;
      Token close;
      while (true) {
        Token t = NextRaw(true);
        if (t.kind == TokenKind::kEnd) {
          ReportError(diagnostics_, token.location, "unterminated call of macro '" + token.text + "'");
          if (IsPunct(t, "#")) pending_.clear();
          return true;
        }
        if (level == 0 && IsPunct(t, ")")) {
          close = t;
          break;
        }
        if (level == 0 && IsPunct(t, ",")) {
          args.emplace_back();
          continue;
        }
        if (IsPunct(t, "(")) ++level;
        if (IsPunct(t, ")")) --level;
        args.back().push_back(std::move(t));
      }
      // Empty parentheses first read as one empty argument. That is right for a macro with one
      // parameter, but must count as none for a macro without parameters.
      if (macro.params.empty() && args.size() == 1 && args[0].empty()) args.clear();
      if (args.size() != macro.params.size()) {
        ReportError(diagnostics_, token.location,
                    "macro '" + token.text + "' takes " + std::to_string(macro.params.size()) + " arguments, " +
                        std::to_string(args.size()) + " given");
        return true;
      }
      // A call's name and its closing parenthesis may come from different expansions. Only macros
      // that both were hidden from stay hidden, so a call completed by the text after an expansion
      // can still expand.
      hide = Union(Intersect(token.hide_set, close.hide_set), {macro.id});
      result = Substitute(macro, args, depth);
    }
    if (!Copied(result.size(), token.location)) return true;
    // The expansion is seen at the place of the macro's name.
    for (Token& t : result) {
      // This is what ends mutual recursion. With A (id 1) defined as B and B (id 2) as A, the text
      // A gives B hidden from {1}, then A hidden from {1, 2}, which Hidden finds and leaves alone.
      t.hide_set = Union(t.hide_set, hide);
      t.location = token.location;
      t.at_line_start = false;
    }
    // pending_ is read from the back, so the result is pushed in reverse.
    for (auto it = result.rbegin(); it != result.rend(); ++it) pending_.push_back(std::move(*it));
    return true;
  }

  // Builds the result of a call from the macro's body. An argument goes in fully expanded, except
  // beside '##' or after '#', where its tokens are used as written.
  std::vector<Token> Substitute(const Macro& macro, const std::vector<std::vector<Token>>& args, int depth) {
    auto param_index = [&](const Token& t) -> int {
      if (t.kind != TokenKind::kIdentifier) return -1;
      for (std::size_t i = 0; i < macro.params.size(); ++i)
        if (macro.params[i] == t.text) return static_cast<int>(i);
      return -1;
    };
    std::vector<Token> out;
    const std::vector<Token>& body = macro.body;
    for (std::size_t i = 0; i < body.size(); ++i) {
      const Token& t = body[i];
      if (IsPunct(t, "#") && i + 1 < body.size() && param_index(body[i + 1]) >= 0) {
        Token s = t;
        s.kind = TokenKind::kString;
        s.text.clear();
        // Builds the string from the argument's tokens with one space between them: for a+b the
        // text grows from "a" to "a +" to "a + b".
        for (const Token& a : args[param_index(body[i + 1])]) s.text += (s.text.empty() ? "" : " ") + a.text;
        out.push_back(s);
        ++i;
        continue;
      }
      // Joins the last token put out with the first token on the right. An empty argument on the
      // right leaves the left token unchanged.
      if (IsPunct(t, "##") && !out.empty() && i + 1 < body.size()) {
        const Token& next = body[i + 1];
        const int p = param_index(next);
        std::vector<Token> right = p >= 0 ? args[p] : std::vector<Token>{next};
        ++i;
        if (!right.empty()) {
          Token joined = out.back();
          joined.text += right[0].text;
          SourceText text = MakeSourceText("<paste>", joined.text);
          Diagnostics scratch;
          std::vector<Token> retok = Tokenize(text, scratch);
          // A good paste tokenizes to exactly two tokens, the joined one and the end token: "x"
          // and "1" give "x1" and the end.
          if (retok.size() != 2 || HasErrors(scratch)) {
            ReportError(diagnostics_, t.location, "'##' does not make one token of '" + joined.text + "'");
          } else {
            retok[0].location = joined.location;
            retok[0].hide_set = joined.hide_set;
            out.back() = retok[0];
          }
          // Only the first token of the right argument is joined: pasting x with the argument 1 +
          // 2 gives x1 + 2.
          out.insert(out.end(), right.begin() + 1, right.end());
        }
        continue;
      }
      const int p = param_index(t);
      if (p < 0) {
        out.push_back(t);
        continue;
      }
      // An argument just before '##' must go in unexpanded, or the paste would work on its
      // expansion instead of the name as written.
      const bool pasted_next = i + 1 < body.size() && IsPunct(body[i + 1], "##");
      if (stopped_) return {};
      const std::vector<Token> expanded = pasted_next ? args[p] : ExpandList(args[p], depth + 1);
      if (!Copied(expanded.size(), t.location)) return {};
      out.insert(out.end(), expanded.begin(), expanded.end());
    }
    return out;
  }

  // Adds to one running total that is never reset, so many small copies count as much as one large
  // one. False means that Stop has been called and the caller must give up its result.
  bool Copied(std::size_t count, SourceLocation location) {
    copied_ += static_cast<long>(count);
    if (copied_ <= kMaxCopiedTokens) return true;
    Stop(location, "macro expansion needs more than " + std::to_string(kMaxCopiedTokens) + " tokens");
    return false;
  }

  // Fully expands a token list on its own (macro arguments, #if lines).
  std::vector<Token> ExpandList(const std::vector<Token>& tokens, int depth) {
    if (depth > kMaxArgumentDepth) {
      Stop(tokens.empty() ? SourceLocation{} : tokens[0].location, "macro expansion nested too deeply");
      return {};
    }
    if (!Copied(tokens.size(), tokens.empty() ? SourceLocation{} : tokens[0].location)) return {};
    // Expand reads its arguments through NextRaw, which uses these shared members. They are set
    // aside here and put back at the end, after a Stop too, so the outer scan continues where it
    // was.
    std::vector<Token> saved_pending = std::move(pending_);
    const std::size_t saved_pos = pos_;
    pending_.clear();
    pos_ = raw_.size() - 1;  // the source is out of reach: only the list is read
    Token end_marker = raw_.back();
    end_marker.kind = TokenKind::kEnd;
    // The end token lies under the list, so a call left open in an argument meets it and is
    // reported instead of reading into the text after the argument.
    pending_.push_back(end_marker);
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) pending_.push_back(*it);
    std::vector<Token> out;
    while (!pending_.empty() && !stopped_) {
      Token t = std::move(pending_.back());
      pending_.pop_back();
      if (t.kind == TokenKind::kEnd) break;
      if (!ExpandInList(t, depth)) out.push_back(std::move(t));
    }
    pending_ = std::move(saved_pending);
    pos_ = saved_pos;
    return out;
  }

  bool ExpandInList(const Token& t, int depth) {
    // A function-like macro name at the end of the list is not a call.
    const auto found = macros_.find(t.text);
    if (t.kind == TokenKind::kIdentifier && found != macros_.end() && found->second.function_like &&
        (pending_.empty() || pending_.back().kind == TokenKind::kEnd || !IsPunct(pending_.back(), "(")))
      return false;
    return Expand(t, depth);
  }

  // #if / #elif: `defined`, macros, integers; other names are 0.
  bool Evaluate(const std::vector<Token>& line, SourceLocation location) {
    std::vector<Token> tokens;
    for (std::size_t i = 1; i < line.size(); ++i) {
      // `defined` is answered before expansion; otherwise the name it asks about would be replaced
      // by its macro's body.
      if (IsIdentifier(line[i], "defined")) {
        std::size_t j = i + 1;
        const bool paren = j < line.size() && IsPunct(line[j], "(");
        if (paren) ++j;
        if (j >= line.size() || line[j].kind != TokenKind::kIdentifier || (paren && (j + 1 >= line.size() || !IsPunct(line[j + 1], ")")))) {
          ReportError(diagnostics_, line[i].location, "'defined' needs a macro name");
          return false;
        }
        Token value = line[i];
        value.kind = TokenKind::kInt;
        value.int_value = macros_.count(line[j].text) ? 1 : 0;
        value.text = value.int_value ? "1" : "0";
        tokens.push_back(value);
        // Moves to the last token used, the ')' or the name; the loop then steps past it.
        i = paren ? j + 1 : j;
        continue;
      }
      tokens.push_back(line[i]);
    }
    expr_ = ExpandList(tokens, 0);
    expr_pos_ = 0;
    expr_error_ = false;
    // An empty line, or macros that expand to nothing, would leave the parser without a token, and
    // ExprError needs one to take its position from.
    if (expr_.empty()) {
      ReportError(diagnostics_, location, "#" + line[0].text + " needs an expression");
      return false;
    }
    const std::int64_t value = Ternary(0);
    // A complete expression followed by more tokens, such as "1 2", is an error and makes the
    // condition false.
    if (!expr_error_ && expr_pos_ < expr_.size()) ExprError("unexpected '" + expr_[expr_pos_].text + "' in #if");
    return !expr_error_ && value != 0;
  }

  // Only the first error of an expression is reported. The parser carries on with made-up values,
  // and Evaluate then returns false whatever they come to.
  void ExprError(const std::string& message) {
    if (!expr_error_)
      ReportError(diagnostics_, expr_pos_ < expr_.size() ? expr_[expr_pos_].location : expr_.back().location, message);
    expr_error_ = true;
  }

  bool Accept(const char* punct) {
    if (expr_pos_ < expr_.size() && IsPunct(expr_[expr_pos_], punct)) {
      ++expr_pos_;
      return true;
    }
    return false;
  }

  std::int64_t Ternary(int depth) {
    const std::int64_t c = Binary(0, depth);
    if (!Accept("?")) return c;
    // Both branches are parsed whatever the condition is, since the tokens of the one not chosen
    // must be consumed too.
    const std::int64_t a = Ternary(depth + 1);
    if (!Accept(":")) ExprError("':' expected in #if");
    const std::int64_t b = Ternary(depth + 1);
    return c ? a : b;
  }

  // Operators by precedence, loosest first; past the last level it reads a single operand. The
  // loop groups to the left: 10 - 4 - 3 goes from 10 to 6 to 3.
  std::int64_t Binary(int level, int depth) {
    static const std::vector<std::vector<const char*>> kLevels = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    if (level == static_cast<int>(kLevels.size())) return Unary(depth);
    std::int64_t left = Binary(level + 1, depth);
    while (true) {
      const char* op = nullptr;
      for (const char* candidate : kLevels[level])
        if (Accept(candidate)) op = candidate;
      if (!op) return left;
      const std::int64_t right = Binary(level + 1, depth);
      const std::string o = op;
      if ((o == "/" || o == "%") && right == 0) {
        ExprError("division by zero in #if");
        return 0;
      }
      // Unsigned copies let +, -, * and << wrap around, where signed overflow would be undefined.
      // Shift counts are taken modulo 64, so 1 << 65 shifts by 1 and gives 2. The lowest 64-bit
      // number divided by -1 has no signed result, so / keeps it and % gives 0.
      const auto ul = static_cast<std::uint64_t>(left), ur = static_cast<std::uint64_t>(right);
      if (o == "||") left = left || right;
      else if (o == "&&") left = left && right;
      else if (o == "|") left = left | right;
      else if (o == "^") left = left ^ right;
      else if (o == "&") left = left & right;
      else if (o == "==") left = left == right;
      else if (o == "!=") left = left != right;
      else if (o == "<") left = left < right;
      else if (o == ">") left = left > right;
      else if (o == "<=") left = left <= right;
      else if (o == ">=") left = left >= right;
      else if (o == "<<") left = static_cast<std::int64_t>(ul << (ur & 63));
      else if (o == ">>") left = left >> (ur & 63);
      else if (o == "+") left = static_cast<std::int64_t>(ul + ur);
      else if (o == "-") left = static_cast<std::int64_t>(ul - ur);
      else if (o == "*") left = static_cast<std::int64_t>(ul * ur);
      else if (o == "/") left = (left == INT64_MIN && right == -1) ? left : left / right;
      else left = (left == INT64_MIN && right == -1) ? 0 : left % right;
    }
  }

  std::int64_t Unary(int depth) {
    // The depth grows with each sign, parenthesis and ternary branch, and all of them come through
    // here, so this one test bounds the parser's recursion.
    if (depth > 200) {
      ExprError("#if expression nested too deeply");
      return 0;
    }
    // Negates as unsigned, so the lowest 64-bit number maps to itself without overflow.
    if (Accept("-")) return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(Unary(depth + 1)));
    if (Accept("+")) return Unary(depth + 1);
    if (Accept("!")) return !Unary(depth + 1);
    if (Accept("~")) return ~Unary(depth + 1);
    if (Accept("(")) {
      const std::int64_t v = Ternary(depth + 1);
      if (!Accept(")")) ExprError("')' expected in #if");
      return v;
    }
    if (expr_pos_ >= expr_.size()) {
      ExprError("#if expression ends early");
      return 0;
    }
    const Token& t = expr_[expr_pos_++];
    if (t.kind == TokenKind::kInt) return static_cast<std::int64_t>(t.int_value);
    if (t.kind == TokenKind::kIdentifier) return 0;
    // Steps back for a moment so that the error is placed at this token and not at the one after
    // it.
    --expr_pos_;
    ExprError(t.kind == TokenKind::kFloat ? "floating-point number in #if" : "unexpected '" + t.text + "' in #if");
    ++expr_pos_;
    return 0;
  }

  std::vector<Token> raw_;
  std::size_t pos_ = 0;
  Diagnostics& diagnostics_;
  std::map<std::string, Macro> macros_;
  int next_id_ = 1;
  // Expand, NextRaw and ExpandList all use this stack: tokens are pushed in reverse and taken from
  // the back.
  std::vector<Token> pending_;  // back = next
  std::vector<Token> output_;
  std::vector<Conditional> conditionals_;
  int line_delta_ = 0;
  int line_file_ = 0;
  int expansions_ = 0;
  long copied_ = 0;
  bool stopped_ = false;
  // The expanded #if line that Evaluate hands to the expression parser, with the read position and
  // error flag below; all three are reset for each condition.
  std::vector<Token> expr_;
  std::size_t expr_pos_ = 0;
  bool expr_error_ = false;
};

}  // namespace

std::vector<Token> Preprocess(std::vector<Token> tokens, Diagnostics& diagnostics,
                              const std::vector<MacroDefinition>& predefined) {
  // The preprocessor reads raw_.back() and raw_.size() - 1 without a test, so the list must hold
  // at least one token.
  if (tokens.empty()) tokens.push_back(Token{});
  Preprocessor preprocessor(std::move(tokens), diagnostics);
  // Predefined macros must exist before Run reads the first #if. The text may still redefine or
  // #undef them.
  for (const MacroDefinition& m : predefined) preprocessor.Define(m.name, m.value);
  return preprocessor.Run();
}

}  // namespace hlsl
