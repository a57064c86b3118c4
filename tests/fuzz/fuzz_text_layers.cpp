// The text layers alone, faster than the whole template: fuzzed slots for
// the fonts' grids, the scrollers, their texts, the pager and the trainer
// (the fonts' pictures always decode, at a size the input's last four
// bytes pick, so that the grids are cut from pictures of every shape), then
// 120 frames of the scrollers, the page letters, the pager and the trainer
// with the clock running, the menu keys (arrows, Enter, Space, F1 to F12)
// and the mouse buttons going down and up and the pointer moving.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/element_timers.h"
#include "app/template_slots.h"
#include "effects/show_frame.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "effects/text/page_letters.h"
#include "effects/text/pager.h"
#include "effects/text/scrollers.h"
#include "effects/text/trainer.h"
#include "engine/input.h"
#include "tests/fuzz/fuzz_block.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/fake_host.h"
#include "tests/support/headless_show.h"

namespace {

// The start of a PNG file of width x height: its signature and header
// chunk, all that the engine stand-in reads of a picture (it measures
// pictures and keeps no pixels).
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (uint32_t v : {width, height})
    for (int shift : {24, 16, 8, 0}) png += static_cast<char>(v >> shift);
  png += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA
  png += std::string(4, '\0');                 // the CRC, which is not checked
  return png;
}

// A picture the engine stand-in decodes, in place of each font's.
void PlantFontPicture(std::vector<uint8_t>& block, SlotId slot, uint32_t length_offset, uint32_t width,
                      uint32_t height) {
  const SlotLayout& layout = LayoutOf(slot);
  const std::string picture = PngHeader(width, height);
  std::memcpy(block.data() + layout.block_offset + layout.payload_offset, picture.data(), picture.size());
  const int32_t length = static_cast<int32_t>(picture.size());
  std::memcpy(block.data() + layout.block_offset + length_offset, &length, 4);
}

constexpr int kMenuKeys[] = {kKeyDown, kKeyUp, kKeyEnter, kKeySpace, kKeyF1,     kKeyF1 + 1, kKeyF1 + 2, kKeyF1 + 3,
                             kKeyF1 + 4, kKeyF1 + 5, kKeyF1 + 6, kKeyF1 + 7, kKeyF1 + 8, kKeyF10, kKeyF11, kKeyF12};
constexpr int kMenuKeyCount = sizeof(kMenuKeys) / sizeof(kMenuKeys[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block = BlockFromFuzzInput(data, size);
  // 1 to 65,536 pixels each way from the last four bytes; 320 x 192
  // without them.
  uint32_t width = 320, height = 192;
  if (size >= 4) {
    width = 1 + (data[size - 4] | data[size - 3] << 8);
    height = 1 + (data[size - 2] | data[size - 1] << 8);
  }
  PlantFontPicture(block, SlotId::ZOMK_F3, 8, width, height);
  PlantFontPicture(block, SlotId::ZOMK_F4, 8, height, width);
  ResetShowState();
  TemplateBlock::Use(block.data());
  ReadStartTimes();
  for (ElementTimer& timer : element_timers) timer.start_ms = 0;
  ReadScrollerSlots();
  LoadFonts();
  ReadScrollTexts();
  LoadPager();
  SetupScroller(1);
  SetupScroller(2);
  LoadTrainer();
  ActivatePager();
  for (int frame = 0; frame < 120; ++frame) {
    const uint32_t now = 1000 + static_cast<uint32_t>(frame) * 17;
    fake_host.time_ms = now;
    // Every third frame one of the menu's keys goes down (the input's bytes
    // pick which), and up again on the next.
    const int key = kMenuKeys[(frame + (size ? data[frame % size] : 0)) % kMenuKeyCount];
    for (int k : kMenuKeys) fake_host.keys[k] = 0;
    if (frame % 3 == 0) fake_host.keys[key] = 0x80;
    input.mouse_present = true;
    input.mouse_buttons[0] = input.mouse_buttons[1] = frame % 5 == 0 ? 0x80 : 0;
    // The pointer sweeps the window, over the trainer's rows.
    show.window_mouse_x = frame * 7 % 820 - 10;
    show.window_mouse_y = frame * 13 % 620 - 10;
    const float speed = frame % 11 == 0 ? 3.0f : 1.0f;
    UpdateScrollerWave(1, speed);
    UpdateScrollerWave(2, speed);
    ClearLetterBatch();
    UpdateScroller(1, now, speed);
    UpdateScroller(2, now, speed);
    UpdatePageLetters(now, speed);
    UpdatePager(now, speed);
    UpdateTrainer(now, speed);
    DrawLetterBatch(DrawPass::Late);
    blank_engine.draws.clear();
  }
  return 0;
}
