// A whole template of fuzzed bytes through the program's own start-up, its
// pre-roll, 60 frames of its main loop and, after an ESC, its exit
// sequence, headless over the engine stand-in: every slot reader of every
// layer, the texts' splitting, the fonts' cutting, the model readers, the
// module's loading and each frame's sprite pass as the player does them.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_block.h"
#include "tests/support/headless_show.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> block = BlockFromFuzzInput(data, size);
  HeadlessOptions options;
  options.frames = 200;
  options.escape_frame = 150;
  RunHeadlessShow(block.data(), options);
  // A show cut off before its end still holds its module: given back now,
  // as the program's end would have, so that no input leaves it behind.
  ResetShowState();
  return 0;
}
