/*
 * Tells a model's format from its leading bytes, and gives the parsers their shared last step,
 * FinishModel, which compacts the index list and alone sets `ok`.
 */
#include "models/model_readers.h"

#include <cstring>

ModelFormat DetectModelFormat(const uint8_t* data, size_t length) {
  if (!data || length < 2) return ModelFormat::kNone;
  if (data[0] == 'M' && data[1] == 'M') return ModelFormat::k3ds;
  if (length >= 4 && std::memcmp(data, "xof ", 4) == 0) return ModelFormat::kX;
  if (length >= 4 && std::memcmp(data, "BB3D", 4) == 0) return ModelFormat::kB3d;
  return ModelFormat::kNone;
}

const char* ModelFormatName(ModelFormat format) {
  switch (format) {
    case ModelFormat::k3ds: return "3DS";
    case ModelFormat::kX: return "X";
    case ModelFormat::kB3d: return "B3D";
    default: return "unknown";
  }
}

std::string TextureFilePart(const std::string& name) {
  // "C:\tex\a.bmp" gives "a.bmp"; a name ending in a separator gives an empty string.
  const size_t cut = name.find_last_of("/\\:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

void FinishModel(ModelRead& model) {
  std::vector<uint32_t>& indices = model.mesh.indices;
  const size_t vertices = model.mesh.vertices.size();
  size_t kept = 0;
  // Written as `t + 2` so that an empty list or a leftover partial triangle is never read.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] >= vertices || indices[t + 1] >= vertices || indices[t + 2] >= vertices) {
      ++model.dropped_triangles;
      continue;
    }
    // Compacts in place: `kept` never passes `t`, so no unread index is overwritten. With 3
    // vertices, {0,1,3, 0,2,1} becomes {0,2,1}.
    for (int k = 0; k < 3; ++k) indices[kept++] = indices[t + k];
  }
  indices.resize(kept);
  if (vertices == 0)
    model.failure = "the model has no vertices";
  else if (kept == 0)
    model.failure = model.dropped_triangles > 0 ? "every triangle names a vertex the model lacks"
                                                : "the model has no triangles";
  model.ok = model.failure.empty();
  // A failed model keeps its note and counts but no geometry.
  if (!model.ok) model.mesh = MeshData{};
}
