// The triangle and Lanczos3 resamplers against pixman's separable
// convolution with the same kernels, on the same photo-like 4096 × 4096
// picture, halved and doubled.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/resample.hpp"

namespace {

constexpr uint32_t kSide = 4096;

const std::vector<uint8_t>& photo() {
  static const std::vector<uint8_t> px = [] {
    std::vector<uint8_t> out(size_t{kSide} * kSide * 4);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kSide; ++y) {
      for (uint32_t x = 0; x < kSide; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const float g = 0.5f + 0.5f * std::sin(x * 0.013f) * std::cos(y * 0.007f);
        uint8_t* p = out.data() + (size_t{y} * kSide + x) * 4;
        p[0] = static_cast<uint8_t>(g * 200 + (seed >> 28));
        p[1] = static_cast<uint8_t>((1 - g) * 180 + (seed >> 27 & 15));
        p[2] = static_cast<uint8_t>(x * 255 / kSide);
        p[3] = 255;
      }
    }
    return out;
  }();
  return px;
}

void BM_ResampleTriangle(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  const auto& px = photo();
  for (auto _ : state) {
    auto out = morv::resample_rgba(px, kSide, kSide, side, side, morv::triangle_kernel());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ResampleTriangle)->Arg(kSide / 2)->Arg(kSide * 2)->Unit(benchmark::kMillisecond);

void BM_ResampleLanczos3(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  const auto& px = photo();
  for (auto _ : state) {
    auto out = morv::resample_rgba(px, kSide, kSide, side, side, morv::lanczos3_kernel());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ResampleLanczos3)->Arg(kSide / 2)->Arg(kSide * 2)->Unit(benchmark::kMillisecond);

// pixman scaling the picture to side × side with these two kernels, the
// sampling one widened by the reduction when shrinking as ours is.
void pixman_separable(benchmark::State& state, pixman_kernel_t reconstruct,
                      pixman_kernel_t sample) {
  const int side = static_cast<int>(state.range(0));
  auto px = photo();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, kSide, kSide,
                                                 reinterpret_cast<uint32_t*>(px.data()), kSide * 4);
  const double scale = double(kSide) / side;
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
  pixman_image_set_transform(src, &t);
  int n_values = 0;
  const pixman_fixed_t s = pixman_double_to_fixed(scale < 1 ? 1.0 : scale);
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n_values, s, s, reconstruct, reconstruct, sample, sample, 4, 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_values);
  free(params);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  std::vector<uint32_t> out(size_t(side) * side);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, side, side, out.data(), side * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, side, side);
    benchmark::DoNotOptimize(out.data());
  }
  pixman_image_unref(dst);
  pixman_image_unref(src);
}

void BM_PixmanSeparableLinear(benchmark::State& state) {
  pixman_separable(state, PIXMAN_KERNEL_LINEAR, PIXMAN_KERNEL_LINEAR);
}
BENCHMARK(BM_PixmanSeparableLinear)->Arg(kSide / 2)->Arg(kSide * 2)->Unit(benchmark::kMillisecond);

// An impulse as reconstruction and Lanczos3 as sampling: one Lanczos3
// pass, the filter our resampler applies.
void BM_PixmanSeparableLanczos3(benchmark::State& state) {
  pixman_separable(state, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_LANCZOS3);
}
BENCHMARK(BM_PixmanSeparableLanczos3)
    ->Arg(kSide / 2)
    ->Arg(kSide * 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
