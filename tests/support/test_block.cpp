/*
 * Runs the manifest builder for tests and reports a refusal as a failed expectation, after which
 * the test goes on. Manifest text goes through a temporary file, since the builder takes a path.
 */
#include "tests/support/test_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/pack/block_writer.h"

TestBlock TestBlock::FromManifest(const std::string& manifest) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("marquee-block-" + std::to_string(getpid()) + ".toml");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // build.
  std::ofstream(path, std::ios::binary) << manifest;
  const Result<std::vector<uint8_t>> built = BuildBlockFromManifest(path);
  std::filesystem::remove(path);
  TestBlock block;
  EXPECT_TRUE(built.ok()) << built.error;
  if (built.ok()) block.bytes = *built.value;
  return block;
}

std::vector<uint8_t> BlockOfManifestFile(const std::filesystem::path& manifest) {
  const Result<std::vector<uint8_t>> built = BuildBlockFromManifest(manifest);
  EXPECT_TRUE(built.ok()) << manifest << ": " << built.error;
  return built.ok() ? *built.value : std::vector<uint8_t>{};
}
