// What the player makes of a 3D model, found with its own readers: the
// check of the 3D object slot when an intro is built or patched, and the
// `inspect` command's description.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/model_readers.h"

// Why the player makes no 3D object of the block's ZOMK_3D slot (enabled,
// with its model or a primitive), naming the field; nothing when it makes
// one or the slot is off.
std::optional<std::string> ObjectSlotProblem(const uint8_t* block);

struct ModelDescription {
  bool gives_object = false;
  std::string text;  // the lines `inspect` prints
};

ModelDescription DescribeModel(const uint8_t* data, size_t size);

// A model read by the reader of its format (the tool's own X reader for X).
ModelRead ReadModel(ModelFormat format, const uint8_t* data, size_t size);
