// Writes the fuzz targets' seed inputs from our own fixtures: the blocks of
// the shipped intro and the examples (built by marquee-pack and given on
// the command line) as template inputs, and the model fixtures (cube and
// cog as 3DS, B3D and X) as model inputs.
//
//   make_seeds OUT_DIR BLOCK...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_block.h"
#include "tests/support/model_fixtures.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds OUT_DIR BLOCK...\n");
    return 2;
  }
  const fs::path out = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = fs::path(argv[i]).stem();
    // Whole payloads would be megabytes: the first 4 KB of each carry the
    // file formats' headers.
    const std::vector<uint8_t> input = FuzzInputFromBlock(block.data(), 4096);
    Write(out / "fuzz_template" / name, input);
    Write(out / "fuzz_text_layers" / name, input);
  }
  for (const ModelFixture& fixture : ModelFixtures()) Write(out / "fuzz_model_readers" / fixture.name, fixture.bytes);
  return 0;
}
