// The X reader: the file becomes one stream of tokens (the text form by a
// tokenizer of its own, the binary form by its token records, a compressed
// form first inflated), the tokens a tree of data objects, and the tree the
// mesh: every Mesh, placed by its frames' FrameTransformMatrix, with its
// MeshTextureCoords, MeshNormals, MeshVertexColors and MeshMaterialList.
// Templates are skipped; a data reference ({ name }) stands for the
// Material of that name. Every count is checked against what follows it.
#include "models/model_x.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "models/byte_reader.h"

namespace {

// A hostile file's nesting and size stop here.
constexpr int kMostDepth = 64;
constexpr size_t kMostTokens = 8u << 20;

enum class Tok { kName, kString, kNumber, kOpen, kClose, kGuid, kEnd };

struct Token {
  Tok kind;
  std::string text;  // names and strings
  double number = 0;
};

struct Tokens {
  std::vector<Token> list;
  std::string failure;
  bool Add(Tok kind, std::string text = "", double number = 0) {
    if (list.size() >= kMostTokens) {
      failure = "the X file holds more than " + std::to_string(kMostTokens) + " tokens";
      return false;
    }
    list.push_back(Token{kind, std::move(text), number});
    return true;
  }
};

// ---- the text form

bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }

bool TokenizeText(const uint8_t* data, size_t length, Tokens& out) {
  const char* p = reinterpret_cast<const char*>(data);
  size_t i = 16;
  while (i < length) {
    const char c = p[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';') {
      ++i;
    } else if (c == '#' || (c == '/' && i + 1 < length && p[i + 1] == '/')) {
      while (i < length && p[i] != '\n') ++i;
    } else if (c == '{' || c == '}') {
      if (!out.Add(c == '{' ? Tok::kOpen : Tok::kClose)) return false;
      ++i;
    } else if (c == '<') {
      while (i < length && p[i] != '>') ++i;
      ++i;
      if (!out.Add(Tok::kGuid)) return false;
    } else if (c == '"') {
      const size_t start = ++i;
      while (i < length && p[i] != '"') ++i;
      if (!out.Add(Tok::kString, std::string(p + start, i - start))) return false;
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      const size_t start = i++;
      while (i < length && (std::isdigit(static_cast<unsigned char>(p[i])) || p[i] == '.' || p[i] == 'e' || p[i] == 'E' ||
                            ((p[i] == '-' || p[i] == '+') && (p[i - 1] == 'e' || p[i - 1] == 'E'))))
        ++i;
      const std::string text(p + start, i - start);
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (end == text.c_str()) {
        out.failure = "the X text holds \"" + text + "\" where a number stands";
        return false;
      }
      if (!out.Add(Tok::kNumber, "", value)) return false;
    } else if (NameStart(c)) {
      const size_t start = i;
      while (i < length && NamePart(p[i])) ++i;
      if (!out.Add(Tok::kName, std::string(p + start, i - start))) return false;
    } else if (c == '[' || c == ']') {
      ++i;  // in templates only
    } else {
      out.failure = "the X text holds the character " + std::to_string(static_cast<unsigned char>(c)) +
                    " at byte " + std::to_string(i);
      return false;
    }
  }
  return out.Add(Tok::kEnd);
}

// ---- the binary form

