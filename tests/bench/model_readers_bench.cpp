// Benchmark: reading the shipped model and a model of about 500 KB with the
// 3DS and B3D readers (the player's load adds the Direct3D mesh on top:
// see the bench_meshes scene, tests/bench/meshes_wine.sh).
#include <benchmark/benchmark.h>

#include "models/model_readers.h"
#include "tests/support/model_fixtures.h"
#include "tools/content/shipped_model.h"

namespace {

void Read(benchmark::State& state, const std::vector<uint8_t>& bytes, bool b3d) {
  for (auto _ : state) {
    ModelRead model = b3d ? ReadB3d(bytes.data(), bytes.size()) : Read3ds(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(model.mesh.vertices.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_ShippedModel3ds(benchmark::State& state) { Read(state, Write3ds(ShippedModel()), false); }
void BM_Large3ds(benchmark::State& state) { Read(state, Write3ds(LargeFixtureModel()), false); }
void BM_LargeB3d(benchmark::State& state) { Read(state, WriteB3d(LargeFixtureModel()), true); }

BENCHMARK(BM_ShippedModel3ds);
BENCHMARK(BM_Large3ds);
BENCHMARK(BM_LargeB3d);

}  // namespace

BENCHMARK_MAIN();
