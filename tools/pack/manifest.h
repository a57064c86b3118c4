// Reading a manifest: a TOML file with one table per slot, named by its tag,
// whose keys are the slot's field names (see MANIFEST.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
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

struct ManifestOptions {
  // Store pictures and texts byte for byte as given: no picture brought
  // into a form the player's loader reads, no line ends changed.
  bool keep_bytes = false;
  // Store a picture that cannot be brought into such a form as given, with
  // a warning, instead of refusing the manifest (what `check` and
  // `preview` build, to show what the player makes of it).
  bool refuse_nothing = false;
};

struct Manifest {
  ManifestValues slots;
  // What is stored otherwise than the files give it (a picture converted,
  // line ends changed), one line each, naming the field and the file.
  std::vector<std::string> notes;
  std::vector<std::string> warnings;
  // The file each text or payload came from, as the manifest names it, by
  // "TAG.field" ("ZOMK_SH.source" -> "tide.fx").
  std::map<std::string, std::string> files;
};

// A manifest's mistakes are reported together, this many at most (one a
// line, "file:line: TAG.field: message").
constexpr int kMostManifestErrors = 20;

// Files named in the manifest are read relative to the manifest's folder.
Result<Manifest> ReadManifest(const std::filesystem::path& path, const ManifestOptions& options = {});

// The files a manifest names (every NAME_file, relative to its folder),
// whether they exist or not, each with its SLOT.NAME_file; only the TOML is
// read.
Result<std::vector<InputFile>> ManifestFiles(const std::filesystem::path& path);
// The same files' paths alone.
Result<std::vector<std::filesystem::path>> ManifestFileNames(const std::filesystem::path& path);
