// The X reader: the file becomes one stream of tokens (the text form by a
// tokenizer of its own, the binary form by its token records, a compressed
// form first inflated), the tokens a tree of data objects, and the tree the
// mesh: every Mesh, placed by its frames' FrameTransformMatrix, with its
// MeshTextureCoords, MeshNormals and MeshMaterialList. Templates are
// skipped; a data reference ({ name }) stands for the Material of that
// name. Every count is checked against what follows it.
#include "models/model_x.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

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

// The first material of a mesh's list becomes the model's, as the player
// takes the loader's first material.
void TakeMaterial(const XObject& list, Reading& reading) {
  for (const XObject& item : list.children) {
    const XObject* material = &item;
    if (item.type.empty()) {
      const auto named = reading.materials.find(item.name);
      if (named == reading.materials.end()) continue;
      material = named->second;
    } else if (item.type != "Material") {
      continue;
    }
    ++reading.model.materials;
    const XObject* texture = ChildOf(*material, "TextureFilename");
    if (!texture) texture = ChildOf(*material, "TextureFileName");
    if (reading.model.texture_name.empty() && texture && !texture->strings.empty())
      reading.model.texture_name = texture->strings[0];
    if (reading.material_taken || material->numbers.size() < 11) continue;
    reading.material_taken = true;
    const std::vector<double>& n = material->numbers;
    Material& m = reading.model.material;
    m.diffuse = Colour4{Clamped(n[0]), Clamped(n[1]), Clamped(n[2]), Clamped(n[3])};
    m.ambient = m.diffuse;
    m.power = Clamped(n[4]);
    m.specular = Colour4{Clamped(n[5]), Clamped(n[6]), Clamped(n[7]), 0.0f};
    m.emissive = Colour4{Clamped(n[8]), Clamped(n[9]), Clamped(n[10]), 0.0f};
  }
}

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
  const size_t base = model.mesh.vertices.size();
  for (size_t v = 0; v < vertices; ++v) {
    const double x = n[1 + 3 * v], y = n[2 + 3 * v], z = n[3 + 3 * v];
    const double* m = place.m;
    EngineVertex vertex{};
    vertex.x = Clamped(x * m[0] + y * m[4] + z * m[8] + m[12]);
    vertex.y = Clamped(x * m[1] + y * m[5] + z * m[9] + m[13]);
    vertex.z = Clamped(x * m[2] + y * m[6] + z * m[10] + m[14]);
    vertex.diffuse = kPrimitiveColour;
    model.mesh.vertices.push_back(vertex);
  }
  size_t at = 2 + 3 * vertices;
  for (size_t f = 0; f < faces; ++f) {
    size_t corners = 0;
    if (!CountAt(n, at, 1, &corners)) {
      model.failure = "the Mesh \"" + mesh.name + "\" ends in its face " + std::to_string(f);
      return false;
    }
    const double* corner = n.data() + at + 1;
    for (size_t k = 2; k < corners; ++k) {
      const double a = corner[0], b = corner[k - 1], c = corner[k];
      const auto inside = [vertices](double i) { return i >= 0 && i < static_cast<double>(vertices); };
      if (!inside(a) || !inside(b) || !inside(c)) {
        ++model.dropped_triangles;
        continue;
      }
      for (double i : {a, b, c}) model.mesh.indices.push_back(static_cast<uint32_t>(base + static_cast<size_t>(i)));
    }
    at += 1 + corners;
  }
  if (const XObject* coords = ChildOf(mesh, "MeshTextureCoords")) {
    size_t count = 0;
    if (CountAt(coords->numbers, 0, 2, &count) && count == vertices)
      for (size_t v = 0; v < count; ++v) {
        model.mesh.vertices[base + v].u = Clamped(coords->numbers[1 + 2 * v]);
        model.mesh.vertices[base + v].v = Clamped(coords->numbers[2 + 2 * v]);
      }
  }
  if (const XObject* normals = ChildOf(mesh, "MeshNormals")) {
    size_t count = 0;
    if (CountAt(normals->numbers, 0, 3, &count) && count == vertices)
      for (size_t v = 0; v < count; ++v) {
        EngineVertex& vertex = model.mesh.vertices[base + v];
        vertex.nx = Clamped(normals->numbers[1 + 3 * v]);
        vertex.ny = Clamped(normals->numbers[2 + 3 * v]);
        vertex.nz = Clamped(normals->numbers[3 + 3 * v]);
      }
  }
  if (const XObject* list = ChildOf(mesh, "MeshMaterialList")) TakeMaterial(*list, reading);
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
