// Turning manifest values into a template block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/pack/manifest.h"
#include "tools/pack/result.h"

// A block of kTemplateBlockSize bytes with all 38 tags and every other byte 0.
std::vector<uint8_t> EmptyBlock();

// A complete block: tags, then each given value at its field's place. A
// payload whose length field the values do not set gets its size there.
std::vector<uint8_t> WriteBlock(const ManifestValues& slots);

// A block built from a manifest, with what the manifest's reading noted.
struct BuiltBlock {
  std::vector<uint8_t> block;
  Manifest manifest;
};
Result<BuiltBlock> BuildBlock(const std::filesystem::path& manifest, const ManifestOptions& options = {});

Result<std::vector<uint8_t>> BuildBlockFromManifest(const std::filesystem::path& manifest,
                                                    const ManifestOptions& options = {});

void WriteInt32LE(uint8_t* at, uint32_t word);
