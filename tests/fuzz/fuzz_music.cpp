// A module of fuzzed bytes in ZOMK_MU, loaded as the player loads it after
// the pre-roll (ReadMusicSlot, StartMusic: the library's ModPlug_Load with
// the player's settings), played through the fake host's sound stream for
// a few halves (ModPlug_Read), with the loop rule, and freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/music.h"
#include "app/template_slots.h"
#include "tests/fuzz/fuzz_block.h"
#include "tests/support/fake_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> block = EmptyTemplateBlock();
  static size_t last_size = 0;
  const SlotLayout& layout = LayoutOf(SlotId::ZOMK_MU);
  uint8_t* payload = block.data() + layout.block_offset + layout.payload_offset;
  const size_t n = std::min<size_t>(size, layout.payload_room);
  std::memset(payload, 0, last_size);
  std::memcpy(payload, data, n);
  last_size = n;
  const int32_t length = static_cast<int32_t>(n);
  std::memcpy(block.data() + layout.block_offset + layout.length_offset, &length, 4);

  ResetFakeHost();
  TemplateBlock::Use(block.data());
  ReadMusicSlot();
  StartMusic();
  // The play cursor moves from half to half: each move refills one.
  for (int half = 0; half < 6; ++half) {
    fake_host.stream_cursor = half % 2 == 0 ? kMusicHalfBytes + 4 : 4;
    Feed();
    ApplyMusicLoopRule();
  }
  FreeMusic(music);
  music = 0;
  return 0;
}
