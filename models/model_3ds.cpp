// The 3DS reader: little-endian chunks of a 16-bit id and a 32-bit length
// that counts the 6-byte header, walked one after another from the first
// sub-chunk to the end of the data. Containers and objects are entered
// (their own lengths are not used); the object name, vertices, faces, texture coordinates, material colours and texture
// file name are read; everything else is skipped by its length. A chunk
// whose length does not fit the data that remains ends the walk. A later
// vertex or face list replaces the earlier one, so the last object wins.
#include <algorithm>
#include <cstdio>

#include "models/byte_reader.h"
#include "models/model_readers.h"

namespace {

enum : uint16_t {
  kMain = 0x4D4D,
  kEditor = 0x3D3D,
  kObject = 0x4000,
  kTriangleMesh = 0x4100,
  kVertexList = 0x4110,
  kFaceList = 0x4120,
  kTexCoordList = 0x4140,
  kMaterial = 0xAFFF,
  kAmbient = 0xA010,
  kDiffuse = 0xA020,
  kSpecular = 0xA030,
  kShininess = 0xA040,
  kShininessStrength = 0xA041,
  kTextureMap = 0xA200,
  kTextureFile = 0xA300,
  kColourFloat = 0x0010,
  kColour24 = 0x0011,
};

bool IsContainer(uint16_t id) {
  switch (id) {
    case kEditor: case kMaterial: case kTriangleMesh: case kAmbient: case kDiffuse: case kSpecular:
    case kShininess: case kShininessStrength: case kTextureMap:
      return true;
    default:
      return false;
  }
}

std::string Where(uint16_t id, size_t at) {
  char text[80];
  std::snprintf(text, sizeof text, "chunk 0x%04X at byte %zu", id, at);
  return text;
}

// A 16-bit count followed by records of `record` bytes, cut to the body.
size_t CountInBody(const uint8_t* data, size_t body, size_t end, size_t record) {
  if (end - body < 2) return 0;
  return std::min<size_t>(U16At(data + body), (end - body - 2) / record);
}

}  // namespace

ModelRead Read3ds(const uint8_t* data, size_t length) {
  ModelRead model;
  model.material = Material{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
  if (!data || length < 6 || U16At(data) != kMain) {
    model.failure = "the data does not begin with the main chunk 0x4D4D";
    return model;
  }
  Colour4* selected = nullptr;  // the colour the next colour chunk sets
  size_t at = 0;
  while (at < length) {
    if (length - at < 6) {
      model.note = "the data ends inside a chunk header at byte " + std::to_string(at) + "; reading stops there";
      break;
    }
    const uint16_t id = U16At(data + at);
    const uint32_t size = U32At(data + at + 2);
    const size_t body = at + 6;
    // A container's own length is not used: its sub-chunks come next.
    if (id == kMain || IsContainer(id)) {
      if (id == kAmbient) selected = &model.material.ambient;
      if (id == kDiffuse) selected = &model.material.diffuse;
      if (id == kSpecular) selected = &model.material.specular;
      at = body;
      continue;
    }
    if (id == kObject) {  // the object's sub-chunks follow its name, which ends within the chunk
      // (compared with the bytes that remain: added to `at`, a length near
      // 2^32 wraps a 32-bit size_t back to the start of the data)
      const size_t name_end = at + std::min<size_t>(length - at, std::max<uint32_t>(size, 6));
      const NameInRange name = NameAt(data, body, name_end);
      ++model.objects;
      model.object_name = name.name;
      at = name.next;
      continue;
    }
    if (size < 6 || size > length - at) {
      model.note = Where(id, at) + " claims " + std::to_string(size) + " bytes, " + std::to_string(length - at) +
                   " remain; reading stops there";
      break;
    }
    const size_t end = at + size;
    switch (id) {
      case kVertexList: {
        const size_t count = CountInBody(data, body, end, 12);
        model.mesh.vertices.resize(count);
        for (size_t i = 0; i < count; ++i) {
          const uint8_t* p = data + body + 2 + 12 * i;
          const float x = F32At(p), y = F32At(p + 4), z = F32At(p + 8);
          model.mesh.vertices[i] = EngineVertex{x, z, y, x, z, y, 0xFFFFFFFFu, 0.0f, 0.0f};
        }
        break;
      }
      case kFaceList: {
        const size_t count = CountInBody(data, body, end, 8);
        model.mesh.indices.resize(3 * count);
        for (size_t i = 0; i < count; ++i) {
          const uint8_t* p = data + body + 2 + 8 * i;
          model.mesh.indices[3 * i] = U16At(p);
          model.mesh.indices[3 * i + 1] = U16At(p + 4);
          model.mesh.indices[3 * i + 2] = U16At(p + 2);
        }
        break;
      }
      case kTexCoordList: {
        const size_t count = std::min(CountInBody(data, body, end, 8), model.mesh.vertices.size());
        for (size_t i = 0; i < count; ++i) {
          const uint8_t* p = data + body + 2 + 8 * i;
          model.mesh.vertices[i].u = F32At(p);
          model.mesh.vertices[i].v = F32At(p + 4);
        }
        break;
      }
      case kColourFloat:
        if (selected && end - body >= 12)
          *selected = Colour4{F32At(data + body) * 255.0f, F32At(data + body + 4) * 255.0f,
                              F32At(data + body + 8) * 255.0f, selected->a};
        break;
      case kColour24:
        if (selected && end - body >= 3)
          *selected = Colour4{static_cast<float>(data[body]), static_cast<float>(data[body + 1]),
                              static_cast<float>(data[body + 2]), selected->a};
        break;
      case kTextureFile:
        model.texture_name = NameAt(data, body, end).name;
        break;
      default:
        break;
    }
    at = end;
  }
  FinishModel(model);
  return model;
}
