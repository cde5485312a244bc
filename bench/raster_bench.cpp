// Per-pixel raster access and the per-frame fingerprint over a full 4096² canvas.
#include <benchmark/benchmark.h>

#include "model/raster.hpp"

namespace morv {
namespace {

// Times single-pixel writes, single-pixel reads and the content hash on a fully painted raster,
// which each benchmark builds before its loop so that the painting is not timed.
constexpr int kSide = 4096;

Raster painted_raster() {
  Raster r;
  for (int y = 0; y < kSide; ++y) {
    // x ^ y stays below 4096, so the top byte remains 0xff: x = 5, y = 3 gives 0xff000006.
    for (int x = 0; x < kSide; ++x) r.set_pixel(x, y, 0xff000000u | uint32_t(x ^ y));
  }
  return r;
}

void BM_SetPixel(benchmark::State& state) {
  Raster r = painted_raster();
  // Runs on across passes, so each write changes the pixel: the first pass ends at 16,777,216 and
  // the next starts at 16,777,217.
  uint32_t v = 0;
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) r.set_pixel(x, y, ++v);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_SetPixel)->Unit(benchmark::kMillisecond);

void BM_GetPixel(benchmark::State& state) {
  const Raster r = painted_raster();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) sum += r.get_pixel(x, y);
    }
    // Uses the sum, or the reads could be optimised away.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GetPixel)->Unit(benchmark::kMillisecond);

void BM_ContentHash(benchmark::State& state) {
  const Raster r = painted_raster();
  for (auto _ : state) benchmark::DoNotOptimize(r.content_hash());
}
BENCHMARK(BM_ContentHash)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morv