bool TokenizeBinary(const uint8_t* data, size_t length, bool doubles, Tokens& out) {
  static const char* const kKeywords[] = {"WORD",  "DWORD", "FLOAT", "DOUBLE",  "CHAR",    "UCHAR", "SWORD",
                                          "SDWORD", "VOID", "LPSTR", "UNICODE", "CSTRING", "ARRAY"};
  size_t i = 16;
  const auto fail = [&](const std::string& what) {
    out.failure = "the binary X file " + what + " at byte " + std::to_string(i);
    return false;
  };
  while (i + 2 <= length) {
    const uint32_t token = U16At(data + i);
    i += 2;
    const auto count = [&](size_t item) -> size_t {
      if (i + 4 > length) return SIZE_MAX;
      const size_t n = U32At(data + i);
      i += 4;
      return n <= (length - i) / item ? n : SIZE_MAX;
    };
    switch (token) {
      case 1:    // a name
      case 2: {  // a string, then its separator
        const size_t n = count(1);
        if (n == SIZE_MAX) return fail("cuts a name short");
        if (!out.Add(token == 1 ? Tok::kName : Tok::kString, std::string(reinterpret_cast<const char*>(data + i), n)))
          return false;
        i += n;
        break;
      }
      case 3:  // an integer
        if (i + 4 > length) return fail("cuts an integer short");
        if (!out.Add(Tok::kNumber, "", static_cast<double>(U32At(data + i)))) return false;
        i += 4;
        break;
      case 5:  // a GUID
        if (i + 16 > length) return fail("cuts a GUID short");
        i += 16;
        if (!out.Add(Tok::kGuid)) return false;
        break;
      case 6: {  // a list of integers
        const size_t n = count(4);
        if (n == SIZE_MAX) return fail("cuts a list of integers short");
        for (size_t k = 0; k < n; ++k, i += 4)
          if (!out.Add(Tok::kNumber, "", static_cast<double>(U32At(data + i)))) return false;
        break;
      }
      case 7: {  // a list of floats
        const size_t size = doubles ? 8 : 4;
        const size_t n = count(size);
        if (n == SIZE_MAX) return fail("cuts a list of floats short");
        for (size_t k = 0; k < n; ++k, i += size) {
          double value;
          if (doubles) {
            uint64_t bits = static_cast<uint64_t>(U32At(data + i)) | static_cast<uint64_t>(U32At(data + i + 4)) << 32;
            std::memcpy(&value, &bits, sizeof value);
          } else {
            value = F32At(data + i);
          }
          if (!out.Add(Tok::kNumber, "", value)) return false;
        }
        break;
      }
      case 10: if (!out.Add(Tok::kOpen)) return false; break;
      case 11: if (!out.Add(Tok::kClose)) return false; break;
      case 31: if (!out.Add(Tok::kName, "template")) return false; break;
      default:
        if (token >= 12 && token <= 20) break;  // parentheses, brackets, angles, dot, comma, semicolon
        if (token >= 40 && token <= 52) {
          if (!out.Add(Tok::kName, kKeywords[token - 40])) return false;
          break;
        }
        i -= 2;
        return fail("holds the token " + std::to_string(token));
    }
  }
  return out.Add(Tok::kEnd);
}

// ---- data objects

struct XObject {
  std::string type;  // empty for a reference to the object named `name`
  std::string name;
  std::vector<double> numbers;
  std::vector<std::string> strings;
  std::vector<XObject> children;  // data objects and references, in order
};

class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

  bool Top(std::vector<XObject>& objects) {
    while (Peek().kind != Tok::kEnd) {
      if (Peek().kind != Tok::kName) return Fail("a data object does not start with its template's name");
      XObject object;
      if (!Object(object, 0)) return false;
      if (!object.type.empty()) objects.push_back(std::move(object));
    }
    return true;
  }

  std::string failure;

 private:
  const Token& Peek() const { return tokens_[at_]; }
  const Token& Next() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
  bool Fail(const std::string& what) {
    failure = "the X file's " + what;
    return false;
  }

  // A template (read and left out: its type stays empty) or a data object.
  bool Object(XObject& object, int depth) {
    if (depth > kMostDepth) return Fail("data objects nest deeper than " + std::to_string(kMostDepth));
    const std::string type = Next().text;
    if (Peek().kind == Tok::kName) object.name = Next().text;
    if (Next().kind != Tok::kOpen) return Fail(type + " lacks its {");
    if (type == "template") return SkipToClose();
    object.type = type;
    for (;;) {
      const Token& token = Next();
      switch (token.kind) {
        case Tok::kClose: return true;
        case Tok::kEnd: return Fail(type + " is cut short");
        case Tok::kNumber: object.numbers.push_back(token.number); break;
        case Tok::kString: object.strings.push_back(token.text); break;
        case Tok::kGuid: break;
        case Tok::kOpen: {  // a reference: { name } or { name <guid> }
          XObject reference;
          while (Peek().kind == Tok::kName || Peek().kind == Tok::kGuid) {
            const Token& part = Next();
            if (part.kind == Tok::kName) reference.name = part.text;
          }
          if (Next().kind != Tok::kClose) return Fail("reference in " + type + " lacks its }");
          object.children.push_back(std::move(reference));
          break;
        }
        case Tok::kName: {
          --at_;
          XObject child;
          if (!Object(child, depth + 1)) return false;
          if (!child.type.empty()) object.children.push_back(std::move(child));
          break;
        }
      }
    }
  }

  bool SkipToClose() {
    for (int open = 1; open > 0;) {
      const Tok kind = Next().kind;
      if (kind == Tok::kEnd) return Fail("template is cut short");
      open += kind == Tok::kOpen ? 1 : kind == Tok::kClose ? -1 : 0;
    }
    return true;
  }

  const std::vector<Token>& tokens_;
  size_t at_ = 0;
};

