// marquee-make-model: writes the shipped intro's 3D model.
//
//   marquee-make-model FILE.3ds
#include <cstdio>

#include "tools/content/shipped_model.h"
#include "tools/version.h"

int main(int argc, char** argv) {
  if (PrintedVersion(argc, argv, "marquee-make-model")) return 0;
  if (argc != 2) {
    std::fprintf(stderr, "usage: marquee-make-model FILE.3ds\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = Write3ds(ShippedModel());
  FILE* file = std::fopen(argv[1], "wb");
  // The order matters: a null file ends the test before fwrite can use it, and fclose comes last
  // because buffered bytes may reach the disk only then, so its failure counts as a write error.
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "marquee-make-model: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
