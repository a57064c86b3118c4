// Whole-file reads and all-or-nothing writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The file's bytes; throws PackError naming the file when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Writes `bytes` to a temporary file next to `target` and renames it over
// `target`, so that `target` is either left as it was or fully replaced.
// `mode` gives the new file's permissions (default: as a new file gets).
// Throws PackError naming the file on failure; the temporary file is removed.
void WriteFileReplacing(const std::filesystem::path& target, const uint8_t* bytes, size_t size,
                        std::optional<std::filesystem::perms> mode = std::nullopt);
