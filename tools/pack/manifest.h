// Reading a manifest: a TOML file with one table per slot, named by its tag,
// whose keys are the slot's field names (see MANIFEST.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/pack/file_io.h"
#include "tools/pack/result.h"
#include "tools/pack/schema.h"

// One field's value as the manifest gives it, checked against the field's
// kind, range and room.
struct FieldValue {
  const SlotField* field;
  std::vector<uint32_t> words;  // kInt entries (missing array entries are 0), or kFloat bits
  std::vector<uint8_t> bytes;   // kText and kPayload contents
};

struct SlotValues {
  SlotId id;
  std::vector<FieldValue> values;
};

using ManifestValues = std::vector<SlotValues>;

// Files named in the manifest are read relative to the manifest's folder.
Result<ManifestValues> ReadManifest(const std::filesystem::path& path);

// The files a manifest names (every NAME_file, relative to its folder),
// whether they exist or not, each with its SLOT.NAME_file; only the TOML is
// read.
Result<std::vector<InputFile>> ManifestFiles(const std::filesystem::path& path);
// The same files' paths alone.
Result<std::vector<std::filesystem::path>> ManifestFileNames(const std::filesystem::path& path);
