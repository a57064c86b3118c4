// Lowering of an entry function's inputs and outputs: semantics to the
// shader's input and output registers. Arrays, matrices and the members
// of arrays of structs take consecutive semantic indices (TEXCOORD0,
// TEXCOORD1 ...), each element after the one before.
#include <cctype>

#include "hlsl/lower_internal.h"

namespace hlsl {

// Works on an uppercased copy, so semantics match whatever their case. The centroid suffix comes
// off before the digits are looked for, because digits count only at the very end:
// "Texcoord3_centroid" gives TEXCOORD, index 3 and centroid true. A semantic without digits gets
// index 0. The centroid pointer may be null.
void SplitSemantic(const std::string& semantic, std::string& name, int& index, bool* centroid) {
  std::string upper;
  for (char c : semantic) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string kCentroid = "_CENTROID";
  // The strict size test keeps a semantic that is nothing but the suffix from ending up with an
  // empty name.
  const bool is_centroid = upper.size() > kCentroid.size() && upper.compare(upper.size() - kCentroid.size(), kCentroid.size(), kCentroid) == 0;
  if (is_centroid) upper.resize(upper.size() - kCentroid.size());
  if (centroid) *centroid = is_centroid;
  // Targets must arrive under the name COLOR, since OutputAt tests for that name when it fills out
  // a colour. The digits survive the change: SV_TARGET2 becomes COLOR with index 2.
  if (upper == "SV_TARGET") upper = "COLOR";
  else if (upper.rfind("SV_TARGET", 0) == 0) upper = "COLOR" + upper.substr(9);
  else if (upper == "SV_POSITION") upper = "POSITION";
  else if (upper == "SV_DEPTH") upper = "DEPTH";
  std::size_t digits = upper.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1]))) --digits;
  name = upper.substr(0, digits);
  index = 0;
  // Stopping once index reaches 1000 keeps a long run of digits from overflowing the int: 12345
  // yields 1234.
  for (std::size_t i = digits; i < upper.size() && index < 1000; ++i) index = index * 10 + (upper[i] - '0');
}

// Counts the consecutive indices a type takes: one for a scalar or vector, one per row for a
// matrix, so an array of two float4x4 takes 8. A struct member with its own semantic is counted
// too. InputAt and OutputAt advance past such a member by the same amount, so the three must stay
// in step.
int SemanticSpan(const Type* type) {
  if (IsMatrix(type)) return type->rows;
  if (type->type_class == TypeClass::kArray) return type->length * SemanticSpan(type->element);
  if (type->type_class == TypeClass::kStruct) {
    int span = 0;
    for (const StructField& f : type->info->fields) span += SemanticSpan(f.type);
    return span;
  }
  return 1;
}

// Returns a position in ir_.inputs, adding an entry the first time a semantic is met. Later
// requests for it share the entry, which grows to the widest request and turns centroid if one of
// them asks for it: a float2 and then a float4 on TEXCOORD0 leave one entry of width 4. The
// location stays that of the first.
int Lowerer::InputOperand(const std::string& given, int index, bool centroid, int width, SourceLocation location) {
  // A ps_3_0 input has no position usage: POSITION there is the pixel's
  // position, as VPOS.
  const std::string name = given == "POSITION" && ir_.stage == Stage::kPixel && profile_.major >= 3 ? "VPOS" : given;
  // SplitSemantic has stripped trailing digits from the name, so joining name and index cannot
  // make two semantics collide.
  const std::string key = name + std::to_string(index);
  auto found = input_slots_.find(key);
  if (found != input_slots_.end()) {
    IrSemantic& in = ir_.inputs[found->second];
    in.width = std::max(in.width, width);
    in.centroid = in.centroid || centroid;
    return found->second;
  }
  ir_.inputs.push_back(IrSemantic{name, index, width, location, centroid});
  input_slots_[key] = static_cast<int>(ir_.inputs.size()) - 1;
  return static_cast<int>(ir_.inputs.size()) - 1;
}

// element is the flattened position within the enclosing arrays. It is scaled by the span of the
// type that carries the semantic: for a member float4 a[3] : TEXCOORD0 in an array of structs,
// element 1 starts at TEXCOORD3.
Value Lowerer::MakeInput(const Type* type, const std::string& semantic, SourceLocation location, bool& ok, int element) {
  if (!semantic.empty()) {
    std::string name;
    int index;
    bool centroid;
    SplitSemantic(semantic, name, index, &centroid);
    return InputAt(type, name, index + element * SemanticSpan(type), centroid || centroid_input_, location, ok);
  }
  Value v;
  v.type = type;
  if (type->type_class == TypeClass::kStruct) {
    for (const StructField& f : type->info->fields) v.members.push_back(MakeInput(f.type, f.semantic, f.location, ok, element));
    return v;
  }
  if (type->type_class == TypeClass::kArray) {
    // Nested arrays flatten row by row: element 1 of the outer array with k = 2 in an inner array
    // of 3 becomes element 5.
    for (int k = 0; k < type->length; ++k) v.members.push_back(MakeInput(type->element, "", location, ok, element * type->length + k));
    return v;
  }
  if (!IsNumeric(type)) {
    Error(location, TypeName(type) + " cannot be a shader input");
    // ok is only ever cleared in these two methods, so the caller must set it to true first. The
    // zero value returned lets lowering carry on and report further errors.
    ok = false;
    return ZeroValue(types_.Scalar(BaseType::kFloat));
  }
  Error(location, "a shader input needs a semantic");
  ok = false;
  return ZeroValue(type);
}

