// The X reader of the player and the authoring tool: text, binary and
// their compressed forms. It joins every mesh of the file into one, each
// placed by the frames it stands in (normals too), splits faces of more
// corners into triangles as fans, and takes a vertex again for each
// further normal its face corners give it. The meshes' material lists give
// the model's materials in order (their ambient the diffuse colour, as the
// player takes it) and each triangle's material; the first complete one is
// the model's material, the first picture named its texture. Vertex
// colours (MeshVertexColors) are opaque white where the file gives none.
// Platform-free; the inflate is zlib's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "models/model_readers.h"

// The largest decompressed X file read: twice the model slot's room.
constexpr uint32_t kMostInflatedX = 1u << 20;

// Reads an X file; `objects` counts its meshes and `materials` the
// materials of their lists.
ModelRead ReadX(const uint8_t* data, size_t length);

// The whole file of a compressed X file ("tzip", "bzip"), its header as
// given; false with the reason when it does not decompress.
bool InflateX(const uint8_t* data, size_t length, std::vector<uint8_t>* out, std::string* failure);
