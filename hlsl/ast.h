// The syntax tree the parser builds and semantic analysis annotates:
// expressions, statements, declarations, techniques and passes. Every node
// lives in the Program's arenas and is freed with it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "hlsl/diagnostics.h"
#include "hlsl/types.h"

namespace hlsl {

struct VarDecl;
struct FunctionDecl;
struct Stmt;

enum class ExprKind {
  kIntLiteral, kFloatLiteral, kBoolLiteral, kStringLiteral, kNull,
  kName, kUnary, kBinary, kAssign, kConditional, kCall, kConstruct, kCast,
  kMember, kIndex, kInitList, kComma, kCompile, kSamplerState,
};

enum class Op {
  kNone,
  // unary
  kNeg, kPlus, kNot, kBitNot, kPreInc, kPreDec, kPostInc, kPostDec,
  // binary
  kAdd, kSub, kMul, kDiv, kMod, kShl, kShr, kBitAnd, kBitOr, kBitXor,
  kLess, kGreater, kLessEqual, kGreaterEqual, kEqual, kNotEqual, kLogicalAnd, kLogicalOr,
};

struct StateAssignment {
  std::string name;
  int index = -1;  // Sampler[0], Texture[1], LightEnable[2] ...
  struct Expr* value = nullptr;
  SourceLocation location;
};

struct Expr {
  ExprKind kind = ExprKind::kIntLiteral;
  SourceLocation location;
  Op op = Op::kNone;
  double float_value = 0;
  std::int64_t int_value = 0;
  bool unsigned_literal = false;
  std::string text;  // name, member, string, profile of a compile
  Expr* a = nullptr;
  Expr* b = nullptr;
  Expr* c = nullptr;
  std::vector<Expr*> args;
  const Type* target = nullptr;            // kConstruct, kCast
  std::vector<StateAssignment> states;     // kSamplerState
  bool implicit = false;                   // a cast sema inserted

  // Filled by semantic analysis.
  const Type* type = nullptr;
  VarDecl* var = nullptr;                  // kName
  FunctionDecl* function = nullptr;        // kCall of a user function
  int intrinsic = -1;                      // kCall of an intrinsic
  int field = -1;                          // kMember of a struct
  int swizzle[4] = {0, 1, 2, 3};           // kMember swizzle: components (matrix: row * 4 + col)
  int swizzle_count = 0;
  bool is_lvalue = false;
};

// kSwitch: `then` is the block of its body, whose kCase statements are
// the labels (`expr` null for default) among the statements they lead to.
enum class StmtKind { kBlock, kDecl, kExpr, kIf, kFor, kWhile, kDo, kBreak, kContinue, kReturn, kDiscard, kEmpty, kSwitch, kCase };
enum class LoopHint { kNone, kUnroll, kLoop };

struct Stmt {
  StmtKind kind = StmtKind::kEmpty;
  SourceLocation location;
  std::vector<Stmt*> body;        // kBlock
  std::vector<VarDecl*> decls;    // kDecl
  Expr* expr = nullptr;           // kExpr, conditions, kReturn value, kFor step in `step`
  Stmt* init = nullptr;           // kFor
  Expr* step = nullptr;           // kFor
  Stmt* then = nullptr;           // kIf, loop bodies
  Stmt* otherwise = nullptr;      // kIf
  LoopHint hint = LoopHint::kNone;
  int unroll_count = 0;
  std::int64_t case_value = 0;    // kCase with a label
};

enum DeclFlags {
  kStatic = 1 << 0, kConst = 1 << 1, kUniform = 1 << 2, kExtern = 1 << 3, kShared = 1 << 4,
  kRowMajor = 1 << 5, kColumnMajor = 1 << 6, kIn = 1 << 7, kOut = 1 << 8, kVolatile = 1 << 9,
  kCentroid = 1 << 10,  // an input sampled at the centroid (as a semantic's _centroid)
};

struct Annotation {
  std::string name;
  const Type* type = nullptr;
  Expr* value = nullptr;
  SourceLocation location;
};

struct VarDecl {
  std::string name;
  const Type* type = nullptr;
  SourceLocation location;
  int flags = 0;
  std::string semantic;
  std::string register_binding;  // "c4", "s0" ...
  Expr* init = nullptr;
  std::vector<Annotation> annotations;
  bool global = false;
  bool parameter = false;
  int id = 0;     // unique within the program
  int order = 0;  // globals: place among the top-level declarations
};

struct FunctionDecl {
  std::string name;
  const Type* return_type = nullptr;
  std::vector<VarDecl*> params;
  std::string semantic;
  Stmt* body = nullptr;  // null for a prototype
  SourceLocation location;
  FunctionDecl* definition = nullptr;  // a prototype's body, filled by sema
  int order = 0;                       // place among the top-level declarations
};

struct Pass {
  std::string name;
  SourceLocation location;
  std::vector<Annotation> annotations;
  std::vector<StateAssignment> states;
};

struct Technique {
  std::string name;
  SourceLocation location;
  std::vector<Annotation> annotations;
  std::vector<Pass> passes;
};

struct Program {
  TypeTable types;
  std::vector<VarDecl*> globals;
  std::vector<FunctionDecl*> functions;
  std::vector<Technique> techniques;

  std::deque<Expr> expr_arena;
  std::deque<Stmt> stmt_arena;
  std::deque<VarDecl> var_arena;
  std::deque<FunctionDecl> function_arena;

  Expr* NewExpr(ExprKind kind, SourceLocation location) {
    expr_arena.emplace_back();
    expr_arena.back().kind = kind;
    expr_arena.back().location = location;
    return &expr_arena.back();
  }
  Stmt* NewStmt(StmtKind kind, SourceLocation location) {
    stmt_arena.emplace_back();
    stmt_arena.back().kind = kind;
    stmt_arena.back().location = location;
    return &stmt_arena.back();
  }
  VarDecl* NewVar() {
    var_arena.emplace_back();
    var_arena.back().id = static_cast<int>(var_arena.size());
    return &var_arena.back();
  }
  FunctionDecl* NewFunction() {
    function_arena.emplace_back();
    return &function_arena.back();
  }
};

}  // namespace hlsl