// Handles a type whose semantic is already settled by something around it, and hands out indices
// from there upwards. A leaf gets one operand in parts per register; structs and arrays nest their
// values in members.
Value Lowerer::InputAt(const Type* type, const std::string& name, int index, bool centroid, SourceLocation location, bool& ok) {
  Value v;
  v.type = type;
  auto input = [&](int at, int width) {
    Operand o;
    o.kind = OperandKind::kInput;
    o.index = InputOperand(name, at, centroid, width, location);
    o.width = static_cast<std::uint8_t>(width);
    return o;
  };
  if (type->type_class == TypeClass::kStruct) {
    int at = index;
    for (const StructField& f : type->info->fields) {
      // A member's own semantic wins over the inherited one and goes back through MakeInput. The
      // running index still moves past it.
      v.members.push_back(f.semantic.empty() ? InputAt(f.type, name, at, centroid, f.location, ok) : MakeInput(f.type, f.semantic, f.location, ok));
      at += SemanticSpan(f.type);
    }
    return v;
  }
  if (type->type_class == TypeClass::kArray) {
    const int span = SemanticSpan(type->element);
    for (int k = 0; k < type->length; ++k) v.members.push_back(InputAt(type->element, name, index + k * span, centroid, location, ok));
    return v;
  }
  if (!IsNumeric(type)) {
    Error(location, TypeName(type) + " cannot be a shader input");
    ok = false;
    return ZeroValue(types_.Scalar(BaseType::kFloat));
  }
  if (IsMatrix(type)) {
    for (int r = 0; r < type->rows; ++r) v.parts.push_back(input(index + r, type->cols));
    return v;
  }
  v.parts.push_back(input(index, type->cols));
  return v;
}

// Mirrors MakeInput: descends until a semantic is found, then leaves the numbering to OutputAt.
// The element argument has the same meaning, so an output struct gets the same indices as an equal
// input struct.
void Lowerer::MakeOutputs(const Type* type, const Value& v, const std::string& semantic, SourceLocation location, int element) {
  if (type->type_class == TypeClass::kVoid) return;
  if (!semantic.empty()) {
    std::string name;
    int index;
    SplitSemantic(semantic, name, index);
    OutputAt(type, v, name, index + element * SemanticSpan(type), location);
    return;
  }
  if (type->type_class == TypeClass::kStruct) {
    for (std::size_t i = 0; i < type->info->fields.size(); ++i) {
      const StructField& f = type->info->fields[i];
      // A value may hold fewer members than its type has fields; the rest are written as zero, so
      // the output is still declared.
      MakeOutputs(f.type, i < v.members.size() ? v.members[i] : ZeroValue(f.type), f.semantic, f.location, element);
    }
    return;
  }
  if (type->type_class == TypeClass::kArray) {
    for (int k = 0; k < type->length; ++k)
      MakeOutputs(type->element, k < static_cast<int>(v.members.size()) ? v.members[k] : ZeroValue(type->element), "", location,
                  element * type->length + k);
    return;
  }
  Error(location, IsNumeric(type) ? "a shader output needs a semantic" : TypeName(type) + " cannot be a shader output");
}

void Lowerer::OutputAt(const Type* type, const Value& v, const std::string& name, int index, SourceLocation location) {
  if (type->type_class == TypeClass::kStruct) {
    int at = index;
    for (std::size_t i = 0; i < type->info->fields.size(); ++i) {
      const StructField& f = type->info->fields[i];
      const Value member = i < v.members.size() ? v.members[i] : ZeroValue(f.type);
      if (f.semantic.empty()) OutputAt(f.type, member, name, at, f.location);
      else MakeOutputs(f.type, member, f.semantic, f.location);
      at += SemanticSpan(f.type);
    }
    return;
  }
  if (type->type_class == TypeClass::kArray) {
    const int span = SemanticSpan(type->element);
    for (int k = 0; k < type->length; ++k)
      OutputAt(type->element, k < static_cast<int>(v.members.size()) ? v.members[k] : ZeroValue(type->element), name, index + k * span, location);
    return;
  }
  if (!IsNumeric(type)) {
    Error(location, TypeName(type) + " cannot be a shader output");
    return;
  }
  if (IsMatrix(type)) {
    const Type* row = types_.Numeric(type->base, 1, type->cols, false);
    // Each row goes back in as a one-row vector, so it passes the same colour filling and
    // duplicate test as a plain vector.
    for (int r = 0; r < type->rows; ++r) OutputAt(row, LeafValue(row, MatrixRow(v, r)), name, index + r, location);
    return;
  }
  Operand value = v.parts.empty() ? Literal(0, 0, 0, 0, type->cols) : v.parts[0];
  int width = type->cols;
  if (name == "COLOR" && ir_.stage != Stage::kVertex && width < 4) {
    // A colour is written whole: a scalar fills it, missing parts are 0 with alpha 1.
    std::vector<Operand> pieces{value};
    // A float2 (x, y) becomes (x, y, 0, 1), while a scalar s becomes (s, s, s, s), alpha included.
    if (width == 1) pieces.assign(4, value);
    else
      for (int c = width; c < 4; ++c) pieces.push_back(LiteralScalar(c == 3 ? 1.0f : 0.0f));
    value = Combine(pieces);
    width = 4;
  }
  for (const IrSemantic& out : ir_.outputs)
    if (out.name == name && out.index == index) Error(location, "output " + name + std::to_string(index) + " is written twice");
  // The entry's position is what the kOutput instruction stores in index, so the entry has to be
  // added before the instruction is built.
  ir_.outputs.push_back(IrSemantic{name, index, width, location, false});
  IrInst inst;
  inst.op = IrOp::kOutput;
  inst.src[0] = value;
  inst.index = static_cast<int>(ir_.outputs.size()) - 1;
  inst.location = location;
  ir_.code.push_back(inst);
}

}  // namespace hlsl
