// The lowering's state, shared by its units: statements and control flow
// (lower.cpp), emitting (lower_emit.cpp), expressions and values
// (lower_expr.cpp), intrinsics (lower_intrinsics.cpp).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hlsl/lower.h"

namespace hlsl {

// A value during lowering: a tree whose leaves are vector operands.
struct Value {
  const Type* type = nullptr;
  std::vector<Operand> parts;   // scalar/vector: one; matrix: its rows, or its columns
  bool columns = false;         // matrix parts are columns
  std::vector<Value> members;   // struct fields or array elements
  int sampler = -1;             // sampler values: the IR sampler
};

struct Binding {
  Value value;
  bool pinned = false;  // lives in temps written in place (carried round a real loop)
};

// One step of an assignment target's path.
struct Access {
  enum Kind { kField, kIndex, kSwizzle } kind = kField;
  int field = 0;
  Operand index;      // kIndex (literal when constant)
  int components[4] = {0, 1, 2, 3};
  int count = 0;      // kSwizzle
};

struct LValue {
  int key = 0;
  std::vector<Access> path;
};

struct Frame {
  const FunctionDecl* function = nullptr;
  int result_key = 0;
  int returned_key = 0;
};

struct LoopFrame {
  bool real = false;
  int broke_key = 0;
  int continued_key = 0;
};

class Lowerer {
 public:
  Lowerer(const ShaderRequest& request, IrProgram& ir, Diagnostics& diagnostics)
      : request_(request), profile_(*request.profile), ir_(ir), diagnostics_(diagnostics), types_(const_cast<TypeTable&>(request.program->types)),
        budget_(request.budget ? request.budget : &own_budget_) {}
  bool Run();

  // --- emitting (lower_emit.cpp)
  Operand Emit(IrOp op, int width, Operand a, Operand b = {}, Operand c = {}, bool saturate = false);
  Operand Combine(const std::vector<Operand>& pieces);
  Operand Component(const Operand& o, int c);
  Operand Broadcast(const Operand& o, int width);
  Operand Not(const Operand& b);
  Operand And(const Operand& a, const Operand& b);
  Operand Select(const Operand& cond, const Operand& a, const Operand& b);  // cond (0/1 scalar) ? a : b
  Operand Floor(const Operand& x);
  Operand Trunc(const Operand& x);
  Operand Sqrt(const Operand& x);
  Operand Divide(const Operand& a, const Operand& b, bool integer);
  Operand Dot(const Operand& a, const Operand& b, int width);
  Operand ToBool(const Operand& x);
  Operand Compare(bool less, const Operand& x, const Operand& y, int width);
  Operand Equal(const Operand& a, const Operand& b, int width);

  // --- values (lower_expr.cpp)
  Value LowerExpr(const Expr* e);
  Operand LowerScalar(const Expr* e);
  Value ZeroValue(const Type* type);
  Value LeafValue(const Type* type, Operand o);
  Value MatrixRows(const Value& m);
  Operand MatrixRow(const Value& m, int r);
  Operand MatrixColumn(const Value& m, int c);
  Operand MatrixElement(const Value& m, int r, int c);
  Value MapLeaves(const Value& a, const Value& b, const std::function<Operand(const Operand&, const Operand&, int)>& f);
  Value SelectValue(const Operand& cond, const Value& a, const Value& b);
  Value ConvertValue(const Value& v, const Type* to);
  void Flatten(const Value& v, std::vector<Operand>& scalars, std::vector<BaseType>& bases);
  Value Unflatten(const Type* type, const std::vector<Operand>& scalars, const std::vector<BaseType>& bases, std::size_t& pos);
  Value LowerInitializer(const Expr* init, const Type* type);
  Value LowerBinary(const Expr* e);
  Value LowerCall(const Expr* e);
  Value CallFunction(const FunctionDecl* f, const std::vector<Expr*>& args, SourceLocation location);
  Value GlobalValue(const VarDecl* v, SourceLocation location);
  // A uniform's registers, read from effect parameter `parameter`.
  Value UniformValue(const VarDecl* v, int parameter);
  // The sampler `v` (element `element` of a sampler array, -1 for none),
  // effect parameter `parameter` (-1: v's place among the globals).
  Value SamplerValue(const VarDecl* v, int element, int parameter = -1);
  Value BuildUniform(const Type* type, bool row_major, int slot, int& reg);
  bool ResolveLValue(const Expr* e, LValue& out);
  Value ReadPath(const Value& root, const std::vector<Access>& path, std::size_t at, const Type* type);
  Value WritePath(const Value& root, const std::vector<Access>& path, std::size_t at, const Value& v);
  Value ReadVariable(int key);
  void StoreLValue(const LValue& target, const Value& v);
  // Any assignment target: names, members, elements, swizzles, and the
  // constructors and casts made of them.
  void StoreTarget(const Expr* target, const Value& v);
  Value IndexValue(const Value& base, const Operand& index, const Type* base_type);
  bool LoadIndexed(const std::vector<Value>& elements, const Operand& index, Value& out);
  Value CmpValue(const Operand& d, const Value& a, const Value& b);
  Value Arith(Op op, const Value& a, const Value& b, const Type* operand_type);
  // Integer constants as the language folds them: 32-bit, wrapping round.
  bool FoldIntegers(Op op, const Operand& x, const Operand& y, int width, BaseType base, Operand& out);
  Operand WrapInteger(const Operand& literal, BaseType base);
  Operand BaseConvert(const Operand& o, BaseType from, BaseType to);
  Operand Copy(const Operand& o);
  Operand PushFour(IrInst inst);  // an instruction writing a new four-wide temp

