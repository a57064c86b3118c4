// The CPU cost per frame of the text layers in the program's own code, over
// the engine stand-in (so the device work is left out): both scrollers on a
// 1,920-pixel screen with letters at 50 % (122 slots each), the pager with a
// full page of 40 lines of 20 letters in flight, and the letter batch
// queued in one pass. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "app/element_timers.h"
#include "app/main_settings.h"
#include "effects/text/fonts.h"
#include "effects/text/letter_batch.h"
#include "effects/text/page_letters.h"
#include "effects/text/pager.h"
#include "effects/text/scrollers.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/pictures.h"
#include "tests/support/fake_host.h"

namespace {

void SetUpShow() {
  ResetBlankEngine();
  ResetFakeHost();
  screen_width = 1920;
  screen_height = 1080;
  const std::string picture = TestPicture(320, 192);
  font1 = BuildGlyphSet(picture.data(), static_cast<int>(picture.size()), 32, 32, 10, 6, 5, 6);
  for (ElementTimer& timer : element_timers) timer = ElementTimer{};
  for (int n = 1; n <= 2; ++n) {
    Scroller& s = scrollers[n - 1];
    s = Scroller{};
    s.settings = ScrollerSettings{900, 50, 50, n == 1 ? 4 : 6, 0, 0, 1, 5.0f, 150, 10, 2, 4, 200};
    BuildWaveTables();
    s.text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 ";
    SetupScroller(n);
  }
  pager = Pager{};
  PagerSettings& p = pager.settings;
  p = PagerSettings{};
  p.lines_per_page = 40;
  p.line_length = 20;
  p.hold_ms = 100000;
  p.scale_x_percent = p.scale_y_percent = 100;
  p.letter_spacing = p.line_spacing = 24;
  p.enabled = 1;
  p.in_position_speed = p.in_scale_speed = p.in_rotation_speed = p.in_transparency_speed = 1;
  p.start_x = 960;
  p.start_y = 540;
  p.start_angle = -1;
  std::string text;
  for (int line = 0; line < 40; ++line) text += "ABCDEFGHIJKLMNOPQRST\r\n";
  pager.lines = SplitPagerText(text, p.line_length, p.lines_per_page);
  pager.letter_count = BuildPageLetters(0);
  ActivatePager();
}

void TextLayersFrame(benchmark::State& state) {
  SetUpShow();
  uint32_t now = 1000;
  for (auto _ : state) {
    now += 16;
    fake_host.time_ms = now;
    UpdateScrollerWave(1, 1.0f);
    UpdateScrollerWave(2, 1.0f);
    ClearLetterBatch();
    UpdateScroller(1, now, 1.0f);
    UpdateScroller(2, now, 1.0f);
    UpdatePageLetters(now, 1.0f);
    UpdatePager(now, 1.0f);
    DrawLetterBatch(DrawPass::Late);
    blank_engine.draws.clear();
  }
  state.counters["letters"] = static_cast<double>(letter_batch.entries.size());
}

BENCHMARK(TextLayersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
