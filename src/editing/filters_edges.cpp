// Index: sketch and comic · oil painting · watercolour.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>

#include "base/num.hpp"
#include "editing/color_math.hpp"
#include "editing/filters.hpp"
#include "editing/filters_internal.hpp"
#include "editing/inpaint.hpp"
#include "editing/row_bands.hpp"
#include "jobs/cancel_point.hpp"

namespace morv {
namespace filters_detail {
namespace {

size_t picture_size(uint32_t w, uint32_t h) { return size_t{w} * h; }

// Clamped positions of offsets −3..+3 around each of n positions: entry
// i + 3 + d is clamp(i + d).
std::vector<size_t> clamped_positions(size_t n) {
  std::vector<size_t> out(n + 6);
  for (size_t i = 0; i < n + 6; ++i) out[i] = std::min(i < 3 ? 0 : i - 3, n - 1);
  return out;
}

// fn(i) for every pixel index of the picture, on all cores.
template <class Fn>
void each_pixel(uint32_t w, uint32_t h, Fn fn) {
  RowBands(picture_size(w, h), size_t{1} << 16).run({}, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) fn(i);
  });
}

}  // namespace

// --- Sketch and comic ---

void sketch(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  const std::unique_ptr<float[]> g = sobel_values(luma_values(px.data(), w, h).get(), w, h);
  if (!progress.report(2, 3)) return;
  each_pixel(w, h, [&](size_t i) {
    uint8_t* p = px.data() + i * 4;
    p[0] = p[1] = p[2] = trunc_byte(255.0f - g[i]);
  });
}

void comic(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  const std::unique_ptr<float[]> g = sobel_values(luma_values(px.data(), w, h).get(), w, h);
  if (!progress.report(2, 3)) return;
  std::array<uint8_t, 256> levels;
  for (int c = 0; c < 256; ++c) {
    levels[c] = trunc_byte(std::round(static_cast<float>(c) / 255.0f * 5.0f) / 5.0f * 255.0f);
  }
  each_pixel(w, h, [&](size_t i) {
    uint8_t* p = px.data() + i * 4;
    if (g[i] > 220.0f) {
      p[0] = p[1] = p[2] = 0;
      return;
    }
    for (int c = 0; c < 3; ++c) p[c] = levels[p[c]];
  });
}

// --- Oil painting ---

// Four 4 × 4 windows around each pixel; the one of least colour variance
// gives its mean. The sums are whole numbers below 2^24, exact as floats.
void oil_painting(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  const std::unique_ptr<uint8_t[]> copy = copy_rows(px.data(), h, size_t{w} * 4);
  const uint8_t* const src = copy.get();
  const std::vector<size_t> cols = clamped_positions(w), rows = clamped_positions(h);
  constexpr int kCorners[4][2] = {{-3, -3}, {0, -3}, {-3, 0}, {0, 0}};
  RowBands(h).run(progress, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      // A band of this filter can take a second on two loaded cores; the
      // buffer of a cancelled work is thrown away.
      if (work_cancelled()) return;
      for (size_t x = 0; x < w; ++x) {
        float best_score = 0.0f, best_mean[3] = {0, 0, 0};
        for (int q = 0; q < 4; ++q) {
          uint32_t sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
          for (int dy = 0; dy < 4; ++dy) {
            const size_t row = rows[y + 3 + size_t(kCorners[q][1] + dy)] * w;
            for (int dx = 0; dx < 4; ++dx) {
              const uint8_t* p = src + (row + cols[x + 3 + size_t(kCorners[q][0] + dx)]) * 4;
              for (int c = 0; c < 3; ++c) {
                sum[c] += p[c];
                squares[c] += uint32_t{p[c]} * p[c];
              }
            }
          }
          float mean[3], var[3];
          for (int c = 0; c < 3; ++c) {
            mean[c] = static_cast<float>(sum[c]) / 16.0f;
            var[c] = std::max(static_cast<float>(squares[c]) / 16.0f - mean[c] * mean[c], 0.0f);
          }
          const float score = var[2] + (var[0] + var[1]);
          // Ties keep the earlier window.
          if (q == 0 || score < best_score) {
            best_score = score;
            std::copy_n(mean, 3, best_mean);
          }
        }
        uint8_t* p = px.data() + (y * w + x) * 4;
        for (int c = 0; c < 3; ++c) p[c] = round_byte(best_mean[c]);
      }
    }
  });
}

// --- Watercolour ---

// Worked over the buffer itself: a cancelled work leaves it partly
// filtered, for the caller to throw away.
void watercolor(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  smooth_all_pixels(px, w, h, 0.85f, progress.part(0.0, 0.85));
  if (progress.stopped()) return;
  each_pixel(w, h, [&](size_t i) {
    uint8_t* p = px.data() + i * 4;
    const float l = luma(p[0], p[1], p[2]);
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte((static_cast<float>(p[c]) - l) * 1.15f + l);
  });
  const std::unique_ptr<float[]> g = sobel_values(luma_values(px.data(), w, h).get(), w, h);
  if (!progress.report(95, 100)) return;
  each_pixel(w, h, [&](size_t i) {
    if (!(g[i] > 80.0f)) return;
    const float f = 1.0f - std::min(g[i] / 1400.0f, 0.35f);
    uint8_t* p = px.data() + i * 4;
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte(static_cast<float>(p[c]) * f);
  });
}

}  // namespace filters_detail

}  // namespace morv
