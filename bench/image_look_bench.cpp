// Histogram counting and 3D LUT application on one 4096 × 4096 photo-like
// picture, each reported with an "x_memcpy" counter: its time as a multiple
// of a plain copy of the same bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "editing/cube_lut.hpp"
#include "editing/histogram.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;

// Soft gradients with fine noise, opaque: colours repeat as in a photo.
const std::vector<uint8_t>& photo() {
  static const std::vector<uint8_t> px = [] {
    std::vector<uint8_t> out(size_t{kSide} * kSide * 4);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kSide; ++y) {
      for (uint32_t x = 0; x < kSide; ++x) {
        noise = noise * 1664525u + 1013904223u;
        const float fx = float(x) / kSide, fy = float(y) / kSide;
        // The top three bits give 0 to 7, so n runs from -4 to 3.
        const int n = int(noise >> 29) - 4;
        uint8_t* p = out.data() + (size_t{y} * kSide + x) * 4;
        p[0] = uint8_t(std::clamp(60 + 120 * fx + 40 * std::sin(fy * 9.0f) + n, 0.0f, 255.0f));
        p[1] = uint8_t(std::clamp(90 + 80 * fy + 30 * std::cos(fx * 7.0f) + n, 0.0f, 255.0f));
        p[2] = uint8_t(std::clamp(140 - 70 * fx * fy + n, 0.0f, 255.0f));
        p[3] = 255;
      }
    }
    return out;
  }();
  return px;
}

// Takes the fastest of five copies, since interruptions can only add time, and keeps it for all
// later calls.
double memcpy_seconds() {
  static const double seconds = [] {
    const std::vector<uint8_t>& src = photo();
    // The vector zeroes its memory here, so the pages are already mapped when the first timed copy
    // writes to them.
    std::vector<uint8_t> dst(src.size());
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      std::memcpy(dst.data(), src.data(), src.size());
      benchmark::DoNotOptimize(dst.data());
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
  }();
  return seconds;
}

Lut3d swap_table(uint64_t n) {
  Lut3d lut{n, {}};
  // Red is the innermost loop and so varies fastest in the samples. Each entry stores its
  // coordinates in the order b, g, r, which swaps red and blue: with n = 33, the entry for r = 32,
  // g = 0, b = 0 holds (0, 0, 1). n must be at least 2, or n - 1 makes the division 0 / 0.
  for (uint64_t b = 0; b < n; ++b)
    for (uint64_t g = 0; g < n; ++g)
      for (uint64_t r = 0; r < n; ++r) lut.samples.push_back({float(b) / (n - 1), float(g) / (n - 1), float(r) / (n - 1)});
  return lut;
}

void report(benchmark::State& state, double total_seconds) {
  // A total of 0.3 s over 3 iterations against a copy of 0.01 s gives 10.
  state.counters["x_memcpy"] = total_seconds / state.iterations() / memcpy_seconds();
}

void HistogramCount4096(benchmark::State& state) {
  const std::vector<uint8_t>& px = photo();
  // Called for its side effect: the copy is measured before the loop, and the report then reads
  // the stored value.
  memcpy_seconds();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    ChannelHistogram h = count_channels(px);
    benchmark::DoNotOptimize(h);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  report(state, total);
}
BENCHMARK(HistogramCount4096)->Unit(benchmark::kMillisecond);

void ApplyLut33On4096(benchmark::State& state) {
  const Lut3d lut = swap_table(33);
  memcpy_seconds();
  double total = 0;
  for (auto _ : state) {
    // apply_lut changes the pixels in place, so each iteration starts from a fresh copy. The clock
    // starts after it, so x_memcpy leaves the copy out, while the benchmark's own time includes
    // it.
    std::vector<uint8_t> px = photo();
    const auto t0 = std::chrono::steady_clock::now();
    apply_lut(px, lut, 0.8f);
    benchmark::DoNotOptimize(px.data());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  report(state, total);
}
BENCHMARK(ApplyLut33On4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace morv
