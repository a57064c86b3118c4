// The CPU cost of the sprite work in the program's own code, with the device
// calls left out:
// - HandleLookups: what a frame of 600 sprites and 2,000 draw requests
//   spends finding handles (each DrawSprite looks up its sprite, each draw
//   in the pass the sprite's texture);
// - SpritePass: the walk over the draw queue for 200 or 600 sprites and
//   500 to 50,000 queued requests.
// Prints figures; asserts nothing.
#include <benchmark/benchmark.h>

#include <list>
#include <random>
#include <vector>

#include "engine/object_list.h"
#include "engine/sprite_pass.h"

namespace {

void NoSpriteCall(void*, SpriteRecord&) {}
void NoBlend(void*, SpriteRecord&, int, int) {}
void CountDraw(void* context, SpriteRecord&, const SpriteDrawRequest&, const PixelRect*) {
  ++*static_cast<long*>(context);
}

std::vector<Handle> RandomHandles(const std::vector<Handle>& from, int count) {
  std::mt19937 random(7);
  std::vector<Handle> picked;
  for (int i = 0; i < count; ++i) picked.push_back(from[random() % from.size()]);
  return picked;
}

void HandleLookups(benchmark::State& state) {
  const int sprite_count = static_cast<int>(state.range(0));
  const int requests = static_cast<int>(state.range(1));
  ObjectList<SpriteRecord> sprites;
  ObjectList<TextureRecord> textures;
  std::vector<Handle> sprite_handles;
  for (int i = 0; i < sprite_count; ++i) {
    SpriteRecord& sprite = sprites.Append();
    sprite.texture = HandleOf(textures.Append());
    sprite_handles.push_back(HandleOf(sprite));
  }
  const std::vector<Handle> drawn = RandomHandles(sprite_handles, requests);
  long found = 0;
  for (auto _ : state) {
    for (Handle handle : drawn) {
      const SpriteRecord* sprite = sprites.Find(handle);  // DrawSprite
      found += textures.Find(sprite->texture) != nullptr;  // the pass's draw
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["lookups"] = 2.0 * requests;
}

void SpritePass(benchmark::State& state) {
  ObjectList<SpriteRecord> sprites;
  for (int64_t i = 0; i < state.range(0); ++i) sprites.Append();
  int n = 0;
  std::vector<Handle> handles;
  for (SpriteRecord& sprite : sprites.records) {
    handles.push_back(HandleOf(sprite));
    if (n++ % 4 == 0) {  // a quarter of them animated
      sprite.animated = 1;
      sprite.anim_speed = 10;
      sprite.last_frame = 7;
      sprite.frame_w = sprite.frame_h = 16;
      sprite.frames_per_row = 4;
    }
  }
  const std::vector<Handle> drawn = RandomHandles(handles, static_cast<int>(state.range(1)));
  long draws = 0;
  SpritePassOutput output{&draws, NoSpriteCall, NoBlend, CountDraw, NoSpriteCall};
  std::vector<SpriteDrawRequest> queue;
  for (auto _ : state) {
    state.PauseTiming();
    for (Handle handle : drawn) {
      SpriteDrawRequest& request = queue.emplace_back();
      request.sprite = handle;
      request.alpha = 255;
    }
    state.ResumeTiming();
    RunSpritePass(sprites, queue, 1.0f / 60.0f, output);
  }
  benchmark::DoNotOptimize(draws);
  state.counters["requests"] = static_cast<double>(state.range(1));
}

BENCHMARK(HandleLookups)->Args({600, 2000})->Unit(benchmark::kMicrosecond);
BENCHMARK(SpritePass)
    ->Args({200, 500})
    ->Args({600, 2000})
    ->Args({200, 5000})
    ->Args({200, 50000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
