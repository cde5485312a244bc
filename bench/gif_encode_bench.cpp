// GIF export of a 4096² photo-like picture: the palette learning, which
// samples every pixel, dominates; the animated export runs it once per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "io/colour_quantise.hpp"
#include "io/picture_encode.hpp"

namespace morv {
namespace {

constexpr uint32_t kSide = 4096;

// Soft gradients, a few broad shapes and fine grain: hundreds of thousands of
// distinct colours, like a photograph.
std::vector<uint8_t> photo_like() {
  std::vector<uint8_t> rgba(size_t{kSide} * kSide * 4);
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const float u = static_cast<float>(x) / kSide, v = static_cast<float>(y) / kSide;
      const float grain = static_cast<float>(noise >> 28) - 8.0f;
      const float blob = std::exp(-((u - 0.4f) * (u - 0.4f) + (v - 0.6f) * (v - 0.6f)) * 12.0f);
      uint8_t* px = rgba.data() + (size_t{y} * kSide + x) * 4;
      px[0] = static_cast<uint8_t>(std::fmin(255.0f, 30.0f + 150.0f * u + 70.0f * blob + grain));
      px[1] = static_cast<uint8_t>(std::fmin(255.0f, 60.0f + 120.0f * v + 40.0f * blob + grain));
      px[2] = static_cast<uint8_t>(std::fmin(
          255.0f, 90.0f + 80.0f * std::sin(u * 7.0f + v * 3.0f) + 60.0f * (1.0f - blob) + grain));
      px[3] = 255;
    }
  }
  return rgba;
}

void BM_GifEncode4096(benchmark::State& state) {
  const std::vector<uint8_t> rgba = photo_like();
  for (auto _ : state) {
    auto gif = encode_image(kSide, kSide, rgba, ExportFormat::Gif, 90);
    if (!gif) state.SkipWithError(gif.error().message.c_str());
    benchmark::DoNotOptimize(gif);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GifEncode4096)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QuantiseOnly4096(benchmark::State& state) {
  const std::vector<uint8_t> rgba = photo_like();
  const RgbaView view{rgba.data(), kSide, kSide};
  for (auto _ : state) {
    benchmark::DoNotOptimize(quantise_colours(view, 256, QuantiseAlpha::Ignore));
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_QuantiseOnly4096)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace morv