// ---- the mesh

// A row-vector transform: p' = p M, as the file's matrices are written.
struct Transform {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Transform Then(const Transform& outer) const {
    Transform t;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += m[4 * r + k] * outer.m[4 * k + c];
        t.m[4 * r + c] = sum;
      }
    return t;
  }
};

float Clamped(double value) {
  if (!std::isfinite(value)) return 0.0f;
  return static_cast<float>(std::fmax(-3.0e38, std::fmin(3.0e38, value)));
}

// Counts read from a file: whole, not negative, and within what follows.
bool CountAt(const std::vector<double>& numbers, size_t at, size_t each, size_t* count) {
  if (at >= numbers.size()) return false;
  const double n = numbers[at];
  if (!(n >= 0) || n != std::floor(n) || n > static_cast<double>((numbers.size() - at - 1) / std::max<size_t>(each, 1)))
    return false;
  *count = static_cast<size_t>(n);
  return true;
}

struct Reading {
  ModelRead model;
  std::map<std::string, const XObject*> materials;  // the file's named top-level materials
  bool material_taken = false;
};

const XObject* ChildOf(const XObject& object, const char* type) {
  for (const XObject& child : object.children)
    if (child.type == type) return &child;
  return nullptr;
}

// Appends the materials of a mesh's list to the model's (a reference to a
// material the file lacks, or one cut short, stays as a plain white one so
// that the faces' indices keep their meaning); the first complete one is
// the model's material, and the first picture named the model's texture.
// Returns how many the list holds.
size_t TakeMaterials(const XObject& list, Reading& reading) {
  size_t count = 0;
  for (const XObject& item : list.children) {
    const XObject* material = &item;
    if (item.type.empty()) {
      const auto named = reading.materials.find(item.name);
      material = named == reading.materials.end() ? nullptr : named->second;
    } else if (item.type != "Material") {
      continue;
    }
    ++count;
    ModelMaterial taken;
    taken.colours.emissive = Colour4{0.0f, 0.0f, 0.0f, 0.0f};
    if (material && material->numbers.size() >= 11) {
      const std::vector<double>& n = material->numbers;
      Material& m = taken.colours;
      m.diffuse = Colour4{Clamped(n[0]), Clamped(n[1]), Clamped(n[2]), Clamped(n[3])};
      m.ambient = m.diffuse;
      m.power = Clamped(n[4]);
      m.specular = Colour4{Clamped(n[5]), Clamped(n[6]), Clamped(n[7]), 1.0f};
      m.emissive = Colour4{Clamped(n[8]), Clamped(n[9]), Clamped(n[10]), 1.0f};
      if (!reading.material_taken) reading.model.material = m;
      reading.material_taken = true;
    }
    const XObject* texture = material ? ChildOf(*material, "TextureFilename") : nullptr;
    if (!texture && material) texture = ChildOf(*material, "TextureFileName");
    if (texture && !texture->strings.empty()) taken.texture_name = texture->strings[0];
    if (reading.model.texture_name.empty()) reading.model.texture_name = taken.texture_name;
    reading.model.material_list.push_back(std::move(taken));
  }
  reading.model.materials = static_cast<int>(reading.model.material_list.size());
  return count;
}

