// marquee-damage: makes a corpus of damaged templates from good ones, for
// the corrupted-template runs (tests/wine/test_damaged.cpp and
// tools/damaged.sh).
//
//   marquee-damage OUT_DIR COUNT BLOCK... [--effect FILE]...
//
// For each BLOCK (a raw template block, as `marquee-pack build` writes it)
// COUNT damaged copies OUT_DIR/NAME-NNN.bin, the kinds of damage taken in
// turn, each placed from a seed of its own (the same files every run);
// OUT_DIR/damage.txt says what was done to each. The effect sources are
// planted where a template has no effect of its own to cut.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/damage/damage.h"
#include "tools/version.h"

namespace fs = std::filesystem;

namespace {

bool ReadBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (PrintedVersion(argc, argv, "marquee-damage")) return 0;
  std::vector<std::string> blocks;
  DamageSources sources;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--effect" && i + 1 < argc) {
      std::string text;
      if (!ReadBytes(argv[++i], text)) {
        std::fprintf(stderr, "marquee-damage: cannot read %s\n", argv[i]);
        return 1;
      }
      sources.effects.push_back(text);
    } else {
      blocks.push_back(arg);
    }
  }
  const int count = argc >= 3 ? std::atoi(argv[2]) : 0;
  if (count <= 0 || blocks.empty()) {
    std::fprintf(stderr, "usage: marquee-damage OUT_DIR COUNT BLOCK... [--effect FILE]...\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  std::ofstream list(out / "damage.txt");
  int made = 0;
  for (const std::string& path : blocks) {
    std::string bytes;
    if (!ReadBytes(path, bytes) || bytes.size() != kTemplateBlockSize) {
      std::fprintf(stderr, "marquee-damage: %s is not a template block\n", path.c_str());
      return 1;
    }
    const std::string source = fs::path(path).stem();
    for (int i = 0; i < count; ++i) {
      std::vector<uint8_t> block(bytes.begin(), bytes.end());
      const std::string done = DamageTemplate(block, source, i, sources);
      char name[256];
      std::snprintf(name, sizeof name, "%s-%03d", source.c_str(), i);
      std::ofstream(out / (std::string(name) + ".bin"), std::ios::binary)
          .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
      list << name << ": " << done << "\n";
      ++made;
    }
  }
  std::printf("marquee-damage: %d damaged templates in %s\n", made, out.string().c_str());
  return 0;
}
