// The triangle and Lanczos3 resamplers against pixman's separable
// convolution with the same kernels, on the same photo-like 4096 × 4096
// picture, halved and doubled; and the image upscale's case, a 2000 × 1500
// photo doubled with Lanczos3.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editing/resample.hpp"

namespace {

// Compares the time of morv::resample_rgba with that of a pixman composite over identical
// generated pixels. The two source pictures are made on first use and then shared, outside the
// timed loops. For the square picture the benchmark argument is the output side, 2048 or 8192,
// which the pixman rows turn into a scale. The morv rows time the whole call that returns a new
// buffer, while the pixman rows prepare the images, the filter and the output buffer first and
// time the composite alone.
constexpr uint32_t kSide = 4096;
constexpr uint32_t kPhotoWidth = 2000;
constexpr uint32_t kPhotoHeight = 1500;

std::vector<uint8_t> make_photo(uint32_t width, uint32_t height) {
  // Four bytes per pixel, multiplied as size_t from the start; the 4096 × 4096 picture takes 64
  // MiB.
  std::vector<uint8_t> out(size_t{width} * height * 4);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Wraps modulo 2^32, and the fixed start value gives the same grain in every run. The grain
      // is taken from the high bits, as the low bits of such a generator repeat after short
      // periods.
      seed = seed * 1664525u + 1013904223u;
      const float g = 0.5f + 0.5f * std::sin(x * 0.013f) * std::cos(y * 0.007f);
      uint8_t* p = out.data() + (size_t{y} * width + x) * 4;
      // g lies between 0 and 1 and the grain is at most 15, so red peaks at 215 and green at 195:
      // both fit a byte without wrapping.
      p[0] = static_cast<uint8_t>(g * 200 + (seed >> 28));
      p[1] = static_cast<uint8_t>((1 - g) * 180 + (seed >> 27 & 15));
      p[2] = static_cast<uint8_t>(x * 255 / width);
      p[3] = 255;
    }
  }
  return out;
}

const std::vector<uint8_t>& photo() {
  // Built at the first call and kept until the program ends, so later benchmarks and repeated runs
  // reuse the same pixels.
  static const std::vector<uint8_t> px = make_photo(kSide, kSide);
  return px;
}

const std::vector<uint8_t>& small_photo() {
  static const std::vector<uint8_t> px = make_photo(kPhotoWidth, kPhotoHeight);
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

// pixman scaling a width × height picture by 1 / scale (scale: source pixels
// per output pixel) with these two kernels, the sampling one widened by the
// reduction when shrinking as ours is.
void pixman_scaled(benchmark::State& state, std::vector<uint8_t> px, int width, int height,
                   double scale, pixman_kernel_t reconstruct, pixman_kernel_t sample) {
  // On a little-endian machine this format reads the bytes as R, G, B, A, the order make_photo
  // writes. The image refers to px without copying it, so px must outlive src; the stride is in
  // bytes.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, width, height,
                                                 reinterpret_cast<uint32_t*>(px.data()), width * 4);
  pixman_transform_t t;
  // pixman's transform maps output positions to source positions, hence source pixels per output
  // pixel: 2.0 halves the picture and 0.5 doubles it.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
  pixman_image_set_transform(src, &t);
  int n_values = 0;
  // Never below 1: halving gives 2 and widens the sampling kernel, while doubling would give 0.5
  // and make it narrower than one source pixel's spacing calls for.
  const pixman_fixed_t s = pixman_double_to_fixed(scale < 1 ? 1.0 : scale);
  // The two 4s are bits of subpixel precision, so each axis gets 2^4 = 16 filter phases.
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n_values, s, s, reconstruct, reconstruct, sample, sample, 4, 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_values);
  // pixman_image_set_filter has taken its own copy of the values, so the array can go before the
  // composite runs.
  free(params);
  // Repeats the edge pixels outward. Without it, samples beyond the picture would be transparent
  // and the borders would fade.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  // Rounds instead of truncating, so a quotient just under a whole number does not lose a column;
  // 2000 / 0.5 gives 4000.
  const int out_w = static_cast<int>(std::lround(width / scale));
  const int out_h = static_cast<int>(std::lround(height / scale));
  std::vector<uint32_t> out(size_t(out_w) * out_h);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8b8g8r8, out_w, out_h, out.data(), out_w * 4);
  for (auto _ : state) {
    // SRC overwrites the output without blending, so every pass does the same work whatever the
    // last one left there.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, out_w, out_h);
    benchmark::DoNotOptimize(out.data());
  }
  pixman_image_unref(dst);
  pixman_image_unref(src);
}

void pixman_separable(benchmark::State& state, pixman_kernel_t reconstruct,
                      pixman_kernel_t sample) {
  const int side = static_cast<int>(state.range(0));
  // The division must be in double: 4096 / 8192 is 0.5, but 0 in integers. The shared photo is
  // copied into the by-value parameter before the timed loop.
  pixman_scaled(state, photo(), kSide, kSide, double(kSide) / side, reconstruct, sample);
}

void BM_PixmanSeparableLinear(benchmark::State& state) {
  // Both stages are linear, so the combined filter is wider than one triangle: when halving it
  // spans 2 + 2 × 2 = 6 source pixels.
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

// The upscale command's case: 2000 × 1500 doubled, ours against pixman's
// one Lanczos3 pass in the same run.
void BM_UpscalePhotoLanczos3(benchmark::State& state) {
  const auto& px = small_photo();
  for (auto _ : state) {
    auto out = morv::resample_rgba(px, kPhotoWidth, kPhotoHeight, kPhotoWidth * 2,
                                   kPhotoHeight * 2, morv::lanczos3_kernel());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_UpscalePhotoLanczos3)->Unit(benchmark::kMillisecond);

void BM_PixmanUpscalePhotoLanczos3(benchmark::State& state) {
  // A scale of 0.5 gives 4000 × 3000 output, the size BM_UpscalePhotoLanczos3 asks for.
  pixman_scaled(state, small_photo(), kPhotoWidth, kPhotoHeight, 0.5, PIXMAN_KERNEL_IMPULSE,
                PIXMAN_KERNEL_LANCZOS3);
}
BENCHMARK(BM_PixmanUpscalePhotoLanczos3)->Unit(benchmark::kMillisecond);

}  // namespace
