// The parser's state, shared by the units that parse declarations,
// statements, expressions and effect blocks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hlsl/ast.h"
#include "hlsl/lex.h"

namespace hlsl {

constexpr int kMaxNesting = 200;

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, Program& program, Diagnostics& diagnostics);
  void ParseTopLevel();

  // Tokens.
  const Token& Peek(int ahead = 0) const;
  const Token& Next();
  bool Is(const char* punct, int ahead = 0) const { return IsPunct(Peek(ahead), punct); }
  bool IsWord(const char* word, int ahead = 0) const { return IsIdentifier(Peek(ahead), word); }
  bool Accept(const char* punct);
  bool Expect(const char* punct);
  bool AtEnd() const { return Peek().kind == TokenKind::kEnd; }
  void Error(SourceLocation location, const std::string& message);
  void ErrorHere(const std::string& message) { Error(Peek().location, message); }
  std::string Describe(const Token& token) const;
  void SkipBalanced(const char* open, const char* close);
  void SyncStatement();

  // Types and declarations (parse_decl.cpp).
  bool IsTypeStart(int ahead = 0) const;
  int ParseModifiers();
  const Type* ParseType();  // null when no type starts here (nothing consumed)
  const Type* ParseStructBody(SourceLocation location, const std::string& name);
  const Type* ParseArraySuffix(const Type* type, Expr** unsized_init_hint);
  void ParseSemantics(std::string& semantic, std::string& register_binding);
  std::vector<Annotation> ParseAnnotations();
  void ParseGlobalDeclaration();
  void ParseFunctionRest(const Type* return_type, const Token& name);
  std::vector<VarDecl*> ParseVariables(const Type* type, int flags, bool global);
  Expr* ParseInitializer();
  void DeclareTypeName(const std::string& name, const Type* type);

  // Statements (parse_stmt.cpp).
  Stmt* ParseStatement();
  Stmt* ParseBlock();

  // Expressions (parse_expr.cpp).
  Expr* ParseExpression();        // with commas
  Expr* ParseAssignment();
  Expr* ParseConditional();
  Expr* ParseBinary(int level);
  Expr* ParseUnary();
  Expr* ParsePostfix(Expr* e);
  Expr* ParsePrimary();
  std::vector<Expr*> ParseArguments();
  Expr* ParseInitList();
  Expr* ErrorExpr(SourceLocation location);
  bool ConstantInt(Expr* e, std::int64_t& value) const;

  // Effects (parse_effect.cpp).
  void ParseTechnique();
  std::vector<StateAssignment> ParseStateBlock();
  bool AtSamplerState() const;
  Expr* ParseSamplerState();
  Expr* ParseStateValue();
  Expr* ParseValueNames();

  const std::vector<Token>& tokens_;
  std::size_t pos_ = 0;
  Program& program_;
  Diagnostics& diagnostics_;
  bool panic_ = false;
  int depth_ = 0;
  bool in_annotation_ = false;
  std::vector<std::map<std::string, const Type*>> type_names_;
};

}  // namespace hlsl
