// The CPU cost per frame of the bob field in the program's own code, over
// the engine stand-in: 6,000 bobs wobbling both ways, their batch entries
// and one pass of the letter batch. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/element_timers.h"
#include "effects/picture/animations.h"
#include "effects/picture/bob_field.h"
#include "effects/text/letter_batch.h"
#include "engine/textures_sprites.h"
#include "engine/blank/blank_engine.h"
#include "tests/support/pictures.h"
#include "tests/support/fake_host.h"
#include "tests/support/test_block.h"

namespace {

void BobFieldFrame(benchmark::State& state) {
  ResetBlankEngine();
  ResetFakeHost();
  for (ElementTimer& timer : element_timers) timer = ElementTimer{};
  const std::string picture = TestPicture(32, 32);
  animation2 = Animation{};
  animation2.sprite = LoadSpriteFromMemory(picture.data(), static_cast<int>(picture.size()));
  animation2.scale_x_percent = animation2.scale_y_percent = 100;
  animation2.alpha = 255;
  animation2.frame_count = 8;
  TestBlock block;
  const int32_t ints[] = {0, 0, 2, 1, static_cast<int32_t>(state.range(0)), 0, 0, 1920, 1080};
  for (int i = 0; i < 9; ++i) block.PutInt(SlotId::ZO_ANMP, 8 + 4 * i, ints[i]);
  const float floats[] = {4.0f, 1.0f};
  for (int i = 0; i < 2; ++i) {
    int32_t bits;
    std::memcpy(&bits, &floats[i], 4);
    block.PutInt(SlotId::ZO_ANMP, 44 + 4 * i, bits);
  }
  block.PutInt(SlotId::ZO_ANMP, 52, 20);
  block.PutInt(SlotId::ZO_ANMP, 56, 20);
  block.PutInt(SlotId::ZO_ANMP, 60, 0x40400000);  // 3.0
  block.PutInt(SlotId::ZO_ANMP, 64, 0x40000000);  // 2.0
  block.PutInt(SlotId::ZO_ANMP, 72, 1);
  block.Use();
  bob_field = BobField{};
  BuildBobField();
  for (auto _ : state) {
    ClearLetterBatch();
    UpdateBobField(1000, 1.0f);
    DrawLetterBatch(DrawPass::Late);
    blank_engine.draws.clear();
  }
  state.counters["bobs"] = static_cast<double>(bob_field.bobs.size());
}

BENCHMARK(BobFieldFrame)->Arg(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
