/*
 * Interns the language's types and answers questions about them. The makers of TypeTable fill in a
 * Type and pass it to Find, which hands back the stored equal or stores a new one, so equal types
 * from one table share an address. The free functions below take such pointers, null included, and
 * classify, measure or name them. The three measuring functions recurse through elements and
 * fields and keep their result in the Type itself, so a struct's fields must be complete before it
 * is first measured.
 */
#include "hlsl/types.h"

#include <algorithm>

namespace hlsl {

// Elements and struct infos are compared by address, so an array's element must itself come from
// this table, and two structs with identical fields stay distinct types. The cache members take no
// part in the comparison.
const Type* TypeTable::Find(const Type& type) {
  for (const Type& t : types_)
    if (t.type_class == type.type_class && t.base == type.base && t.rows == type.rows && t.cols == type.cols &&
        t.length == type.length && t.element == type.element && t.info == type.info && t.dim == type.dim)
      return &t;
  // Growing a deque at its end leaves existing elements in place, so pointers handed out earlier
  // stay valid.
  types_.push_back(type);
  return &types_.back();
}

const Type* TypeTable::Void() { return Find(Type{TypeClass::kVoid, BaseType::kVoid}); }
const Type* TypeTable::Error() { return Find(Type{TypeClass::kError, BaseType::kError}); }
const Type* TypeTable::Scalar(BaseType base) { return Find(Type{TypeClass::kScalar, base}); }

const Type* TypeTable::Vector(BaseType base, int cols) {
  Type t{TypeClass::kVector, base};
  t.cols = cols;
  return Find(t);
}

const Type* TypeTable::Matrix(BaseType base, int rows, int cols) {
  Type t{TypeClass::kMatrix, base};
  t.rows = rows;
  t.cols = cols;
  return Find(t);
}

const Type* TypeTable::Numeric(BaseType base, int rows, int cols, bool matrix) {
  // The flag is tested first, so a 1 x 1 matrix stays a matrix. Without it, rows is ignored.
  if (matrix) return Matrix(base, rows, cols);
  if (cols == 1) return Scalar(base);
  return Vector(base, cols);
}

const Type* TypeTable::WithBase(const Type* shape, BaseType base) {
  if (IsMatrix(shape)) return Matrix(base, shape->rows, shape->cols);
  if (IsVector(shape)) return Vector(base, shape->cols);
  if (IsScalar(shape)) return Scalar(base);
  // Structs, arrays, objects and null come back unchanged.
  return shape;
}

const Type* TypeTable::Array(const Type* element, int length) {
  // The element's base and info are copied up, so an array of float3 has base kFloat, yet
  // IsNumeric is false for it because that looks at the class.
  Type t{TypeClass::kArray, element->base};
  t.length = length;
  t.element = element;
  t.info = element->info;
  return Find(t);
}

const Type* TypeTable::Object(BaseType base, ObjectDim dim) {
  Type t{TypeClass::kObject, base};
  t.dim = dim;
  return Find(t);
}

const Type* TypeTable::Struct(const StructInfo* info) {
  Type t{TypeClass::kStruct, BaseType::kStruct};
  t.info = info;
  return Find(t);
}

// The result is mutable so that fields can be added later; its address is the struct's identity in
// Find.
StructInfo* TypeTable::NewStruct(std::string name) {
  structs_.push_back(StructInfo{std::move(name), {}});
  return &structs_.back();
}

bool IsNumeric(const Type* t) {
  return t && (t->type_class == TypeClass::kScalar || t->type_class == TypeClass::kVector || t->type_class == TypeClass::kMatrix);
}
bool IsScalar(const Type* t) { return t && t->type_class == TypeClass::kScalar; }
bool IsVector(const Type* t) { return t && t->type_class == TypeClass::kVector; }
bool IsMatrix(const Type* t) { return t && t->type_class == TypeClass::kMatrix; }
// Unlike the other predicates, this one is true for null.
bool IsError(const Type* t) { return !t || t->type_class == TypeClass::kError; }
bool IsObject(const Type* t, BaseType base) { return t && t->type_class == TypeClass::kObject && t->base == base; }
bool IsSampler(const Type* t) { return IsObject(t, BaseType::kSampler); }
bool IsTexture(const Type* t) { return IsObject(t, BaseType::kTexture); }

int ComponentCount(const Type* t) { return IsNumeric(t) ? t->rows * t->cols : 0; }

int FlatComponentCount(const Type* t) {
  if (!t) return -1;
  // -2 marks "not worked out yet", since -1 is a real answer here.
  if (t->flat_cache != -2) return t->flat_cache;
  int result = -1;
  if (IsNumeric(t)) {
    result = ComponentCount(t);
  } else if (t->type_class == TypeClass::kArray) {
    const int n = FlatComponentCount(t->element);
    // The product is checked in 64 bits before the int multiplication; a count above 2^30 also
    // gives -1. For float3[4], n is 3 and the result 12.
    result = n < 0 || static_cast<long long>(n) * t->length > (1 << 30) ? -1 : n * t->length;
  } else if (t->type_class == TypeClass::kStruct) {
    long long total = 0;
    for (const StructField& f : t->info->fields) {
      const int n = FlatComponentCount(f.type);
      if (n < 0) {
        total = -1;
        break;
      }
      total += n;
    }
    result = total < 0 || total > (1 << 30) ? -1 : static_cast<int>(total);
  }
  t->flat_cache = result;
  return result;
}

long long TypeSize(const Type* t) {
  constexpr long long kCap = 1LL << 40;
  if (!t) return 0;
  if (t->size_cache >= 0) return t->size_cache;
  // Whatever is neither numeric, array nor struct counts 1, void and error types included.
  long long size = IsNumeric(t) ? ComponentCount(t) : 1;
  if (t->type_class == TypeClass::kArray) {
    size = std::min(kCap, TypeSize(t->element) * t->length);
  } else if (t->type_class == TypeClass::kStruct) {
    size = 0;
    for (const StructField& f : t->info->fields) size = std::min(kCap, size + TypeSize(f.type));
  }
  t->size_cache = size;
  return size;
}

int TypeDepth(const Type* t) {
  if (!t) return 0;
  if (t->depth_cache >= 0) return t->depth_cache;
  int depth = 0;
  if (t->type_class == TypeClass::kArray) {
    depth = 1 + TypeDepth(t->element);
  } else if (t->type_class == TypeClass::kStruct) {
    for (const StructField& f : t->info->fields) depth = std::max(depth, TypeDepth(f.type));
    // The struct adds one level to its deepest field: a struct holding a float4[2] has depth 2, an
    // empty one depth 1.
    depth += 1;
  }
  t->depth_cache = depth;
  return depth;
}

bool IsIntegral(BaseType base) { return base == BaseType::kInt || base == BaseType::kUint || base == BaseType::kBool; }

std::string BaseName(BaseType base) {
  switch (base) {
    case BaseType::kVoid: return "void";
    case BaseType::kBool: return "bool";
    case BaseType::kInt: return "int";
    case BaseType::kUint: return "uint";
    case BaseType::kFloat: return "float";
    case BaseType::kString: return "string";
    case BaseType::kTexture: return "texture";
    case BaseType::kSampler: return "sampler";
    case BaseType::kVertexShader: return "vertexshader";
    case BaseType::kPixelShader: return "pixelshader";
    case BaseType::kStruct: return "struct";
    case BaseType::kError: return "<error>";
  }
  return "?";
}

std::string TypeName(const Type* t) {
  if (!t) return "<error>";
  switch (t->type_class) {
    case TypeClass::kVoid: return "void";
    case TypeClass::kScalar: return BaseName(t->base);
    case TypeClass::kVector: return BaseName(t->base) + std::to_string(t->cols);
    case TypeClass::kMatrix: return BaseName(t->base) + std::to_string(t->rows) + "x" + std::to_string(t->cols);
    case TypeClass::kStruct: return t->info->name.empty() ? "struct" : t->info->name;
    // The outer length is written last: 2 elements of type float[3] give "float[3][2]".
    case TypeClass::kArray: return TypeName(t->element) + "[" + std::to_string(t->length) + "]";
    case TypeClass::kObject: {
      // Indexed by ObjectDim, so the order must match that enum; a k2D sampler gives "sampler2D",
      // and kAny adds nothing.
      static const char* const kDims[] = {"", "1D", "2D", "3D", "CUBE"};
      return BaseName(t->base) + kDims[static_cast<int>(t->dim)];
    }
    case TypeClass::kError: return "<error>";
  }
  return "?";
}

}  // namespace hlsl
