// marquee-make-music: writes the shipped intro's module.
//
//   marquee-make-music OUT.mod      (content/music/marquee-theme.mod)
#include <cstdio>
#include <fstream>

#include "tools/content/marquee_theme.h"
#include "tools/version.h"

// Returns 0 on success, 2 for wrong usage and 1 when nothing usable was written. A failed open
// makes the later write do nothing, so one test after it covers both, and an empty module means
// WriteMod refused the song.
int main(int argc, char** argv) {
  if (PrintedVersion(argc, argv, "marquee-make-music")) return 0;
  if (argc != 2) {
    std::fprintf(stderr, "usage: marquee-make-music OUT.mod\n");
    return 2;
  }
  const std::vector<uint8_t> module = WriteMod(MarqueeTheme());
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  if (!out || module.empty()) {
    std::fprintf(stderr, "marquee-make-music: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
