// Telling a raw template block from an executable that holds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BlockPlace {
  size_t offset;  // of the block's first byte in the file
  bool raw;       // the file is the block and nothing else
};

// A file that starts with the first slot's tag is taken as a raw block and
// must be exactly one block long; any other file must hold exactly one block
// (all 38 tags at their places) inside a whole Windows executable
// (pe_image.h). Throws PackError naming `name` otherwise.
BlockPlace LocateBlock(const std::vector<uint8_t>& file, const std::string& name);
