// Writes the fuzz targets' seed inputs from our own fixtures: the blocks of
// the shipped intro and the examples (built by marquee-pack and given on
// the command line) as template inputs, the model fixtures (cube and cog
// as 3DS, B3D and X) as model inputs, and a small picture in each format
// the decoder reads.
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
#include "tests/support/pictures.h"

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
  const fs::path pictures = out / "fuzz_pictures";
  const auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  Write(pictures / "png", bytes(TestPicture(7, 5, 0x80FF8040)));
  for (const char* format : {"bmp", "tga", "jpg"}) Write(pictures / format, bytes(TestPictureAs(format, 7, 5, 0xFF2080C0)));
  Write(pictures / "rle8.bmp", RunLengthBmp(8, 5, 3, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 2, 3, 0, 1}));
  Write(pictures / "rle4.bmp", RunLengthBmp(4, 5, 1, {5, 0x12, 0, 3, 0x31, 0x20, 0, 1}));
  Write(pictures / "dxt1.dds", DdsPicture(4, 4, 0x4, "DXT1", 0, {}, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x1B, 0x4E, 0xB1}));
  Write(pictures / "dxt5.dds", DdsPicture(4, 4, 0x4, "DXT5", 0, {},
                                          {255, 0, 0x88, 0x0E, 0, 0, 0, 0, 0xE0, 0x07, 0x1F, 0x00, 0xE4, 0, 0, 0}));
  Write(pictures / "a8l8.dds", DdsPicture(2, 1, 0x20001, nullptr, 16, {0xFF, 0, 0, 0xFF00}, {0x40, 0x80, 1, 2}));
  return 0;
}
