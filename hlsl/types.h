// The types of the language: scalars, vectors, matrices, structs, arrays
// and the objects of effects (textures, samplers, shaders, strings). Types
// are made once per compilation and compared by address.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "hlsl/diagnostics.h"

namespace hlsl {

// half and double are held as float; dword is uint.
enum class BaseType { kVoid, kBool, kInt, kUint, kFloat, kString, kTexture, kSampler, kVertexShader, kPixelShader, kStruct, kError };
enum class TypeClass { kVoid, kScalar, kVector, kMatrix, kStruct, kArray, kObject, kError };
// The dimension of a texture or sampler type.
enum class ObjectDim { kAny, k1D, k2D, k3D, kCube };

struct Type;

struct StructField {
  std::string name;
  const Type* type = nullptr;
  std::string semantic;
  SourceLocation location;
  bool row_major = false;  // a matrix member's packing in uniform registers
};

struct StructInfo {
  std::string name;
  std::vector<StructField> fields;
};

struct Type {
  TypeClass type_class = TypeClass::kError;
  BaseType base = BaseType::kError;
  int rows = 1;  // matrices: rows; vectors and scalars: 1
  int cols = 1;  // vectors: components; matrices: columns
  int length = 0;                  // arrays: element count
  const Type* element = nullptr;   // arrays
  const StructInfo* info = nullptr;
  ObjectDim dim = ObjectDim::kAny;
  // Worked out once (a struct's members may share types, so walking them
  // again and again would take exponential time).
  mutable long long size_cache = -1;
  mutable int depth_cache = -1;
  mutable int flat_cache = -2;
};

class TypeTable {
 public:
  const Type* Void();
  const Type* Error();
  const Type* Scalar(BaseType base);
  const Type* Vector(BaseType base, int cols);
  const Type* Matrix(BaseType base, int rows, int cols);
  // A scalar, vector or matrix of `base` with the shape of `shape`.
  const Type* WithBase(const Type* shape, BaseType base);
  // 1 x 1 is a scalar, 1 x N a vector, else a matrix.
  const Type* Numeric(BaseType base, int rows, int cols, bool matrix);
  const Type* Array(const Type* element, int length);
  const Type* Object(BaseType base, ObjectDim dim);
  const Type* Struct(const StructInfo* info);
  StructInfo* NewStruct(std::string name);

 private:
  const Type* Find(const Type& type);
  std::deque<Type> types_;
  std::deque<StructInfo> structs_;
};

bool IsNumeric(const Type* type);       // scalar, vector or matrix
bool IsScalar(const Type* type);
bool IsVector(const Type* type);
bool IsMatrix(const Type* type);
bool IsError(const Type* type);
bool IsObject(const Type* type, BaseType base);
bool IsSampler(const Type* type);
bool IsTexture(const Type* type);
// Numeric components of a scalar, vector or matrix; 0 otherwise.
int ComponentCount(const Type* type);
// Numeric components of any type made of numbers (structs and arrays
// counted in full); -1 when it holds an object.
int FlatComponentCount(const Type* type);
bool IsIntegral(BaseType base);
// Numbers in a value of the type (objects count 1), saturating at 2^40,
// and how deeply structs and arrays nest in it.
constexpr long long kMaxTypeComponents = 1 << 14;
constexpr int kMaxTypeDepth = 16;
long long TypeSize(const Type* type);
int TypeDepth(const Type* type);
std::string TypeName(const Type* type);
std::string BaseName(BaseType base);

}  // namespace hlsl