  // --- intrinsics (lower_intrinsics.cpp)
  Value LowerIntrinsic(const Expr* e);
  Operand Atan2(const Operand& y, const Operand& x, int width);
  Value Multiply(const Value& a, const Value& b, const Type* result);
  Operand Determinant(const Value& m, int n);

  // --- state and statements (lower.cpp)
  void Bind(int key, Value v);
  void Assign(int key, const Value& v);  // under the current mask
  Operand CurrentMask();
  bool MaskIsFalse();
  void Invalidate() { ++mask_generation_; }
  int NewKey() { return --next_pseudo_key_; }
  void LowerStatement(const Stmt* s);
  void LowerLoop(const Stmt* s);
  void LowerSwitch(const Stmt* s);
  // `forced`: unrolled however long, as far as the rounds are known.
  bool UnrollLoop(const Stmt* s, std::string& reason, bool forced = false);
  // A loop on the device; `rounds` (a uniform, plus `bias`) counts its
  // rounds in profiles without break.
  void RealLoop(const Stmt* s, const Operand* rounds = nullptr, int bias = 0);
  bool MatchCountedLoop(const Stmt* s, const VarDecl*& counter, const Expr*& bound, bool& inclusive) const;
  bool CountedLoop(const Stmt* s, const std::string& reason);
  void Kill(const Operand& value, int width, SourceLocation location);
  void Error(SourceLocation location, const std::string& message);
  bool TooLarge(SourceLocation location);
  // Counts work against the budget; false (after an error) once it is spent.
  bool Spend(long rounds, long steps);
  // --- inputs and outputs (lower_io.cpp). `element` is the place of the
  // enclosing array element: a member's semantic index moves on by it
  // times the registers the member takes.
  int InputOperand(const std::string& name, int index, bool centroid, int width, SourceLocation location);
  Value MakeInput(const Type* type, const std::string& semantic, SourceLocation location, bool& ok, int element = 0);
  Value InputAt(const Type* type, const std::string& name, int index, bool centroid, SourceLocation location, bool& ok);
  void MakeOutputs(const Type* type, const Value& v, const std::string& semantic, SourceLocation location, int element = 0);
  void OutputAt(const Type* type, const Value& v, const std::string& name, int index, SourceLocation location);

  const ShaderRequest& request_;
  const Profile& profile_;
  IrProgram& ir_;
  Diagnostics& diagnostics_;
  TypeTable& types_;
  LoweringBudget own_budget_;
  LoweringBudget* budget_;
  std::map<int, Binding> env_;
  std::vector<Operand> conditions_;
  std::vector<Frame> frames_;
  std::vector<LoopFrame> loops_;
  std::vector<int> flag_keys_;
  int next_pseudo_key_ = 0;
  long mask_generation_ = 0;
  long mask_cached_generation_ = -1;
  Operand mask_cache_;
  int real_loop_depth_ = 0;
  bool too_large_ = false;
  SourceLocation location_;
  std::map<const VarDecl*, int> uniform_slots_;
  std::map<std::pair<const VarDecl*, int>, int> sampler_slots_;  // (sampler, element of an array or -1)
  std::map<std::string, int> input_slots_;
  bool centroid_input_ = false;  // the parameter made an input now is `centroid`
  std::set<int> unmasked_keys_;  // loop counters stepped without the mask
};

}  // namespace hlsl
