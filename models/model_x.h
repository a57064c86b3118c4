// The X reader of our own, for the authoring tool (the player reads X
// files through the platform's loader): text, binary and their compressed
// forms. Like that loader it joins every mesh of the file into one, each
// placed by the frames it stands in, and splits faces of more corners into
// triangles as fans; the material list gives the mesh's first material
// (its ambient the diffuse colour, as the player takes it) and the texture
// it names. Platform-free; the inflate is zlib's.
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
