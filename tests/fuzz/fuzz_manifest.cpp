// A manifest of fuzzed text through the authoring tool's reader and block
// writer, as `marquee-pack build` runs them (files it names are read
// relative to its folder, which holds only the shipped intro's copies).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "tools/pack/block_writer.h"
#include "tools/pack/manifest.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path path = fs::temp_directory_path() / ("marquee-fuzz-" + std::to_string(getpid())) / "m.toml";
  static const bool made = fs::create_directories(path.parent_path()) || true;
  (void)made;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
  const Result<Manifest> manifest = ReadManifest(path);
  if (manifest.ok()) WriteBlock(manifest.value->slots);
  return 0;
}
