// Parsing of expressions, by precedence from the comma down to the primary
// expressions.
#include "hlsl/constant_fold.h"
#include "hlsl/parser.h"

namespace hlsl {

namespace {

// Turns tokens into expression trees by recursive descent: comma, assignment, conditional, the
// binary table, unary, then primary with its postfix operators, each calling the next tighter one.
// Parentheses, indices and arguments lead back to the loose end, so depth_, shared with the
// statement parser, bounds the recursion. A failure is reported through Error and still gives a
// node, either ErrorExpr or a partly filled one, so callers need no null check. Only the cast test
// backtracks, by resetting pos_.
struct BinaryLevel {
  const char* punct;
  Op op;
};

// Rows run from loosest to tightest and the index is the level ParseBinary works on, so moving a
// row changes precedence. For a + b * c, row 8 takes the '+' and reads its right operand at row 9,
// which gives a + (b * c).
const std::vector<std::vector<BinaryLevel>> kLevels = {
    {{"||", Op::kLogicalOr}},
    {{"&&", Op::kLogicalAnd}},
    {{"|", Op::kBitOr}},
    {{"^", Op::kBitXor}},
    {{"&", Op::kBitAnd}},
    {{"==", Op::kEqual}, {"!=", Op::kNotEqual}},
    {{"<=", Op::kLessEqual}, {">=", Op::kGreaterEqual}, {"<", Op::kLess}, {">", Op::kGreater}},
    {{"<<", Op::kShl}, {">>", Op::kShr}},
    {{"+", Op::kAdd}, {"-", Op::kSub}},
    {{"*", Op::kMul}, {"/", Op::kDiv}, {"%", Op::kMod}},
};

struct AssignOp {
  const char* punct;
  Op op;
};

// kNone marks plain '='; the others name the operation to combine with, so x += 1 becomes a
// kAssign node with op kAdd.
const AssignOp kAssignOps[] = {{"=", Op::kNone},    {"+=", Op::kAdd},    {"-=", Op::kSub},    {"*=", Op::kMul},
                               {"/=", Op::kDiv},    {"%=", Op::kMod},    {"<<=", Op::kShl},   {">>=", Op::kShr},
                               {"&=", Op::kBitAnd}, {"|=", Op::kBitOr},  {"^=", Op::kBitXor}};

}  // namespace

// An int literal in kind only: the error type tells it from a real number. It neither reports nor
// consumes anything, so callers report first.
Expr* Parser::ErrorExpr(SourceLocation location) {
  Expr* e = program_.NewExpr(ExprKind::kIntLiteral, location);
  e->type = program_.types.Error();
  return e;
}

Expr* Parser::ParseExpression() {
  Expr* e = ParseAssignment();
  while (Is(",")) {
    Expr* comma = program_.NewExpr(ExprKind::kComma, Next().location);
    comma->a = e;
    comma->b = ParseAssignment();
    e = comma;
  }
  return e;
}

// Guards the recursions that do not pass through ParseUnary.
struct NestingGuard {
  Parser& parser;
  bool too_deep;
  // The count goes up even past the limit, because the destructor lowers it either way. A pair of
  // parentheses costs three levels (assignment, conditional, unary), so from depth 0 a limit of
  // 200 admits 65 nested pairs.
  explicit NestingGuard(Parser& p) : parser(p), too_deep(++p.depth_ > kMaxNesting) {
    if (too_deep) p.Error(p.Peek().location, "expression nested too deeply");
  }
  ~NestingGuard() { --parser.depth_; }
};

Expr* Parser::ParseAssignment() {
  NestingGuard guard(*this);
  // Consuming the rest makes the loops of all callers stop, since they end at the end of the text.
  if (guard.too_deep) {
    while (!AtEnd()) Next();
    return ErrorExpr(Peek().location);
  }
  Expr* left = ParseConditional();
  for (const AssignOp& a : kAssignOps) {
    if (Is(a.punct)) {
      Expr* e = program_.NewExpr(ExprKind::kAssign, Next().location);
      e->op = a.op;
      e->a = left;
      // Recursing on the right groups a = b = c as a = (b = c). Whether the left side can be
      // assigned to is not checked here.
      e->b = ParseAssignment();
      return e;
    }
  }
  return left;
}

// The last operand recurses here, so a ? b : c ? d : e groups as a ? b : (c ? d : e). A '=' after
// it is left to ParseAssignment, which takes the whole conditional as its left side.
Expr* Parser::ParseConditional() {
  NestingGuard guard(*this);
  if (guard.too_deep) {
    while (!AtEnd()) Next();
    return ErrorExpr(Peek().location);
  }
  Expr* c = ParseBinary(0);
  if (!Is("?")) return c;
  Expr* e = program_.NewExpr(ExprKind::kConditional, Next().location);
  e->a = c;
  e->b = ParseAssignment();
  Expect(":");
  e->c = ParseConditional();
  return e;
}

Expr* Parser::ParseBinary(int level) {
  if (level == static_cast<int>(kLevels.size())) return ParseUnary();
  Expr* left = ParseBinary(level + 1);
  while (true) {
    const BinaryLevel* found = nullptr;
    // Within an annotation a lone '>' is left for the caller as the closing mark, even inside
    // parentheses; '>=' and '>>' remain operators.
    for (const BinaryLevel& b : kLevels[level])
      if (Is(b.punct) && !(in_annotation_ && b.op == Op::kGreater)) found = &b;
    if (!found) return left;
    Expr* e = program_.NewExpr(ExprKind::kBinary, Next().location);
    e->op = found->op;
    e->a = left;
    // Reading the right operand one level tighter leaves a second '-' to this loop, so a - b - c
    // becomes (a - b) - c.
    e->b = ParseBinary(level + 1);
    left = e;
  }
}

// Prefix operators and casts take another unary as operand, and postfix operators bind in the
// innermost call, so -a.x negates a.x. depth_ is raised by hand here, so each way out must lower
// it exactly once.
Expr* Parser::ParseUnary() {
  if (++depth_ > kMaxNesting) {
    --depth_;
    Error(Peek().location, "expression nested too deeply");
    while (!AtEnd()) Next();  // nothing sensible can follow
    return ErrorExpr(Peek().location);
  }
  struct Prefix {
    const char* punct;
    Op op;
  };
  static const Prefix kPrefixes[] = {{"-", Op::kNeg}, {"+", Op::kPlus}, {"!", Op::kNot}, {"~", Op::kBitNot},
                                     {"++", Op::kPreInc}, {"--", Op::kPreDec}};
  Expr* result = nullptr;
  for (const Prefix& p : kPrefixes) {
    if (Is(p.punct)) {
      result = program_.NewExpr(ExprKind::kUnary, Next().location);
      result->op = p.op;
      result->a = ParseUnary();
      break;
    }
  }
  if (!result && Is("(") && IsTypeStart(1)) {
    // A cast: (type) expression.
    const std::size_t saved = pos_;
    const SourceLocation location = Next().location;
    ParseModifiers();
    const Type* type = ParseType();
    if (type) {
      type = ParseArraySuffix(type, nullptr);
      if (Accept(")")) {
        result = program_.NewExpr(ExprKind::kCast, location);
        result->target = type;
        result->a = ParseUnary();
      }
    }
    // In (float3(1, 2, 3)) a type is read but no ')' follows it, so the position goes back to the
    // '(' and ParsePrimary reads a parenthesised expression.
    if (!result) pos_ = saved;
  }
  if (!result) result = ParsePostfix(ParsePrimary());
  --depth_;
  return result;
}

std::vector<Expr*> Parser::ParseArguments() {
  std::vector<Expr*> args;
  Expect("(");
  // Arguments are read without the comma operator, which leaves the commas to this loop. A
  // trailing comma is accepted, as the test for ')' runs again after it.
  while (!AtEnd() && !Is(")")) {
    args.push_back(ParseAssignment());
    if (!Accept(",")) break;
  }
  Expect(")");
  return args;
}

Expr* Parser::ParseInitList() {
  Expr* e = program_.NewExpr(ExprKind::kInitList, Peek().location);
  Expect("{");
  // Nested lists recurse directly, without passing ParseUnary, so they are counted here.
  if (++depth_ > kMaxNesting) {
    --depth_;
    Error(e->location, "initializer nested too deeply");
    SkipBalanced("{", "}");
    return e;
  }
  while (!AtEnd() && !Is("}")) {
    // The sampler test has to precede ParseAssignment, which would not read the block after the
    // word as state assignments.
    e->args.push_back(Is("{") ? ParseInitList() : AtSamplerState() ? ParseSamplerState() : ParseAssignment());
    if (!Accept(",")) break;
  }
  --depth_;
  Expect("}");
  return e;
}

Expr* Parser::ParsePrimary() {
  // Still read after Next() below, so it must go on meaning this token, not the current one.
  const Token& t = Peek();
  switch (t.kind) {
    case TokenKind::kInt: {
      Expr* e = program_.NewExpr(ExprKind::kIntLiteral, Next().location);
      e->int_value = static_cast<std::int64_t>(t.int_value);
      e->unsigned_literal = t.unsigned_suffix;
      return e;
    }
    case TokenKind::kFloat: {
      Expr* e = program_.NewExpr(ExprKind::kFloatLiteral, Next().location);
      e->float_value = t.float_value;
      return e;
    }
    case TokenKind::kString: {
      Expr* e = program_.NewExpr(ExprKind::kStringLiteral, Next().location);
      // Adjacent strings join into one literal: "a" "b" gives "ab".
      e->text = t.text;
      while (Peek().kind == TokenKind::kString) e->text += Next().text;
      return e;
    }
    case TokenKind::kEnd:
      Error(t.location, "an expression expected before the end of the text");
      return ErrorExpr(t.location);
    default: break;
  }
  if (Is("(")) {
    Next();
    Expr* e = ParseExpression();
    Expect(")");
    return e;
  }
  if (Is("{")) return ParseInitList();
  if (t.kind != TokenKind::kIdentifier) {
    Error(t.location, "an expression expected before " + Describe(t));
    return ErrorExpr(t.location);
  }
  // These words, NULL and compile are matched before types and names, so an expression can't use
  // them as identifiers.
  if (t.text == "true" || t.text == "false") {
    Expr* e = program_.NewExpr(ExprKind::kBoolLiteral, Next().location);
    e->int_value = t.text == "true";
    return e;
  }
  if (t.text == "NULL") return program_.NewExpr(ExprKind::kNull, Next().location);
  if (t.text == "compile") {
    Expr* e = program_.NewExpr(ExprKind::kCompile, Next().location);
    if (Peek().kind != TokenKind::kIdentifier) {
      ErrorHere("a shader profile expected after 'compile'");
      return e;
    }
    e->text = Next().text;
    if (Peek().kind != TokenKind::kIdentifier) {
      ErrorHere("a function call expected after the profile");
      return e;
    }
    Expr* call = program_.NewExpr(ExprKind::kCall, Peek().location);
    call->text = Next().text;
    // The parentheses are optional: compile p Main gives a call without arguments.
    call->args = Is("(") ? ParseArguments() : std::vector<Expr*>{};
    e->a = call;
    return e;
  }
  if (IsTypeStart()) {
    const SourceLocation location = t.location;
    const Type* type = ParseType();
    if (type && Is("(")) {
      Expr* e = program_.NewExpr(ExprKind::kConstruct, location);
      e->target = type;
      e->args = ParseArguments();
      return e;
    }
    Error(location, "an expression expected before " + Describe(Peek()));
    return ErrorExpr(location);
  }
  Expr* e = program_.NewExpr(ExprKind::kName, Next().location);
  e->text = t.text;
  if (Is("(")) {
    e->kind = ExprKind::kCall;
    e->args = ParseArguments();
  }
  return e;
}

// Each round wraps what came before, so a[i].x++ becomes an increment of member x of the element
// a[i].
Expr* Parser::ParsePostfix(Expr* e) {
  while (true) {
    if (Is("[")) {
      Expr* index = program_.NewExpr(ExprKind::kIndex, Next().location);
      index->a = e;
      index->b = ParseExpression();
      Expect("]");
      e = index;
    } else if (Is(".")) {
      Expr* member = program_.NewExpr(ExprKind::kMember, Next().location);
      member->a = e;
      if (Peek().kind == TokenKind::kIdentifier) {
        member->location = Peek().location;
        member->text = Next().text;
      } else {
        ErrorHere("a member name expected after '.'");
      }
      e = member;
    } else if (Is("++") || Is("--")) {
      Expr* post = program_.NewExpr(ExprKind::kUnary, Peek().location);
      post->op = Next().text == "++" ? Op::kPostInc : Op::kPostDec;
      post->a = e;
      e = post;
    } else {
      return e;
    }
  }
}

// A float counts when it is whole: 4.0 gives 4, while 2.5 returns false without a message set
// here. value is written only on success.
bool Parser::ConstantInt(Expr* e, std::int64_t& value, std::string& error) const {
  ConstantValue v;
  if (!FoldConstant(e, [this](const std::string& name) { return ResolveConstant(name); }, v, error)) return false;
  if (v.base == BaseType::kFloat) {
    if (v.f != static_cast<double>(static_cast<std::int64_t>(v.f))) return false;
    value = static_cast<std::int64_t>(v.f);
  } else {
    value = v.i;
  }
  return true;
}

}  // namespace hlsl
