// Colour adjustments on a 4096² straight buffer and layer styles on a 4096²
// layer image; the "ms/MP" counter is milliseconds per megapixel.
#include <benchmark/benchmark.h>

#include <cmath>

#include "render/layer_styles.hpp"
#include "editing/adjustments.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;
constexpr double kMegapixels = double(kSide) * kSide / 1e6;

void count_megapixels(benchmark::State& state) {
  // Iterations × (MP / 1000) per second, inverted: milliseconds per megapixel.
  state.counters["ms/MP"] =
      benchmark::Counter(kMegapixels / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

std::vector<uint8_t> photo_buffer() {
  std::vector<uint8_t> px(size_t{kSide} * kSide * 4);
  for (size_t i = 0; i < px.size() / 4; ++i) {
    const uint32_t x = i % kSide, y = static_cast<uint32_t>(i / kSide);
    px[i * 4] = static_cast<uint8_t>(x ^ y);
    px[i * 4 + 1] = static_cast<uint8_t>(x + 2 * y);
    px[i * 4 + 2] = static_cast<uint8_t>(3 * x - y);
    px[i * 4 + 3] = 255;
  }
  return px;
}

void run_adjustment(benchmark::State& state, const Adjustment& adjustment) {
  const std::vector<uint8_t> source = photo_buffer();
  std::vector<uint8_t> px;
  for (auto _ : state) {
    state.PauseTiming();
    px = source;
    state.ResumeTiming();
    apply_adjustment(adjustment, px, kSide, kSide);
    benchmark::DoNotOptimize(px.data());
  }
  count_megapixels(state);
}

void BM_Levels(benchmark::State& state) {
  run_adjustment(state, Adjustment::Levels{10, 240, 1.2f});
}
BENCHMARK(BM_Levels)->Unit(benchmark::kMillisecond);

void BM_HueSaturation(benchmark::State& state) {
  run_adjustment(state, Adjustment::HueSaturation{30, 0.2f, 0.05f});
}
BENCHMARK(BM_HueSaturation)->Unit(benchmark::kMillisecond);

void BM_Curves(benchmark::State& state) { run_adjustment(state, Adjustment::Curves{20, 140, 235}); }
BENCHMARK(BM_Curves)->Unit(benchmark::kMillisecond);

// A large opaque disc with a soft one-pixel edge in the middle of the image.
PremulImage shape_image() {
  PremulImage image(kSide, kSide);
  const float c = kSide / 2.0f, r = kSide * 0.35f;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      const float dx = x + 0.5f - c, dy = y + 0.5f - c;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d > r + 1) continue;
      const uint8_t a = d <= r ? 255 : 128;
      image.pixels[size_t{y} * kSide + x] = pack_rgba(a, a / 2, 0, a);
    }
  }
  return image;
}

void run_styles(benchmark::State& state, const std::vector<LayerStyle>& styles) {
  const PremulImage source = shape_image();
  PremulImage in;
  for (auto _ : state) {
    // The compositor hands its layer image over; the copy is not part of the work.
    state.PauseTiming();
    in = source;
    state.ResumeTiming();
    PremulImage out = apply_layer_styles(std::move(in), styles);
    benchmark::DoNotOptimize(out.pixels.data());
  }
  count_megapixels(state);
}

void BM_DropShadow(benchmark::State& state) {
  run_styles(state, {LayerStyle::DropShadow{{0, 0, 0, 180}, {4, 4}, 8}});
}
BENCHMARK(BM_DropShadow)->Unit(benchmark::kMillisecond);

// The stroke's cost does not grow with its width.
void BM_Stroke(benchmark::State& state) {
  run_styles(state, {LayerStyle::Stroke{{0, 0, 0, 255}, static_cast<float>(state.range(0))}});
}
BENCHMARK(BM_Stroke)->Arg(3)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morv
