// Whether a file is a whole Windows executable (PE): its DOS and PE
// headers in place, every section's bytes within the file, and the
// template block inside one section, where the player finds it once
// loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Empty when `file` is such an executable with the block of `block_size`
// bytes at `block_offset`; otherwise what is wrong, to follow the file's
// name ("is cut off: ...").
std::string PeImageProblem(const std::vector<uint8_t>& file, size_t block_offset, size_t block_size);
