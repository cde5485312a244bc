// Outline of a pixel selection over a 4096² canvas. Noise: about half the
// pixels inside, most of them in tiny areas, so the outline is nearly as long
// as it can get. Blobs: a soft selection of a few hundred rounded areas, as
// a hand-made selection looks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/canvas/canvas_overlay.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;

std::vector<uint8_t> noisy_mask() {
  std::vector<uint8_t> bytes(size_t{kSide} * kSide);
  uint64_t state = 0x9e3779b97f4a7c15ull;
  for (uint8_t& b : bytes) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    b = static_cast<uint8_t>(state >> 56);
  }
  return bytes;
}

std::vector<uint8_t> blob_mask() {
  std::vector<uint8_t> bytes(size_t{kSide} * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      const double v = std::sin(x / 97.0) * std::sin(y / 131.0) + 0.3 * std::sin((x + y) / 41.0);
      bytes[size_t{y} * kSide + x] =
          static_cast<uint8_t>(std::lround(127.5 + 127.5 * std::tanh(v)));
    }
  }
  return bytes;
}

void run_outline(benchmark::State& state, const std::vector<uint8_t>& mask) {
  size_t points = 0;
  for (auto _ : state) {
    const auto loops = build_selection_outline(mask, kSide, kSide);
    points = 0;
    for (const auto& loop : loops) points += loop.size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["corners"] = static_cast<double>(points);
}

void BM_BuildSelectionOutlineNoise(benchmark::State& state) { run_outline(state, noisy_mask()); }
BENCHMARK(BM_BuildSelectionOutlineNoise)->Unit(benchmark::kMillisecond);

void BM_BuildSelectionOutlineBlobs(benchmark::State& state) { run_outline(state, blob_mask()); }
BENCHMARK(BM_BuildSelectionOutlineBlobs)->Unit(benchmark::kMillisecond);

// Reference for the noisy outline: copying its corners (8 bytes each) into a
// fresh buffer, the least any builder of that outline must write.
void BM_ReferenceCopyNoiseOutlineCorners(benchmark::State& state) {
  size_t corners = 0;
  for (const auto& loop : build_selection_outline(noisy_mask(), kSide, kSide)) corners += loop.size();
  const size_t bytes = corners * 8;
  std::vector<uint8_t> source(bytes, 1);
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> target(new uint8_t[bytes]);
    std::memcpy(target.get(), source.data(), bytes);
    benchmark::DoNotOptimize(target.get());
  }
  state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_ReferenceCopyNoiseOutlineCorners)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
