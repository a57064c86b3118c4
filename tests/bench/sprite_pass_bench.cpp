// The CPU cost of one sprite pass in the program's own code: the walk over
// the draw queue for 200 sprites and 500, 5,000 or 50,000 queued requests,
// with the device calls left out. Prints figures; asserts nothing.
#include <benchmark/benchmark.h>

#include <list>
#include <random>

#include "engine/sprite_pass.h"

namespace {

constexpr int kSprites = 200;

void NoSpriteCall(void*, SpriteRecord&) {}
void CountDraw(void* context, SpriteRecord&, const SpriteDrawRequest&, const PixelRect*) {
  ++*static_cast<long*>(context);
}

void FillQueue(std::list<SpriteRecord>& sprites, std::vector<SpriteDrawRequest>& queue, int requests) {
  std::vector<Handle> handles;
  for (SpriteRecord& sprite : sprites) handles.push_back(HandleOf(sprite));
  std::mt19937 random(7);
  for (int i = 0; i < requests; ++i) {
    SpriteDrawRequest& request = queue.emplace_back();
    request.sprite = handles[random() % handles.size()];
    request.alpha = 255;
  }
}

void SpritePass(benchmark::State& state) {
  std::list<SpriteRecord> sprites(kSprites);
  int n = 0;
  for (SpriteRecord& sprite : sprites) {
    if (n++ % 4 == 0) {  // a quarter of them animated
      sprite.animated = 1;
      sprite.anim_speed = 10;
      sprite.last_frame = 7;
      sprite.frame_w = sprite.frame_h = 16;
      sprite.frames_per_row = 4;
    }
  }
  long draws = 0;
  SpritePassOutput output{&draws, NoSpriteCall, CountDraw, NoSpriteCall};
  std::vector<SpriteDrawRequest> queue;
  for (auto _ : state) {
    state.PauseTiming();
    FillQueue(sprites, queue, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    RunSpritePass(sprites, queue, 1.0f / 60.0f, output);
  }
  benchmark::DoNotOptimize(draws);
  state.counters["requests"] = static_cast<double>(state.range(0));
}

BENCHMARK(SpritePass)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