// Each face's material among the model's: the list's index moved by the
// materials before it. Faces past the list's indices take its last one; an
// index the list lacks, the list's first; a mesh without a list, or with
// an empty one, the model's first.
std::vector<uint32_t> FaceMaterials(const XObject& mesh, size_t faces, Reading& reading) {
  std::vector<uint32_t> of_face(faces, 0);
  const XObject* list = ChildOf(mesh, "MeshMaterialList");
  if (!list) return of_face;
  const auto first = static_cast<uint32_t>(reading.model.material_list.size());
  const size_t count = TakeMaterials(*list, reading);
  size_t indices = 0;
  if (!CountAt(list->numbers, 1, 1, &indices)) indices = 0;
  uint32_t last = 0;
  for (size_t f = 0; f < faces; ++f) {
    if (f < indices) {
      const double index = list->numbers[2 + f];
      last = index >= 0 && index < static_cast<double>(count) ? static_cast<uint32_t>(index) : 0;
    }
    of_face[f] = count > 0 ? first + last : 0;
  }
  return of_face;
}

// The normal of each face corner, as indices into `list`, read from the
// mesh's MeshNormals: its faces must match the mesh's corner for corner.
// A MeshNormals of one normal a vertex and no faces gives the vertices'
// own. Empty when the mesh has none that fit.
struct CornerNormals {
  std::vector<std::array<double, 3>> list;
  std::vector<uint32_t> of_corner;  // the corners face by face
};

CornerNormals ReadNormals(const XObject& mesh, const std::vector<size_t>& corners_of_face,
                          const std::vector<uint32_t>& mesh_corners) {
  CornerNormals out;
  const XObject* normals = ChildOf(mesh, "MeshNormals");
  if (!normals) return out;
  const std::vector<double>& n = normals->numbers;
  size_t count = 0, faces = 0;
  if (!CountAt(n, 0, 3, &count)) return out;
  for (size_t i = 0; i < count; ++i) out.list.push_back({n[1 + 3 * i], n[2 + 3 * i], n[3 + 3 * i]});
  const size_t at_faces = 1 + 3 * count;
  if (at_faces >= n.size() || n[at_faces] == 0) {
    // No faces of their own: one normal a vertex.
    size_t vertices = 0;
    CountAt(mesh.numbers, 0, 3, &vertices);
    if (count != vertices) return CornerNormals{};
    out.of_corner = mesh_corners;
    return out;
  }
  if (!CountAt(n, at_faces, 1, &faces) || faces != corners_of_face.size()) return CornerNormals{};
  size_t at = at_faces + 1;
  for (size_t corners : corners_of_face) {
    if (at >= n.size() || n[at] != static_cast<double>(corners) || n.size() - at - 1 < corners) return CornerNormals{};
    for (size_t k = 0; k < corners; ++k) {
      const double index = n[at + 1 + k];
      if (!(index >= 0 && index < static_cast<double>(count))) return CornerNormals{};
      out.of_corner.push_back(static_cast<uint32_t>(index));
    }
    at += 1 + corners;
  }
  return out;
}

