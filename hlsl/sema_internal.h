// The analyser's state, shared by the units for declarations and
// statements (sema.cpp) and expressions (sema_expr.cpp).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "hlsl/ast.h"
#include "hlsl/intrinsics.h"

namespace hlsl {

class Sema {
 public:
  Sema(Program& program, Diagnostics& diagnostics) : program_(program), types_(program.types), diagnostics_(diagnostics) {}
  void Run();

  // sema_expr.cpp
  const Type* Check(Expr* e);  // types `e` and its operands
  // Converts `*slot` to `to` with a cast node where needed; false (and an
  // error) when it cannot be converted implicitly.
  bool Convert(Expr** slot, const Type* to, const char* what);
  bool ConvertCost(const Type* from, const Type* to, int& cost, bool& truncates) const;
  bool CastAllowed(const Type* from, const Type* to) const;  // an explicit cast
  bool CheckInitializer(Expr** slot, const Type* target);
  void CheckLvalue(Expr* e, const char* what);
  // The user function the arguments fit best, or null.
  FunctionDecl* BestOverload(const std::vector<FunctionDecl*>& candidates, const std::vector<const Type*>& arg_types,
                             bool& ambiguous) const;
  const Type* CheckIntrinsicCall(Expr* e, Intrinsic intrinsic, const std::vector<const Type*>& arg_types);

  // sema.cpp
  void CheckStatement(Stmt* s);
  void DeclareLocal(VarDecl* v);
  VarDecl* Lookup(const std::string& name) const;
  void Error(SourceLocation location, const std::string& message) { ReportError(diagnostics_, location, message); }
  void Warning(SourceLocation location, const std::string& message) { ReportWarning(diagnostics_, location, message); }

  Program& program_;
  TypeTable& types_;
  Diagnostics& diagnostics_;
  std::map<std::string, VarDecl*> globals_;
  std::vector<std::map<std::string, VarDecl*>> scopes_;
  FunctionDecl* function_ = nullptr;
  // Only what is declared before the function or variable being checked
  // can be named: globals and functions with a smaller order.
  int visible_order_ = 1 << 30;
  std::map<const FunctionDecl*, int> first_order_;  // a definition's first declaration (its prototype's)
  bool Visible(const FunctionDecl* f) const;
  int loop_depth_ = 0;
  bool in_loop_init_ = false;
  std::set<const VarDecl*> loop_variables_;  // declared in a for's first part
  int switch_depth_ = 0;
  int expr_depth_ = 0;
};

}  // namespace hlsl
