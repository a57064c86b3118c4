// The B3D reader: "BB3D", its length and version 1, then chunks of a
// four-character tag and a 32-bit body length, read one after another to
// the end of the data (the node hierarchy is not followed). NODE and MESH
// are entered after their own fields; TEXS gives the texture file name,
// VRTS the vertices and TRIS the triangles; everything else is skipped by
// its length. A later VRTS starts a new surface, and the TRIS chunks that
// follow it (one per brush) are all kept, so the last surface wins.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "models/byte_reader.h"
#include "models/model_readers.h"

namespace {

// Texture coordinate values a vertex may carry: 8 sets of 4 is the
// format's most.
constexpr int32_t kMaxTexCoordValues = 32;

bool TagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

ModelRead& Refuse(ModelRead& model) {
  model.mesh = MeshData{};
  return model;
}

uint32_t ColourByte(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // also NaN
  return static_cast<uint32_t>(std::lround(std::min(scaled, 255.0f)));
}

// Reads a VRTS body; false with the reason when its sizes do not fit.
bool ReadVertices(const uint8_t* data, size_t body, size_t end, ModelRead& model) {
  const size_t size = end - body;
  if (size < 12) {
    model.failure = "a VRTS chunk of " + std::to_string(size) + " bytes lacks its 12-byte header";
    return false;
  }
  const int32_t flags = I32At(data + body), sets = I32At(data + body + 4), set_size = I32At(data + body + 8);
  if (sets < 0 || set_size < 0 || (sets > 0 && set_size > kMaxTexCoordValues / sets)) {
    model.failure = "a VRTS chunk with " + std::to_string(sets) + " texture coordinate sets of " +
                    std::to_string(set_size) + " values";
    return false;
  }
  const int32_t values = sets * set_size;
  const size_t vertex_size = static_cast<size_t>(values) * 4 + 12 + (flags & 1 ? 12 : 0) + (flags & 2 ? 16 : 0);
  const size_t vertex_bytes = size - 12;
  if (vertex_bytes == 0 || vertex_bytes % vertex_size != 0) {
    model.failure = "a VRTS body of " + std::to_string(vertex_bytes) + " bytes is not a whole number of " +
                    std::to_string(vertex_size) + "-byte vertices";
    return false;
  }
  const size_t count = vertex_bytes / vertex_size;
  model.mesh.vertices.resize(count);
  model.mesh.indices.clear();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + body + 12 + i * vertex_size;
    EngineVertex& v = model.mesh.vertices[i];
    v.x = F32At(p), v.y = F32At(p + 4), v.z = F32At(p + 8);
    p += 12;
    if (flags & 1) {
      v.nx = F32At(p), v.ny = F32At(p + 4), v.nz = F32At(p + 8);
      p += 12;
    } else {
      v.nx = v.x, v.ny = v.y, v.nz = v.z;
    }
    if (flags & 2) {
      v.diffuse = ColourByte(F32At(p)) << 24 | ColourByte(F32At(p + 4)) << 16 | ColourByte(F32At(p + 8)) << 8 |
                  ColourByte(F32At(p + 12));
      p += 16;
    } else {
      v.diffuse = kPrimitiveColour;
    }
    v.u = values > 0 ? F32At(p) : 0.0f;
    v.v = values > 1 ? F32At(p + 4) : 0.0f;
  }
  return true;
}

bool ReadTriangles(const uint8_t* data, size_t body, size_t end, ModelRead& model) {
  const size_t size = end - body;
  if (size < 4 || (size - 4) % 12 != 0) {
    model.failure = "a TRIS body of " + std::to_string(size) + " bytes is not a brush id and whole triangles";
    return false;
  }
  for (size_t at = body + 4; at < end; at += 12)
    for (int k = 0; k < 3; ++k) model.mesh.indices.push_back(U32At(data + at + 4 * k));
  return true;
}

}  // namespace

ModelRead ReadB3d(const uint8_t* data, size_t length) {
  ModelRead model;
  model.material = Material{{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, 0};
  if (!data || length < 12 || !TagIs(data, "BB3D")) {
    model.failure = "the data does not begin with \"BB3D\", its length and its version";
    return model;
  }
  if (I32At(data + 8) != 1) {
    model.failure = "version " + std::to_string(I32At(data + 8)) + "; only version 1 is read";
    return model;
  }
  size_t at = 12;
  while (at < length) {
    if (length - at < 8) {
      model.note = "the data ends inside a chunk header at byte " + std::to_string(at) + "; reading stops there";
      break;
    }
    const uint8_t* tag = data + at;
    const int32_t size = I32At(data + at + 4);
    const size_t body = at + 8;
    // NODE and MESH are entered after their own fields, which are read
    // within the data; their lengths are not used.
    const bool container = TagIs(tag, "NODE") || TagIs(tag, "MESH");
    if (container && size >= 0) {
      const size_t end = std::min<size_t>(length, body + static_cast<size_t>(size));
      if (TagIs(tag, "NODE")) {
        at = std::min(end, NameAt(data, body, end).next + 40);  // name, position, scale, rotation
      } else {
        ++model.objects;
        at = std::min(end, body + 4);  // the brush id
      }
      continue;
    }
    if (size < 0 || static_cast<size_t>(size) > length - at - 8) {
      model.note = "the " + std::string(reinterpret_cast<const char*>(tag), 4) + " chunk at byte " +
                   std::to_string(at) + " claims " + std::to_string(size) + " bytes, " +
                   std::to_string(length - at - 8) + " remain; reading stops there";
      break;
    }
    const size_t end = body + static_cast<size_t>(size);
    at = end;
    if (TagIs(tag, "TEXS")) {
      // Entries: a name, then flags, blend, position, scale and rotation.
      for (size_t entry = body; entry < end;) {
        const NameInRange name = NameAt(data, entry, end);
        model.texture_name = name.name;
        entry = name.next + 28;
      }
    } else if (TagIs(tag, "VRTS")) {
      if (!ReadVertices(data, body, end, model)) return Refuse(model);
    } else if (TagIs(tag, "TRIS")) {
      if (!ReadTriangles(data, body, end, model)) return Refuse(model);
    }
  }
  FinishModel(model);
  return model;
}
