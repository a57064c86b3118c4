// Parsing of techniques, passes and state blocks (pass states and
// sampler_state blocks).
#include "hlsl/parser.h"

namespace hlsl {

// Value names joined by '|' up to the ';': words of the language among
// them (Texture, NULL, true) are names of values here. Null when the value
// is no such list (nothing consumed).
Expr* Parser::ParseValueNames() {
  int at = 0;
  bool named = false;
  for (;; at += 2) {
    const Token& t = Peek(at);
    if (t.kind != TokenKind::kIdentifier && t.kind != TokenKind::kInt) return nullptr;
    named = named || t.kind == TokenKind::kIdentifier;
    if (!Is("|", at + 1)) break;
  }
  if (!named || !Is(";", at + 1)) return nullptr;
  Expr* value = nullptr;
  for (int i = 0; i <= at; i += 2) {
    const Token& t = Next();
    Expr* e = program_.NewExpr(t.kind == TokenKind::kInt ? ExprKind::kIntLiteral : ExprKind::kName, t.location);
    e->text = t.text;
    e->int_value = static_cast<std::int64_t>(t.int_value);
    if (value) {
      Expr* join = program_.NewExpr(ExprKind::kBinary, e->location);
      join->op = Op::kBitOr;
      join->a = value;
      join->b = e;
      e = join;
    }
    value = e;
    if (i < at) Next();  // the '|'
  }
  return value;
}

Expr* Parser::ParseStateValue() {
  // <name> refers to a parameter, as (name) does.
  if (Is("<")) {
    Next();
    Expr* e = program_.NewExpr(ExprKind::kName, Peek().location);
    if (Peek().kind == TokenKind::kIdentifier) e->text = Next().text;
    else ErrorHere("a parameter name expected after '<'");
    Expect(">");
    return e;
  }
  if (IsWord("asm") || IsWord("ASM")) {
    Error(Peek().location, "asm shader blocks are not supported: use 'compile' with an HLSL function");
    Next();
    SkipBalanced("{", "}");
    panic_ = false;
    return ErrorExpr(Peek().location);
  }
  if (Is("{")) return ParseInitList();
  if (Expr* names = ParseValueNames()) return names;
  return ParseExpression();
}

// A sampler's state block after '=': sampler_state { ... }, and as
// Direct3D 9 effects also write it, sampler2D { ... } (any sampler type)
// and SamplerState { ... }.
bool Parser::AtSamplerState() const {
  static const char* const kWords[] = {"sampler_state", "SamplerState", "sampler", "sampler1D",
                                       "sampler2D",     "sampler3D",    "samplerCUBE"};
  if (!Is("{", 1)) return false;
  for (const char* w : kWords)
    if (IsWord(w)) return true;
  return false;
}

// The block, after its word or alone (sampler s { ... };).
Expr* Parser::ParseSamplerState() {
  Expr* e = program_.NewExpr(ExprKind::kSamplerState, Peek().location);
  if (!Is("{")) Next();
  e->states = ParseStateBlock();
  return e;
}

std::vector<StateAssignment> Parser::ParseStateBlock() {
  std::vector<StateAssignment> states;
  Expect("{");
  while (!AtEnd() && !Is("}")) {
    const std::size_t start = pos_;
    panic_ = false;
    if (Peek().kind != TokenKind::kIdentifier) {
      ErrorHere("a state name expected before " + Describe(Peek()));
      SyncStatement();
      if (pos_ == start) Next();
      continue;
    }
    StateAssignment s;
    s.location = Peek().location;
    s.name = Next().text;
    if (Accept("[")) {
      if (Peek().kind == TokenKind::kInt && Peek().int_value < 256) s.index = static_cast<int>(Next().int_value);
      else ErrorHere("a state index from 0 to 255 expected");
      Expect("]");
    }
    Expect("=");
    s.value = ParseStateValue();
    Expect(";");
    if (panic_) SyncStatement();
    else states.push_back(s);
    if (pos_ == start) Next();
  }
  Expect("}");
  return states;
}

void Parser::ParseTechnique() {
  Technique technique;
  technique.location = Next().location;
  if (Peek().kind == TokenKind::kIdentifier) technique.name = Next().text;
  technique.annotations = ParseAnnotations();
  Expect("{");
  while (!AtEnd() && !Is("}")) {
    const std::size_t start = pos_;
    panic_ = false;
    if (!IsWord("pass") && !IsWord("Pass")) {
      ErrorHere("'pass' expected before " + Describe(Peek()));
      SyncStatement();
      if (pos_ == start) Next();
      continue;
    }
    Pass pass;
    pass.location = Next().location;
    if (Peek().kind == TokenKind::kIdentifier) pass.name = Next().text;
    pass.annotations = ParseAnnotations();
    pass.states = ParseStateBlock();
    technique.passes.push_back(std::move(pass));
  }
  Expect("}");
  program_.techniques.push_back(std::move(technique));
}

}  // namespace hlsl
