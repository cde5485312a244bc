// Dilate and contract of the pixel selection at the largest radius the refine
// window offers, on a 4096² mask holding a 2048² disc, next to the cost of a
// plain copy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "editing/mask_refine.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;
constexpr int32_t kRadius = 60;

const std::vector<uint8_t>& disc_mask() {
  static const std::vector<uint8_t> mask = [] {
    std::vector<uint8_t> m(size_t{kSide} * kSide, 0);
    const int64_t c = kSide / 2, r = kSide / 4;
    for (int64_t y = 0; y < kSide; ++y) {
      for (int64_t x = 0; x < kSide; ++x) {
        const int64_t dx = x - c, dy = y - c;
        if (dx * dx + dy * dy <= r * r) m[size_t(y) * kSide + x] = 255;
      }
    }
    return m;
  }();
  return mask;
}

void BM_ReferenceMemcpyOfTheMask(benchmark::State& state) {
  const std::vector<uint8_t>& mask = disc_mask();
  std::vector<uint8_t> copy(mask.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), mask.data(), mask.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReferenceMemcpyOfTheMask)->Unit(benchmark::kMillisecond);

void BM_DilateDiscRadius60(benchmark::State& state) {
  const std::vector<uint8_t>& mask = disc_mask();
  for (auto _ : state) benchmark::DoNotOptimize(dilate_mask(kSide, kSide, kRadius, mask));
}
BENCHMARK(BM_DilateDiscRadius60)->Unit(benchmark::kMillisecond);

void BM_ContractDiscRadius60(benchmark::State& state) {
  const std::vector<uint8_t>& mask = disc_mask();
  for (auto _ : state) benchmark::DoNotOptimize(contract_mask(kSide, kSide, kRadius, mask));
}
BENCHMARK(BM_ContractDiscRadius60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
