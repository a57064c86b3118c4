// Writing a block out as a manifest and the files it names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/result.h"

// Writes `dir`/manifest.toml and one file per payload and per text that is
// not written inline, such that building the manifest gives `block` back
// byte for byte. Checks that by building it; the result lists what could
// not be reproduced (empty when the round trip is exact). A folder that
// holds anything is refused unless `force` is given, and then only the
// files of the same names are written over (never a link or a folder of
// such a name).
Result<std::vector<std::string>> ExtractBlock(const uint8_t* block, const std::filesystem::path& dir,
                                              const std::string& source_name, bool force = false);
