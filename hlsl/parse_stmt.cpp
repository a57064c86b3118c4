// Parsing of statements and blocks.
#include "hlsl/parser.h"

namespace hlsl {

// Builds statement trees, choosing the form by the first token and taking expressions, types and
// declarations from the parser's other units. ParseBlock and ParseStatement call each other, with
// depth_ bounding the recursion, and blocks, switch bodies and for loops open a name scope that
// must be closed on the same path. Error puts the parser into panic_, from which ParseStatement
// recovers at its end, whereas Report leaves parsing undisturbed. Each call gives a node, kEmpty
// where nothing is left to represent.
Stmt* Parser::ParseBlock() {
  Stmt* block = program_.NewStmt(StmtKind::kBlock, Peek().location);
  Expect("{");
  PushScope();
  while (!AtEnd() && !Is("}")) {
    const std::size_t start = pos_;
    block->body.push_back(ParseStatement());
    // A statement that consumed nothing would be tried forever, so its token is stepped over.
    if (pos_ == start) Next();
  }
  PopScope();
  Expect("}");
  return block;
}

// { case 1: ... default: ... }: the labels stand among the statements.
Stmt* Parser::ParseSwitchBody() {
  Stmt* block = program_.NewStmt(StmtKind::kBlock, Peek().location);
  // Returns before the scope is pushed, so there is nothing to pop.
  if (!Expect("{")) return block;
  // One scope serves all labels, so a variable declared under one case is still known under the
  // next.
  PushScope();
  while (!AtEnd() && !Is("}")) {
    const std::size_t start = pos_;
    if (IsWord("case") || (IsWord("default") && Is(":", 1))) {
      Stmt* label = program_.NewStmt(StmtKind::kCase, Peek().location);
      if (Next().text == "case") {
        // Stops before the label's ':', yet case a ? 1 : 2: still works, because the conditional
        // takes the first ':' itself. A label that is no constant gets the value 0; duplicates are
        // not looked for.
        label->expr = ParseConditional();
        if (!RequireConstantInt(label->expr, label->location, "a case label", label->case_value)) label->case_value = 0;
      }
      Expect(":");
      block->body.push_back(label);
    } else {
      block->body.push_back(ParseStatement());
    }
    if (pos_ == start) Next();
  }
  PopScope();
  Expect("}");
  return block;
}

Stmt* Parser::ParseStatement() {
  // Past the limit the rest of the text is consumed, which ends the enclosing loops too.
  if (++depth_ > kMaxNesting) {
    Error(Peek().location, "statements nested too deeply");
    while (!AtEnd()) Next();
    --depth_;
    return program_.NewStmt(StmtKind::kEmpty, Peek().location);
  }
  Stmt* s = nullptr;
  LoopHint hint = LoopHint::kNone;
  int unroll_count = 0;
  // Attributes: [unroll], [unroll(n)], [loop], [branch], [flatten] ...
  std::vector<std::string> attributes;
  while (Is("[")) {
    Next();
    if (Peek().kind == TokenKind::kIdentifier) {
      const Token& name = Next();
      const std::string word = name.text;
      // Repeats and contradictions are only reported and the later word wins: [unroll][loop] ends
      // with the hint kLoop.
      for (const std::string& seen : attributes) {
        const bool conflict = (word == "unroll" && seen == "loop") || (word == "loop" && seen == "unroll") ||
                              (word == "branch" && seen == "flatten") || (word == "flatten" && seen == "branch");
        if (seen == word) Report(name.location, "attribute '" + word + "' is given twice");
        else if (conflict) Report(name.location, "attributes '" + seen + "' and '" + word + "' contradict each other");
      }
      attributes.push_back(word);
      if (word == "unroll") hint = LoopHint::kUnroll;
      if (word == "loop") hint = LoopHint::kLoop;
      if (Is("(")) {
        const SourceLocation at = Next().location;
        if (word == "unroll" && !Is(")")) {
          std::int64_t n = 0;
          if (RequireConstantInt(ParseAssignment(), at, "the unroll count", n)) {
            if (n < 0) Report(at, "the unroll count must not be negative");
            // Clamped before narrowing to int: -3 is reported and becomes 0, and 5000000 becomes
            // 1048576. A plain [unroll] also leaves 0.
            unroll_count = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(n, 0), 1 << 20));
          }
        } else {
          while (!AtEnd() && !Is(")") && !Is("]")) Next();
        }
        Expect(")");
      }
    }
    Expect("]");
  }
  const SourceLocation location = Peek().location;
  if (Is("{")) {
    s = ParseBlock();
  } else if (Accept(";")) {
    s = program_.NewStmt(StmtKind::kEmpty, location);
  } else if (IsWord("if")) {
    Next();
    s = program_.NewStmt(StmtKind::kIf, location);
    Expect("(");
    s->expr = ParseExpression();
    Expect(")");
    // The inner statement is parsed first and takes a following 'else', so an else belongs to the
    // nearest if.
    s->then = ParseStatement();
    if (IsWord("else")) {
      Next();
      s->otherwise = ParseStatement();
    }
  } else if (IsWord("for")) {
    Next();
    s = program_.NewStmt(StmtKind::kFor, location);
    Expect("(");
    // Opened before the init part, so that its variable is visible in the condition, the step and
    // the body, and gone after the loop.
    PushScope();
    // This call consumes the first ';', so only the second is expected below. In for (;;) it
    // yields kEmpty, and no condition or step is set.
    s->init = ParseStatement();  // a declaration or an expression, with its ';'
    if (!Is(";")) s->expr = ParseExpression();
    Expect(";");
    if (!Is(")")) s->step = ParseExpression();
    Expect(")");
    s->then = ParseStatement();
    PopScope();
  } else if (IsWord("switch")) {
    Next();
    s = program_.NewStmt(StmtKind::kSwitch, location);
    Expect("(");
    s->expr = ParseExpression();
    Expect(")");
    s->then = ParseSwitchBody();
  } else if (IsWord("case") || (IsWord("default") && Is(":", 1))) {
    Error(location, "'" + Peek().text + "' outside a switch");
    Next();
    // Skips the stray label as a unit, so its remains are not parsed as a statement.
    SyncStatement();
    s = program_.NewStmt(StmtKind::kEmpty, location);
  } else if (IsWord("while")) {
    Next();
    s = program_.NewStmt(StmtKind::kWhile, location);
    Expect("(");
    s->expr = ParseExpression();
    Expect(")");
    s->then = ParseStatement();
  } else if (IsWord("do")) {
    Next();
    s = program_.NewStmt(StmtKind::kDo, location);
    s->then = ParseStatement();
    if (!IsWord("while")) ErrorHere("'while' expected after the body of 'do'");
    else Next();
    Expect("(");
    s->expr = ParseExpression();
    Expect(")");
    Expect(";");
  } else if (IsWord("break") || IsWord("continue") || IsWord("discard")) {
    const std::string word = Next().text;
    s = program_.NewStmt(word == "break" ? StmtKind::kBreak : word == "continue" ? StmtKind::kContinue : StmtKind::kDiscard, location);
    Expect(";");
  } else if (IsWord("return")) {
    Next();
    s = program_.NewStmt(StmtKind::kReturn, location);
    if (!Is(";")) s->expr = ParseExpression();
    Expect(";");
  } else if (IsWord("asm") || IsWord("ASM") || IsWord("_asm") || IsWord("__asm")) {
    Error(location, "asm blocks are not supported: write the shader in HLSL");
    Next();
    SkipBalanced("{", "}");
    s = program_.NewStmt(StmtKind::kEmpty, location);
  } else if (IsWord("typedef")) {
    Next();
    ParseModifiers();
    const Type* type = ParseType();
    if (type && Peek().kind == TokenKind::kIdentifier) {
      const Token& name = Next();
      // The array suffix follows the name, so typedef float4 A[3]; declares A as an array type.
      DeclareTypeName(name.text, name.location, ParseArraySuffix(type, nullptr));
    } else {
      ErrorHere("a typedef needs a type and a name");
    }
    Expect(";");
    s = program_.NewStmt(StmtKind::kEmpty, location);
  } else if (IsTypeStart() && !(Peek(1).kind == TokenKind::kPunct && Is("(", 1))) {
    // A type followed directly by '(' does not come here: float3(1, 2, 3); is a constructor
    // expression and falls to the last branch.
    const int flags = ParseModifiers();
    const Type* type = ParseType();
    s = program_.NewStmt(StmtKind::kDecl, location);
    if (!type) {
      ErrorHere("a type expected before " + Describe(Peek()));
    } else if (type->type_class == TypeClass::kStruct && Is(";")) {
      Next();  // a local struct definition
      // This exit bypasses the end of the function, so it lowers depth_ itself. The node stays a
      // kDecl without variables.
      --depth_;
      return s;
    } else {
      s->decls = ParseVariables(type, flags, false);
    }
    Expect(";");
  } else {
    s = program_.NewStmt(StmtKind::kExpr, location);
    s->expr = ParseExpression();
    Expect(";");
  }
  // Stored on whatever statement follows the attributes, not only on loops.
  s->hint = hint;
  s->unroll_count = unroll_count;
  // After an error: a statement that reached its ';' ends there.
  if (panic_) {
    // If the last token consumed was ';', the statement is already over, and synchronising again
    // could swallow the next one. The test of pos_ keeps the index from going below zero.
    if (pos_ > 0 && IsPunct(tokens_[pos_ - 1], ";")) panic_ = false;
    else SyncStatement();
  }
  --depth_;
  return s;
}

}  // namespace hlsl
