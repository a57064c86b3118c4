// Constant expressions of the syntax tree where the language needs a
// number before any code exists: array sizes, the sizes of vector<> and
// matrix<>, register offsets, loop attributes. Literals, operators, casts
// to scalar types and names of constants (what `resolve` gives) count;
// integers are folded as 32-bit integers, floats as floats.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "hlsl/ast.h"

namespace hlsl {

struct ConstantValue {
  BaseType base = BaseType::kInt;  // kInt, kUint, kBool or kFloat
  std::int64_t i = 0;              // integers and bools
  double f = 0;                    // floats
  double AsDouble() const { return base == BaseType::kFloat ? f : static_cast<double>(i); }
};

// The declaration a name stands for when it is a constant (a const
// variable with an initializer), or null.
using ConstantResolver = std::function<const VarDecl*(const std::string& name)>;

// False when `e` is not constant; `error` then says why if the reason is
// an error of the program (a division by zero), else stays empty.
bool FoldConstant(const Expr* e, const ConstantResolver& resolve, ConstantValue& out, std::string& error);

// One operator on constants; a division by zero is an error.
bool FoldUnaryOp(Op op, const ConstantValue& a, ConstantValue& out);
bool FoldBinaryOp(Op op, const ConstantValue& a, const ConstantValue& b, ConstantValue& out, std::string& error);

// A value converted to a scalar base type, as a cast does.
ConstantValue ConvertConstant(const ConstantValue& v, BaseType to);

}  // namespace hlsl