// A normal placed as its vertex is: through the inverse transpose of the
// transform's 3 x 3 part (its cofactors, turned by the sign of its
// determinant), at length 1.
std::array<float, 3> PlacedNormal(const std::array<double, 3>& normal, const Transform& place) {
  const double* m = place.m;
  const auto at = [m](int r, int c) { return m[4 * r + c]; };
  double cofactor[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      cofactor[r][c] = at((r + 1) % 3, (c + 1) % 3) * at((r + 2) % 3, (c + 2) % 3) -
                       at((r + 1) % 3, (c + 2) % 3) * at((r + 2) % 3, (c + 1) % 3);
  const double det = at(0, 0) * cofactor[0][0] + at(0, 1) * cofactor[0][1] + at(0, 2) * cofactor[0][2];
  const double sign = det < 0 ? -1.0 : 1.0;
  // Row vectors: n' = n (M^-1)^T, whose rows are the cofactor rows.
  double out[3];
  for (int c = 0; c < 3; ++c)
    out[c] = sign * (normal[0] * cofactor[0][c] + normal[1] * cofactor[1][c] + normal[2] * cofactor[2][c]);
  const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (!(length > 0) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
  return {Clamped(out[0] / length), Clamped(out[1] / length), Clamped(out[2] / length)};
}

uint32_t ColourOf(const double* rgba) {
  uint32_t colour = 0;
  for (int k : {3, 0, 1, 2}) {
    const double c = std::isfinite(rgba[k]) ? std::fmin(1.0, std::fmax(0.0, rgba[k])) : 0.0;
    colour = colour << 8 | static_cast<uint32_t>(std::lround(c * 255));
  }
  return colour;
}

// One mesh joined to the model: its vertices placed by its frames, its
// faces split into fans, a vertex taken again for each further normal its
// corners give it.
bool AddMesh(const XObject& mesh, const Transform& place, Reading& reading) {
  ModelRead& model = reading.model;
  ++model.objects;
  model.object_name = mesh.name;
  const std::vector<double>& n = mesh.numbers;
  size_t vertices = 0, faces = 0;
  if (!CountAt(n, 0, 3, &vertices) || !CountAt(n, 1 + 3 * vertices, 1, &faces)) {
    model.failure = "the Mesh \"" + mesh.name + "\" ends before its vertices and faces do";
    return false;
  }
  // The faces' corners, checked before anything is taken.
  std::vector<size_t> corners_of_face;
  std::vector<uint32_t> corners;  // vertex indices, face by face; UINT32_MAX for one outside
  size_t at = 2 + 3 * vertices;
  for (size_t f = 0; f < faces; ++f) {
    size_t count = 0;
    if (!CountAt(n, at, 1, &count)) {
      model.failure = "the Mesh \"" + mesh.name + "\" ends in its face " + std::to_string(f);
      return false;
    }
    corners_of_face.push_back(count);
    for (size_t k = 0; k < count; ++k) {
      const double index = n[at + 1 + k];
      corners.push_back(index >= 0 && index < static_cast<double>(vertices) ? static_cast<uint32_t>(index) : UINT32_MAX);
    }
    at += 1 + count;
  }

  const size_t base = model.mesh.vertices.size();
  for (size_t v = 0; v < vertices; ++v) {
    const double x = n[1 + 3 * v], y = n[2 + 3 * v], z = n[3 + 3 * v];
    const double* m = place.m;
    EngineVertex vertex{};
    vertex.x = Clamped(x * m[0] + y * m[4] + z * m[8] + m[12]);
    vertex.y = Clamped(x * m[1] + y * m[5] + z * m[9] + m[13]);
    vertex.z = Clamped(x * m[2] + y * m[6] + z * m[10] + m[14]);
    vertex.diffuse = 0xFFFFFFFF;
    model.mesh.vertices.push_back(vertex);
  }
  if (const XObject* coords = ChildOf(mesh, "MeshTextureCoords")) {
    size_t count = 0;
    if (CountAt(coords->numbers, 0, 2, &count) && count == vertices) {
      model.has_tex_coords = true;
      for (size_t v = 0; v < count; ++v) {
        model.mesh.vertices[base + v].u = Clamped(coords->numbers[1 + 2 * v]);
        model.mesh.vertices[base + v].v = Clamped(coords->numbers[2 + 2 * v]);
      }
    }
  }
  if (const XObject* colours = ChildOf(mesh, "MeshVertexColors")) {
    size_t count = 0;
    if (CountAt(colours->numbers, 0, 5, &count)) {
      model.has_colours = true;
      for (size_t k = 0; k < count; ++k) {
        const double* entry = colours->numbers.data() + 1 + 5 * k;
        if (entry[0] >= 0 && entry[0] < static_cast<double>(vertices))
          model.mesh.vertices[base + static_cast<size_t>(entry[0])].diffuse = ColourOf(entry + 1);
      }
    }
  }

  const CornerNormals normals = ReadNormals(mesh, corners_of_face, corners);
  const bool with_normals = !normals.of_corner.empty();
  model.has_normals = model.has_normals || with_normals;
  std::vector<uint32_t> normal_of(vertices, UINT32_MAX);  // the normal each vertex was given
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> again;  // (vertex, normal): the vertex taken again
  const auto vertex_for = [&](size_t corner) -> uint32_t {
    const uint32_t v = corners[corner];
    if (!with_normals) return static_cast<uint32_t>(base + v);
    const uint32_t normal = normals.of_corner[corner];
    if (normal_of[v] == UINT32_MAX || normal_of[v] == normal) {
      if (normal_of[v] == UINT32_MAX) {
        normal_of[v] = normal;
        const std::array<float, 3> placed = PlacedNormal(normals.list[normal], place);
        EngineVertex& vertex = model.mesh.vertices[base + v];
        vertex.nx = placed[0], vertex.ny = placed[1], vertex.nz = placed[2];
      }
      return static_cast<uint32_t>(base + v);
    }
    const auto found = again.find({v, normal});
    if (found != again.end()) return found->second;
    EngineVertex vertex = model.mesh.vertices[base + v];
    const std::array<float, 3> placed = PlacedNormal(normals.list[normal], place);
    vertex.nx = placed[0], vertex.ny = placed[1], vertex.nz = placed[2];
    model.mesh.vertices.push_back(vertex);
    const auto index = static_cast<uint32_t>(model.mesh.vertices.size() - 1);
    again[{v, normal}] = index;
    return index;
  };

  const std::vector<uint32_t> material_of_face = FaceMaterials(mesh, faces, reading);
  size_t first = 0;
  for (size_t f = 0; f < faces; ++f) {
    for (size_t k = 2; k < corners_of_face[f]; ++k) {
      const size_t a = first, b = first + k - 1, c = first + k;
      if (corners[a] == UINT32_MAX || corners[b] == UINT32_MAX || corners[c] == UINT32_MAX) {
        ++model.dropped_triangles;
        continue;
      }
      for (size_t corner : {a, b, c}) model.mesh.indices.push_back(vertex_for(corner));
      model.triangle_materials.push_back(material_of_face[f]);
    }
    first += corners_of_face[f];
  }
  return true;
}

bool Collect(const XObject& object, const Transform& outer, Reading& reading) {
  if (object.type == "Mesh") return AddMesh(object, outer, reading);
  if (object.type != "Frame") return true;
  Transform place = outer;
  if (const XObject* matrix = ChildOf(object, "FrameTransformMatrix"); matrix && matrix->numbers.size() >= 16) {
    Transform local;
    for (int k = 0; k < 16; ++k) local.m[k] = matrix->numbers[k];
    place = local.Then(outer);
  }
  for (const XObject& child : object.children)
    if (!Collect(child, place, reading)) return false;
  return true;
}

ModelRead Refused(std::string why) {
  ModelRead model;
  model.failure = std::move(why);
  return model;
}

}  // namespace

ModelRead ReadX(const uint8_t* data, size_t length) {
  if (length < 16 || std::memcmp(data, "xof ", 4) != 0)
    return Refused("the X header is cut short (" + std::to_string(length) + " bytes of 16)");
  const std::string format(reinterpret_cast<const char*>(data + 8), 4), floats(reinterpret_cast<const char*>(data + 12), 4);
  if (floats != "0032" && floats != "0064") return Refused("the X header names the float size \"" + floats + "\"");
  std::vector<uint8_t> inflated;
  if (format == "tzip" || format == "bzip") {
    std::string failure;
    if (!InflateX(data, length, &inflated, &failure)) return Refused(failure);
    data = inflated.data();
    length = inflated.size();
  }
  Tokens tokens;
  if (format == "txt " || format == "tzip") {
    if (!TokenizeText(data, length, tokens)) return Refused(tokens.failure);
  } else if (format == "bin " || format == "bzip") {
    if (!TokenizeBinary(data, length, floats == "0064", tokens)) return Refused(tokens.failure);
  } else {
    return Refused("the X header names the format \"" + format + "\", none of txt, bin, tzip and bzip");
  }
  std::vector<XObject> objects;
  Parser parser(tokens.list);
  if (!parser.Top(objects)) return Refused(parser.failure);

  Reading reading;
  for (const XObject& object : objects)
    if (object.type == "Material" && !object.name.empty()) reading.materials[object.name] = &object;
  for (const XObject& object : objects)
    if (!Collect(object, Transform{}, reading)) {
      reading.model.mesh = MeshData{};
      return reading.model;
    }
  if (reading.model.objects == 0) return Refused("the X file holds no Mesh");
  FinishModel(reading.model);
  return reading.model;
}
