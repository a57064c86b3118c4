// The parser's state, shared by the units that parse declarations,
// statements, expressions and effect blocks.
#pragma once

#include <map>
#include <utility>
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
  void Error(SourceLocation location, const std::string& message);  // a syntax error: parsing resynchronises
  void Report(SourceLocation location, const std::string& message) { ReportError(diagnostics_, location, message); }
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
  void ParseConstantBuffer();
  void ParseFunctionRest(const Type* return_type, const Token& name);
  std::vector<VarDecl*> ParseVariables(const Type* type, int flags, bool global);
  Expr* ParseInitializer();
  void DeclareTypeName(const std::string& name, SourceLocation location, const Type* type, int flags = 0);
  void DeclareVariable(VarDecl* v);
  void PushScope();
  void PopScope();
  // The const variable with an initializer that `name` means here, or null.
  const VarDecl* ResolveConstant(const std::string& name) const;
  // A constant integer (an array size, a register offset); false, with an
  // error at `location` naming `what`, when `e` is none.
  bool RequireConstantInt(Expr* e, SourceLocation location, const char* what, std::int64_t& value);

  // Statements (parse_stmt.cpp).
  Stmt* ParseStatement();
  Stmt* ParseBlock();
  Stmt* ParseSwitchBody();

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
  bool ConstantInt(Expr* e, std::int64_t& value, std::string& error) const;

  // Effects (parse_effect.cpp).
  void ParseTechnique();
  std::vector<StateAssignment> ParseStateBlock();
  bool AtSamplerState() const;
  Expr* ParseSamplerState();
  Expr* ParseStateValue();
  Expr* ParseValueNames();

  // The tokens without the pragmas, and where #pragma pack_matrix changed
  // the packing (token index, row-major).
  std::vector<Token> own_tokens_;
  const std::vector<Token>& tokens_;
  std::vector<std::pair<std::size_t, bool>> packing_;
  bool PackRowMajor() const;
  std::size_t pos_ = 0;
  Program& program_;
  Diagnostics& diagnostics_;
  bool panic_ = false;
  int depth_ = 0;
  bool in_annotation_ = false;
  bool in_cbuffer_ = false;
  std::vector<std::map<std::string, const Type*>> type_names_;
  std::map<std::string, int> typedef_packing_;  // typedef row_major float4x4 Name;
  int parsed_packing_ = 0;                      // of the type ParseType read last
  std::vector<std::map<std::string, VarDecl*>> var_names_;
  int next_order_ = 0;           // declaration order of globals and functions
};

}  // namespace hlsl
