// Parsing of types, global declarations, functions and the top level.
#include <algorithm>
#include <cstring>

#include "hlsl/constant_fold.h"
#include "hlsl/parse.h"
#include "hlsl/parser.h"

namespace hlsl {

namespace {

bool HasPragma(const std::vector<Token>& tokens) {
  for (const Token& t : tokens)
    if (t.kind == TokenKind::kPragma) return true;
  return false;
}

}  // namespace

Parser::Parser(const std::vector<Token>& tokens, Program& program, Diagnostics& diagnostics)
    : tokens_(HasPragma(tokens) ? own_tokens_ : tokens), program_(program), diagnostics_(diagnostics) {
  if (&tokens_ == &own_tokens_) {
    for (const Token& t : tokens) {
      if (t.kind == TokenKind::kPragma) packing_.emplace_back(own_tokens_.size(), t.text == "row_major");
      else own_tokens_.push_back(t);
    }
  }
  // The outermost scope has to exist before the first declaration, since names are entered through
  // back() of the scope stacks.
  PushScope();
}

bool Parser::PackRowMajor() const {
  // The last pragma at or before the current token.
  auto after = std::upper_bound(packing_.begin(), packing_.end(), pos_,
                                [](std::size_t at, const std::pair<std::size_t, bool>& p) { return at < p.first; });
  return after != packing_.begin() && std::prev(after)->second;
}

// Looking past the end gives the last token again, so lookahead needs no bounds check at the call.
// The list must not be empty, which ParseProgram ensures.
const Token& Parser::Peek(int ahead) const {
  const std::size_t at = pos_ + ahead;
  return at < tokens_.size() ? tokens_[at] : tokens_.back();
}

const Token& Parser::Next() {
  const Token& t = Peek();
  // The cursor stops on the last token instead of passing it. Loops that call Next therefore need
  // AtEnd or a similar test to finish.
  if (pos_ + 1 < tokens_.size()) ++pos_;
  return t;
}

bool Parser::Accept(const char* punct) {
  if (!Is(punct)) return false;
  Next();
  return true;
}

std::string Parser::Describe(const Token& token) const {
  switch (token.kind) {
    case TokenKind::kEnd: return "the end of the text";
    case TokenKind::kString: return "a string";
    default: return "'" + token.text + "'";
  }
}

// On failure nothing is consumed, so the caller decides whether to go on from the same token or to
// call SyncStatement.
bool Parser::Expect(const char* punct) {
  if (Accept(punct)) return true;
  // A missing ';' belongs at the end of its statement, not on the next line.
  if (std::strcmp(punct, ";") == 0 && pos_ > 0 && Peek().location.line > tokens_[pos_ - 1].location.line) {
    const Token& last = tokens_[pos_ - 1];
    SourceLocation end = last.location;
    // Moves the column from the start of the token to just behind it: a name of 3 characters at
    // column 10 gives 13. A string gets two more for its quotes.
    end.column += static_cast<int>(last.text.size()) + (last.kind == TokenKind::kString ? 2 : 0);
    Error(end, "';' expected after " + Describe(last));
    return false;
  }
  ErrorHere(std::string("'") + punct + "' expected before " + Describe(Peek()));
  return false;
}

// Only the first error of a run is reported. Those that follow are usually consequences of it, and
// stay silent until panic_ is cleared.
void Parser::Error(SourceLocation location, const std::string& message) {
  if (!panic_) ReportError(diagnostics_, location, message);
  panic_ = true;
}

// Consumes up to and including the closing token that brings the level back to zero. The cursor
// may stand on the opening token or before it.
void Parser::SkipBalanced(const char* open, const char* close) {
  int level = 0;
  while (!AtEnd()) {
    if (Is(open)) ++level;
    // With the opening token already consumed, the first closing token takes the level from 0 to
    // -1, which also ends the skip.
    if (Is(close) && --level <= 0) {
      Next();
      return;
    }
    Next();
  }
}

// After an error: skip to the end of the statement or the block.
void Parser::SyncStatement() {
  int level = 0;
  while (!AtEnd()) {
    if (Is("{")) ++level;
    if (Is("}")) {
      // This brace closes a block opened before the error. It is left in place for the method that
      // is parsing that block.
      if (level == 0) break;
      // A block that was opened during the skip has now closed, and its end counts as the end of
      // the faulty statement, as there may be no ';' after it.
      if (--level == 0) {
        Next();
        break;
      }
    }
    if (Is(";") && level == 0) {
      Next();
      break;
    }
    Next();
  }
  // The parser is at a fresh starting point, so the next error is worth reporting again.
  panic_ = false;
}

namespace {

// IsTypeStart tests against this list while ParseModifiers has its own chain of comparisons. A
// word added here needs a branch there too, or a declaration would be recognised whose modifier is
// then not consumed.
const char* const kModifiers[] = {"static", "const", "uniform", "extern", "shared", "volatile", "row_major",
                                  "column_major", "in", "out", "inout", "inline"};
// Modifiers of later language versions: only before a type are they
// modifiers, elsewhere they are names like any other.
const char* const kSoftModifiers[] = {"linear", "centroid", "nointerpolation", "noperspective", "sample",
                                      "precise", "groupshared", "snorm", "unorm"};

bool IsSoftModifier(const std::string& word) {
  for (const char* m : kSoftModifiers)
    if (word == m) return true;
  return false;
}

// bool, int, uint, dword, half, float, double with an optional N or NxM.
bool ScalarPrefix(const std::string& word, BaseType& base, std::size_t& length) {
  // Several names share a base: dword is handled as uint, and half and double as float, so the
  // distinction is gone after parsing.
  static const struct { const char* name; BaseType base; } kBases[] = {
      {"bool", BaseType::kBool}, {"int", BaseType::kInt}, {"uint", BaseType::kUint}, {"dword", BaseType::kUint},
      {"half", BaseType::kFloat}, {"float", BaseType::kFloat}, {"double", BaseType::kFloat}};
  for (const auto& b : kBases) {
    const std::size_t n = std::strlen(b.name);
    if (word.compare(0, n, b.name) == 0) {
      const std::string rest = word.substr(n);
      // The rest must be empty, one digit from 1 to 4, or two such digits around an 'x'. For
      // "float4x3" the rest is "4x3" and length becomes 5, so the caller can cut the sizes out of
      // the word; "float5" and "floats" are refused and remain free as names.
      if (rest.empty() || (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') ||
          (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4')) {
        base = b.base;
        length = n;
        return true;
      }
    }
  }
  return false;
}

// The whole word must match, including case. Generic names such as sampler get kAny, while
// sampler2D and its like also fix the dimension.
bool ObjectWord(const std::string& word, BaseType& base, ObjectDim& dim) {
  static const struct { const char* name; BaseType base; ObjectDim dim; } kObjects[] = {
      {"texture", BaseType::kTexture, ObjectDim::kAny}, {"Texture", BaseType::kTexture, ObjectDim::kAny},
      {"texture1D", BaseType::kTexture, ObjectDim::k1D}, {"texture2D", BaseType::kTexture, ObjectDim::k2D},
      {"texture3D", BaseType::kTexture, ObjectDim::k3D}, {"textureCUBE", BaseType::kTexture, ObjectDim::kCube},
      {"sampler", BaseType::kSampler, ObjectDim::kAny}, {"sampler1D", BaseType::kSampler, ObjectDim::k1D},
      {"sampler2D", BaseType::kSampler, ObjectDim::k2D}, {"sampler3D", BaseType::kSampler, ObjectDim::k3D},
      {"samplerCUBE", BaseType::kSampler, ObjectDim::kCube}, {"string", BaseType::kString, ObjectDim::kAny},
      {"VertexShader", BaseType::kVertexShader, ObjectDim::kAny}, {"vertexshader", BaseType::kVertexShader, ObjectDim::kAny},
      {"PixelShader", BaseType::kPixelShader, ObjectDim::kAny}, {"pixelshader", BaseType::kPixelShader, ObjectDim::kAny}};
  for (const auto& o : kObjects)
    if (word == o.name) {
      base = o.base;
      dim = o.dim;
      return true;
    }
  return false;
}

// Words with a meaning of their own: no typedef may take them.
bool IsReservedTypeWord(const std::string& word) {
  BaseType base;
  std::size_t length;
  ObjectDim dim;
  if (ScalarPrefix(word, base, length) || ObjectWord(word, base, dim)) return true;
  static const char* const kWords[] = {"void", "vector", "matrix", "struct", "typedef", "cbuffer", "tbuffer",
                                       "sampler_state", "technique", "pass", "compile", "true", "false",
                                       "if", "else", "for", "while", "do", "return", "break", "continue",
                                       "discard", "static", "const", "uniform", "extern", "shared", "in",
                                       "out", "inout", "register", "row_major", "column_major"};
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

}  // namespace

// Types and variables have separate stacks that grow and shrink together, so back() of both is the
// same scope. DeclareTypeName depends on this when it looks for clashes.
void Parser::PushScope() {
  type_names_.emplace_back();
  var_names_.emplace_back();
}

void Parser::PopScope() {
  type_names_.pop_back();
  var_names_.pop_back();
}

void Parser::DeclareTypeName(const std::string& name, SourceLocation location, const Type* type, int flags) {
  // The packing given in a typedef is noted under the new name, and ParseType hands it on through
  // parsed_packing_ when that name is used.
  if (flags & (kRowMajor | kColumnMajor)) typedef_packing_[name] = flags & (kRowMajor | kColumnMajor);
  if (IsReservedTypeWord(name)) {
    Report(location, "'" + name + "' is a built-in type or keyword and cannot be redefined");
    return;
  }
  auto& scope = type_names_.back();
  // Types and variables of one scope share their names, so either kind blocks a new type. Outer
  // scopes are not consulted: an inner type may hide an outer name.
  if (scope.count(name) || var_names_.back().count(name)) {
    Report(location, "'" + name + "' is already declared here");
    return;
  }
  scope[name] = type;
}

// No clash is reported here; a second variable of the same name in the same scope replaces the
// first for later lookups.
void Parser::DeclareVariable(VarDecl* v) { var_names_.back()[v->name] = v; }

// Searches from the innermost scope outwards, and the first variable found decides. If that one is
// not const or has no initializer the result is null, even when an outer constant has the same
// name, because the inner one hides it.
const VarDecl* Parser::ResolveConstant(const std::string& name) const {
  for (auto it = var_names_.rbegin(); it != var_names_.rend(); ++it) {
    auto found = it->find(name);
    if (found == it->end()) continue;
    const VarDecl* v = found->second;
    return (v->flags & kConst) && v->init ? v : nullptr;
  }
  return nullptr;
}

// Reports the failure itself, using the evaluator's message if there is one. The caller should use
// value only when the result is true.
bool Parser::RequireConstantInt(Expr* e, SourceLocation location, const char* what, std::int64_t& value) {
  std::string error;
  if (ConstantInt(e, value, error)) return true;
  Report(location, std::string(what) + (error.empty() ? " must be a constant" : ": " + error));
  return false;
}

// Pure lookahead that leaves the cursor alone. Leading soft modifiers are stepped over first, so
// they count as the start of a type only if something that begins a type follows them.
bool Parser::IsTypeStart(int ahead) const {
  while (Peek(ahead).kind == TokenKind::kIdentifier && IsSoftModifier(Peek(ahead).text)) ++ahead;
  const Token& t = Peek(ahead);
  if (t.kind != TokenKind::kIdentifier) return false;
  for (const char* m : kModifiers)
    if (t.text == m) return true;
  BaseType base;
  std::size_t length;
  ObjectDim dim;
  if (ScalarPrefix(t.text, base, length) || ObjectWord(t.text, base, dim)) return true;
  if (t.text == "unsigned" && Peek(ahead + 1).kind == TokenKind::kIdentifier && ScalarPrefix(Peek(ahead + 1).text, base, length) &&
      base == BaseType::kInt)
    return true;
  if (t.text == "void" || t.text == "vector" || t.text == "matrix" || t.text == "struct") return true;
  // Names from typedefs and structs count in all open scopes, so the answer depends on what has
  // been declared up to this point.
  for (auto it = type_names_.rbegin(); it != type_names_.rend(); ++it)
    if (it->count(t.text)) return true;
  return false;
}

int Parser::ParseModifiers() {
  int flags = 0;
  while (Peek().kind == TokenKind::kIdentifier) {
    const std::string& w = Peek().text;
    // Stays at -1 for a word that is no modifier, which ends the loop. Zero means accepted without
    // a flag, as for inline.
    int flag = -1;
    if (w == "static") flag = kStatic;
    else if (w == "const") flag = kConst;
    else if (w == "uniform") flag = kUniform;
    else if (w == "extern") flag = kExtern;
    else if (w == "shared") flag = kShared;
    else if (w == "volatile") flag = kVolatile;
    else if (w == "row_major") flag = kRowMajor;
    else if (w == "column_major") flag = kColumnMajor;
    else if (w == "in") flag = kIn;
    else if (w == "out") flag = kOut;
    else if (w == "inout") flag = kIn | kOut;
    else if (w == "inline") flag = 0;
    if (IsSoftModifier(w)) {
      // Counts the whole run of soft modifiers before deciding. In "linear centroid float2 uv" the
      // run is 2 and float2 begins a type, so both words are consumed and kCentroid is set.
      int run = 1;
      while (Peek(run).kind == TokenKind::kIdentifier && IsSoftModifier(Peek(run).text)) ++run;
      // Without a type behind it the word is a name: in the parameter "float sample" the loop
      // stops here and leaves sample for the caller.
      if (!IsTypeStart(run)) break;
      for (int i = 0; i < run; ++i)
        if (Next().text == "centroid") flags |= kCentroid;
      continue;
    }
    if (flag < 0) break;
    // The test asks for all bits of the flag. "in" followed by "inout" passes, since only one of
    // the two bits is set, while "inout" followed by "in" is reported. A repeated inline has flag
    // 0 and is not checked.
    if (flag && (flags & flag) == flag) Report(Peek().location, "'" + w + "' is given twice");
    flags |= flag;
    // The last condition limits the message to the word that causes the conflict; otherwise a
    // later const would bring it up again.
    if ((flags & kRowMajor) && (flags & kColumnMajor) && (flag & (kRowMajor | kColumnMajor)))
      Report(Peek().location, "row_major and column_major contradict each other");
    Next();
  }
  return flags;
}

// Returns null with the cursor unmoved when no type starts here, so the caller can word the error.
// A type that is recognised but faulty is reported here and gives types.Error(), which lets the
// caller carry on without a null check for it.
const Type* Parser::ParseType() {
  // Packing travels beside the returned type. It is cleared first, and a typedef name with a
  // packing of its own sets it again.
  parsed_packing_ = 0;
  const Token& t = Peek();
  if (t.kind != TokenKind::kIdentifier) return nullptr;
  TypeTable& types = program_.types;
  BaseType base;
  std::size_t length;
  ObjectDim dim;
  if (t.text == "void") {
    Next();
    return types.Void();
  }
  // `unsigned int` (and its vectors and matrices) is uint.
  const bool is_unsigned = t.text == "unsigned" && Peek(1).kind == TokenKind::kIdentifier &&
                           ScalarPrefix(Peek(1).text, base, length) && base == BaseType::kInt;
  if (is_unsigned) Next();
  // After unsigned has been skipped, this looks at the int word behind it, and base is then
  // changed from int to uint.
  if (ScalarPrefix(Peek().text, base, length)) {
    const std::string rest = Peek().text.substr(length);
    Next();
    if (is_unsigned) base = BaseType::kUint;
    if (rest.empty()) return types.Scalar(base);
    // The digit characters become numbers by subtracting '0': "float3" gives a vector of 3, and
    // "float4x3" calls Matrix with 4 and 3.
    if (rest.size() == 1) return types.Vector(base, rest[0] - '0');
    return types.Matrix(base, rest[0] - '0', rest[2] - '0');
  }
  if (ObjectWord(t.text, base, dim)) {
    Next();
    // texture<float4> and the like: the element type is not used.
    if (base == BaseType::kTexture && Is("<")) SkipBalanced("<", ">");
    return types.Object(base, dim);
  }
  if (t.text == "vector" || t.text == "matrix") {
    const bool matrix = t.text == "matrix";
    const SourceLocation location = t.location;
    Next();
    // Without angle brackets, vector means float4 and matrix means float4x4.
    if (!Accept("<")) return matrix ? types.Matrix(BaseType::kFloat, 4, 4) : types.Vector(BaseType::kFloat, 4);
    const Type* element = ParseType();
    if (!element || !IsScalar(element)) {
      Error(location, std::string(matrix ? "matrix" : "vector") + " needs a scalar element type");
      return types.Error();
    }
    int dims[2] = {1, 1};
    // The sizes stop before '>': a comparison cannot be one.
    const bool saved = in_annotation_;
    // The earlier value is put back on both ways out, because this type may itself stand inside an
    // annotation, where the flag must stay set.
    in_annotation_ = true;
    for (int i = 0; i < (matrix ? 2 : 1); ++i) {
      Expect(",");
      const SourceLocation at = Peek().location;
      std::int64_t n = 0;
      if (!RequireConstantInt(ParseBinary(0), at, "a size", n) || n < 1 || n > 4) {
        Report(at, "a size from 1 to 4 expected");
        in_annotation_ = saved;
        return types.Error();
      }
      dims[i] = static_cast<int>(n);
    }
    in_annotation_ = saved;
    Expect(">");
    return matrix ? types.Matrix(element->base, dims[0], dims[1]) : types.Vector(element->base, dims[0]);
  }
  if (t.text == "struct") {
    const SourceLocation location = t.location;
    Next();
    std::string name;
    if (Peek().kind == TokenKind::kIdentifier) name = Next().text;
    // A brace makes this a definition, for which the name is optional. Otherwise the name must
    // already belong to a type in an open scope.
    if (Is("{")) return ParseStructBody(location, name);
    for (auto it = type_names_.rbegin(); it != type_names_.rend(); ++it) {
      auto found = it->find(name);
      if (found != it->end()) return found->second;
    }
    Error(location, "unknown struct '" + name + "'");
    return types.Error();
  }
  for (auto it = type_names_.rbegin(); it != type_names_.rend(); ++it) {
    auto found = it->find(t.text);
    if (found != it->end()) {
      // The packing is passed on separately; callers apply it only if the declaration has no
      // row_major or column_major itself.
      auto packing = typedef_packing_.find(t.text);
      if (packing != typedef_packing_.end()) parsed_packing_ = packing->second;
      Next();
      return found->second;
    }
  }
  return nullptr;
}

const Type* Parser::ParseStructBody(SourceLocation location, const std::string& name) {
  // Structs may be defined inside structs, so this method calls itself through ParseType. The
  // limit bounds that recursion, and depth_ must be lowered on each way out.
  if (++depth_ > 32) {
    --depth_;
    Error(location, "struct definitions nested too deeply");
    SkipBalanced("{", "}");
    return program_.types.Error();
  }
  // The type exists and is declared before its members are read; they are added later through
  // info. This is how a member of the struct's own type can be recognised below.
  StructInfo* info = program_.types.NewStruct(name);
  const Type* type = program_.types.Struct(info);
  if (!name.empty()) DeclareTypeName(name, location, type);
  Expect("{");
  while (!AtEnd() && !Is("}")) {
    int member_flags = ParseModifiers();
    const SourceLocation field_location = Peek().location;
    const Type* field_type = ParseType();
    // Packing written at the member wins over the one from its typedef.
    if (!(member_flags & (kRowMajor | kColumnMajor))) member_flags |= parsed_packing_;
    if (!field_type) {
      ErrorHere("a member type expected before " + Describe(Peek()));
      SyncStatement();
      continue;
    }
    if (field_type == type) {
      Error(field_location, "struct '" + name + "' cannot hold itself");
      // A struct that contains itself would have no finite size, so the member gets the error type
      // before the size is computed at the end.
      field_type = program_.types.Error();
    }
    do {
      if (Peek().kind != TokenKind::kIdentifier) {
        ErrorHere("a member name expected before " + Describe(Peek()));
        break;
      }
      const Token& field_name = Next();
      StructField field{field_name.text, ParseArraySuffix(field_type, nullptr), "", field_name.location,
                        (member_flags & kRowMajor) != 0 || (PackRowMajor() && !(member_flags & kColumnMajor))};
      std::string reg;
      ParseSemantics(field.semantic, reg);
      for (const StructField& f : info->fields)
        if (f.name == field.name) Error(field.location, "member '" + field.name + "' declared twice");
      info->fields.push_back(field);
    } while (Accept(","));
    if (!Expect(";")) SyncStatement();
  }
  Expect("}");
  --depth_;
  if (info->fields.empty()) Error(location, "a struct needs at least one member");
  // The limits can be checked only now that the member list is complete.
  if (TypeSize(type) > kMaxTypeComponents || TypeDepth(type) > kMaxTypeDepth) {
    Error(location, "the struct is too large or nested too deeply");
    return program_.types.Error();
  }
  return type;
}

// Reads zero or more bracketed sizes and wraps the type in arrays. A null unsized means the caller
// cannot work out a missing size, so an empty [] is an error.
const Type* Parser::ParseArraySuffix(const Type* type, Expr** unsized) {
  std::vector<int> sizes;
  while (Is("[")) {
    const SourceLocation location = Next().location;
    if (Accept("]")) {
      if (!unsized) Error(location, "an array size is needed here");
      // A marker for an empty pair of brackets; below it turns into an array of length 0, which
      // ParseVariables replaces using the initializer.
      sizes.push_back(-1);
      continue;
    }
    Expr* size = ParseConditional();
    std::int64_t n = 0;
    if (!RequireConstantInt(size, location, "an array size", n)) {
      // After a bad size, 1 stands in so that the rest of the declaration can still be parsed.
      n = 1;
    } else if (n < 1 || n > 65536) {
      Report(location, "an array size must be a constant from 1 to 65536");
      n = 1;
    }
    sizes.push_back(static_cast<int>(n));
    Expect("]");
  }
  // The last size is innermost, so the list is applied backwards: "float a[2][3]" first makes an
  // array of 3 floats, then an array of 2 of those.
  for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
    type = program_.types.Array(type, *it < 0 ? 0 : *it);
    // Checking after each dimension stops the wrapping as soon as a limit is passed, before
    // further sizes multiply it.
    if (TypeSize(type) > kMaxTypeComponents || TypeDepth(type) > kMaxTypeDepth) {
      Error(Peek().location, "the array is too large (more than " + std::to_string(kMaxTypeComponents) + " numbers) or nested too deeply");
      return program_.types.Error();
    }
  }
  return type;
}

void Parser::ParseSemantics(std::string& semantic, std::string& register_binding) {
  // A semantic and a register may both be given, in either order. If one kind occurs twice, the
  // later value replaces the earlier.
  while (Is(":")) {
    Next();
    if (Peek().kind != TokenKind::kIdentifier) {
      ErrorHere("a semantic expected after ':'");
      return;
    }
    const Token& word = Next();
    if (word.text == "register" || word.text == "packoffset") {
      // register(c4), register(ps_3_0, c4), register(c[1 + 1]); packoffset(c2) in a cbuffer.
      const bool pack = word.text == "packoffset";
      Expect("(");
      // Steps over a leading profile such as "ps_3_0,": an identifier directly followed by a comma
      // is not the register yet.
      while (Peek().kind == TokenKind::kIdentifier && Is(",", 1)) {
        Next();
        Next();
      }
      if (Peek().kind != TokenKind::kIdentifier) {
        ErrorHere("a register name expected");
        SkipBalanced("(", ")");
        continue;
      }
      const Token& reg = Next();
      std::string name = reg.text;
      if (Is("[")) {
        const SourceLocation at = Next().location;
        std::int64_t offset = 0;
        if (RequireConstantInt(ParseExpression(), at, "a register offset", offset)) {
          // Starts behind the register letter and counts up to the end of the digits. For c4[2],
          // base is 4 and the result is c6; for c[1 + 1] there are no digits, base is 0 and the
          // result is c2. Other characters after the letter lead to the error.
          std::size_t digits = 1;
          while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
          const std::int64_t base = digits > 1 && digits == name.size() ? std::stoll(name.substr(1)) : 0;
          if (offset < 0 || offset > 65535 || digits != name.size()) Report(at, "a register offset from 0 to 65535 expected");
          else name = name.substr(0, 1) + std::to_string(base + offset);
        }
        Expect("]");
      }
      if (pack && Accept(".")) {
        if (Peek().kind == TokenKind::kIdentifier && Peek().text != "x") Report(Peek().location, "packoffset within a register is not supported");
        Next();
      }
      if (pack && !in_cbuffer_) Report(word.location, "packoffset is only allowed in a cbuffer");
      register_binding = name;
      Expect(")");
    } else {
      semantic = word.text;
    }
  }
}

std::vector<Annotation> Parser::ParseAnnotations() {
  std::vector<Annotation> out;
  if (!Accept("<")) return out;
  const bool saved = in_annotation_;
  // Makes '>' end the annotation list instead of being read as a comparison within a value.
  in_annotation_ = true;
  while (!AtEnd() && !Is(">")) {
    const SourceLocation location = Peek().location;
    ParseModifiers();
    const Type* type = ParseType();
    if (!type || Peek().kind != TokenKind::kIdentifier) {
      Error(location, "an annotation needs a type and a name");
      while (!AtEnd() && !Is(";") && !Is(">")) Next();
      Accept(";");
      // Recovery is local to one annotation: skip to its ';' or to the closing '>', then allow
      // errors again, so the next annotation is checked in its own right.
      panic_ = false;
      continue;
    }
    Annotation a;
    a.location = Peek().location;
    a.name = Next().text;
    a.type = ParseArraySuffix(type, nullptr);
    Expect("=");
    a.value = Is("{") ? ParseInitList() : ParseConditional();
    out.push_back(a);
    if (!Expect(";")) {
      while (!AtEnd() && !Is(";") && !Is(">")) Next();
      Accept(";");
      panic_ = false;
    }
  }
  in_annotation_ = saved;
  Expect(">");
  return out;
}

// A comma after the initializer is left to the loop in ParseVariables, where it starts the next
// name.
Expr* Parser::ParseInitializer() {
  if (Is("{")) return ParseInitList();
  if (AtSamplerState()) return ParseSamplerState();
  return ParseAssignment();
}

// The caller has already read the modifiers and the type, and afterwards checks the ';' and stores
// globals in the program. After a missing name, the variables read so far are still returned.
std::vector<VarDecl*> Parser::ParseVariables(const Type* type, int flags, bool global) {
  std::vector<VarDecl*> out;
  do {
    if (Peek().kind != TokenKind::kIdentifier) {
      ErrorHere("a name expected before " + Describe(Peek()));
      break;
    }
    VarDecl* v = program_.NewVar();
    v->location = Peek().location;
    v->name = Next().text;
    v->flags = flags;
    if (global && PackRowMajor() && !(flags & kColumnMajor)) v->flags |= kRowMajor;
    v->global = global;
    // Functions draw from the same counter, so order gives the source sequence across globals and
    // functions together.
    if (global) v->order = next_order_++;
    Expr* unsized = nullptr;
    v->type = ParseArraySuffix(type, &unsized);
    ParseSemantics(v->semantic, v->register_binding);
    v->annotations = ParseAnnotations();
    if (Accept("=")) v->init = ParseInitializer();
    else if (Is("{") && IsSampler(v->type)) v->init = ParseSamplerState();  // sampler s { ... };
    if (v->type->type_class == TypeClass::kArray && v->type->length == 0) {
      if (v->init && v->init->kind == ExprKind::kInitList && !v->init->args.empty()) {
        // For "float4 a[] = {1, 2, 3, 4, 5}" the element size is 4 and the count is (5 + 3) / 4 =
        // 2, rounding up for the partly filled element. If the first entry is a list, each entry
        // counts as one element.
        const int element_size = FlatComponentCount(v->type->element);
        int count = static_cast<int>(v->init->args.size());
        // A flat list of numbers counts components, a list of lists elements.
        if (element_size > 1 && v->init->args[0]->kind != ExprKind::kInitList)
          count = (count + element_size - 1) / element_size;
        v->type = program_.types.Array(v->type->element, count);
      } else {
        Error(v->location, "an array without a size needs an initializer list");
        v->type = program_.types.Array(v->type->element, 1);
      }
    }
    // The name enters the scope after its initializer has been read, so up to then a lookup still
    // finds an outer variable of that name.
    DeclareVariable(v);
    out.push_back(v);
  } while (Accept(","));
  return out;
}

// Called with the cursor on '('. The function joins program_.functions only when a prototype or a
// body has been read; if neither follows, the error path leaves it out.
void Parser::ParseFunctionRest(const Type* return_type, const Token& name) {
  FunctionDecl* f = program_.NewFunction();
  f->name = name.text;
  f->location = name.location;
  f->return_type = return_type;
  f->order = next_order_++;
  Expect("(");
  // This scope holds the parameters and stays open while the body is parsed, so the body can see
  // them. Each of the three ways out must pop it.
  PushScope();
  // "(void)" means no parameters. The check for ')' keeps this from taking a void that is followed
  // by something else.
  if (IsWord("void") && Is(")", 1)) Next();
  while (!AtEnd() && !Is(")")) {
    const int param_flags = ParseModifiers();
    const Type* type = ParseType();
    if (!type) {
      ErrorHere("a parameter type expected before " + Describe(Peek()));
      break;
    }
    ParseModifiers();
    if (Peek().kind != TokenKind::kIdentifier) {
      ErrorHere("a parameter name expected before " + Describe(Peek()));
      break;
    }
    VarDecl* p = program_.NewVar();
    p->location = Peek().location;
    p->name = Next().text;
    p->flags = param_flags;
    p->parameter = true;
    p->type = ParseArraySuffix(type, nullptr);
    ParseSemantics(p->semantic, p->register_binding);
    if (Accept("=")) p->init = ParseConditional();
    DeclareVariable(p);
    f->params.push_back(p);
    if (!Accept(",")) break;
  }
  Expect(")");
  std::string reg;
  ParseSemantics(f->semantic, reg);
  // A prototype is stored like a definition, but no body is set on it.
  if (Accept(";")) {
    PopScope();
    program_.functions.push_back(f);
    return;
  }
  if (!Is("{")) {
    PopScope();
    ErrorHere("'{' expected before " + Describe(Peek()));
    SyncStatement();
    return;
  }
  f->body = ParseBlock();
  PopScope();
  program_.functions.push_back(f);
}

void Parser::ParseGlobalDeclaration() {
  if (IsWord("typedef")) {
    Next();
    const int typedef_flags = ParseModifiers();
    const Type* type = ParseType();
    if (!type) {
      ErrorHere("a type expected after typedef");
      SyncStatement();
      return;
    }
    do {
      if (Peek().kind != TokenKind::kIdentifier) {
        ErrorHere("a type name expected in typedef");
        break;
      }
      const Token& name = Next();
      // The array suffix belongs to the single name: "typedef float4 A[2], B;" makes A an array
      // and B a plain float4.
      DeclareTypeName(name.text, name.location, ParseArraySuffix(type, nullptr), typedef_flags);
    } while (Accept(","));
    if (!Expect(";")) SyncStatement();
    return;
  }
  // The word opens a constant buffer only with a name after it; otherwise it is handled like the
  // start of an ordinary declaration.
  if (IsWord("cbuffer") && Peek(1).kind == TokenKind::kIdentifier) {
    ParseConstantBuffer();
    return;
  }
  if (IsWord("tbuffer") && Peek(1).kind == TokenKind::kIdentifier) {
    Error(Peek().location, "tbuffer is not a Direct3D 9 construct");
    Next();
    Next();
    SkipBalanced("{", "}");
    return;
  }
  int flags = ParseModifiers();
  const Type* type = ParseType();
  if (!type) {
    ErrorHere("a declaration expected before " + Describe(Peek()));
    SyncStatement();
    return;
  }
  if (!(flags & (kRowMajor | kColumnMajor))) flags |= parsed_packing_;
  if (type->type_class == TypeClass::kStruct && Accept(";")) return;  // struct S { ... };
  // A struct's definition followed by another declaration lacks its ';'.
  if (type->type_class == TypeClass::kStruct && tokens_[pos_ - 1].text == "}" && IsTypeStart()) {
    // The next token starts a type, so this reports the missing ';' and consumes nothing.
    // Returning without SyncStatement lets the top-level loop parse the next declaration instead
    // of skipping it.
    Expect(";");
    return;
  }
  // A name with '(' behind it can only be a function here; anything else is read as a list of
  // variables.
  if (Peek().kind == TokenKind::kIdentifier && Is("(", 1)) {
    const Token& name = Next();
    if (flags & (kUniform | kExtern | kShared | kIn | kOut))
      Report(name.location, "'" + name.text + "': a function cannot be uniform, extern, shared, in or out");
    ParseFunctionRest(type, name);
    return;
  }
  std::vector<VarDecl*> vars = ParseVariables(type, flags, true);
  for (VarDecl* v : vars) program_.globals.push_back(v);
  if (!Expect(";")) SyncStatement();
}

// cbuffer Name : register(b0) { declarations };  Its members are the
// effect's parameters, as if declared outside.
void Parser::ParseConstantBuffer() {
  // Skips the keyword and the buffer's name, neither of which is stored; the buffer's own register
  // is read into locals and dropped as well.
  Next();
  Next();
  std::string semantic, reg;
  ParseSemantics(semantic, reg);
  if (!Expect("{")) {
    SyncStatement();
    return;
  }
  // Allows packoffset in ParseSemantics for as long as the members are being read.
  in_cbuffer_ = true;
  while (!AtEnd() && !Is("}")) {
    const std::size_t start = pos_;
    panic_ = false;
    const SourceLocation location = Peek().location;
    const int flags = ParseModifiers();
    const Type* type = ParseType();
    if (!type) {
      ErrorHere("a declaration expected before " + Describe(Peek()));
      SyncStatement();
    } else if (flags & kStatic) {
      Error(location, "a cbuffer holds no static variables");
      SyncStatement();
    } else if (!(type->type_class == TypeClass::kStruct && Accept(";"))) {
      for (VarDecl* v : ParseVariables(type, flags, true)) program_.globals.push_back(v);
      if (!Expect(";")) SyncStatement();
    }
    // Forces progress when neither parsing nor recovery has consumed a token, as the loop would
    // otherwise repeat on the same one.
    if (pos_ == start) Next();
  }
  in_cbuffer_ = false;
  Expect("}");
  Accept(";");
}

void Parser::ParseTopLevel() {
  while (!AtEnd()) {
    panic_ = false;
    // SyncStatement leaves an unmatched '}' where it is. A stray one at this level would therefore
    // hold the loop in place for good if the position were not compared at the end.
    const std::size_t start = pos_;
    if (Accept(";")) continue;
    if (IsWord("technique") || IsWord("Technique")) {
      ParseTechnique();
    } else if (IsWord("technique10") || IsWord("technique11") || IsWord("fxgroup")) {
      Error(Peek().location, "'" + Peek().text + "' is not a Direct3D 9 effect construct");
      Next();
      if (Peek().kind == TokenKind::kIdentifier) Next();
      SkipBalanced("{", "}");
    } else if (Is("[")) {
      SkipBalanced("[", "]");  // attributes of a function
    } else {
      ParseGlobalDeclaration();
    }
    if (pos_ == start) Next();  // always move on
  }
}

void ParseProgram(const std::vector<Token>& tokens, Program& program, Diagnostics& diagnostics) {
  // Peek falls back on the last token, so the parser needs at least one.
  if (tokens.empty()) return;
  Parser parser(tokens, program, diagnostics);
  parser.ParseTopLevel();
}

}  // namespace hlsl
