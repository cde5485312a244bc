// Index: sketch and comic · oil painting · watercolour · Canny edges.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>

#include "num.hpp"
#include "tools/color_math.hpp"
#include "tools/filters.hpp"
#include "tools/filters_internal.hpp"
#include "tools/inpaint.hpp"
#include "tools/row_bands.hpp"

namespace morv {
namespace filters_detail {
namespace {

// Widened before multiplying, so the product is taken in size_t and not in 32 bits.
size_t picture_size(uint32_t w, uint32_t h) { return size_t{w} * h; }

// Clamped positions of offsets −3..+3 around each of n positions: entry
// i + 3 + d is clamp(i + d).
std::vector<size_t> clamped_positions(size_t n) {
  std::vector<size_t> out(n + 6);
  // The test on i comes before the subtraction because size_t cannot go below 0. For n = 5 the
  // table reads 0 0 0 0 1 2 3 4 4 4 4.
  for (size_t i = 0; i < n + 6; ++i) out[i] = std::min(i < 3 ? 0 : i - 3, n - 1);
  return out;
}

// fn(i) for every pixel index of the picture, on all cores.
template <class Fn>
void each_pixel(uint32_t w, uint32_t h, Fn fn) {
  // The bands here cut the run of pixel indices, not rows. fn runs on several threads at once, so
  // it may write only to the pixel it is given.
  RowBands(picture_size(w, h), size_t{1} << 16).run({}, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) fn(i);
  });
}

}  // namespace

// --- Sketch and comic ---

void sketch(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  // The gradient is finished in a buffer of its own before any pixel changes, so the loop below
  // can overwrite px in place. A stop at the report leaves the picture as it was.
  const std::unique_ptr<float[]> g = sobel_values(luma_values(px.data(), w, h).get(), w, h);
  if (!progress.report(2, 3)) return;
  each_pixel(w, h, [&](size_t i) {
    uint8_t* p = px.data() + i * 4;
    // No gradient gives 255, so flat areas turn white and edges dark. Alpha keeps its value.
    p[0] = p[1] = p[2] = trunc_byte(255.0f - g[i]);
  });
}

void comic(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  const std::unique_ptr<float[]> g = sobel_values(luma_values(px.data(), w, h).get(), w, h);
  if (!progress.report(2, 3)) return;
  std::array<uint8_t, 256> levels;
  for (int c = 0; c < 256; ++c) {
    // Rounds to the nearest of six levels: 0, 51, 102, 153, 204 and 255. For c = 100, 100 / 255 ×
    // 5 is 1.96, which rounds to 2 and gives 102.
    levels[c] = trunc_byte(std::round(static_cast<float>(c) / 255.0f * 5.0f) / 5.0f * 255.0f);
  }
  each_pixel(w, h, [&](size_t i) {
    uint8_t* p = px.data() + i * 4;
    // Strong edges become black outlines; only the other pixels go through the table.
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
  // Every window reads the untouched copy. Reading px would mix in neighbours that are already
  // painted, by this band or by another thread.
  const std::unique_ptr<uint8_t[]> copy = copy_rows(px.data(), h, size_t{w} * 4);
  const uint8_t* const src = copy.get();
  const std::vector<size_t> cols = clamped_positions(w), rows = clamped_positions(h);
  // Offset of each window's first column and row from the pixel. The windows span −3..0 or 0..+3
  // on each axis, so all four contain the pixel itself.
  constexpr int kCorners[4][2] = {{-3, -3}, {0, -3}, {-3, 0}, {0, 0}};
  RowBands(h).run(progress, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      for (size_t x = 0; x < w; ++x) {
        float best_score = 0.0f, best_mean[3] = {0, 0, 0};
        for (int q = 0; q < 4; ++q) {
          uint32_t sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
          for (int dy = 0; dy < 4; ++dy) {
            // A negative offset wraps when cast to size_t, and the unsigned sum wraps back: y = 0
            // with offset −3 gives entry 0. The largest entry used is h + 5, the last of the
            // table.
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
            // Variance as the mean of the squares minus the square of the mean. Eight samples of 0
            // and eight of 100 give 5000 − 50 × 50 = 2500.
            var[c] = std::max(static_cast<float>(squares[c]) / 16.0f - mean[c] * mean[c], 0.0f);
          }
          // A window lying across an edge mixes both sides and scores high, so a window on the
          // pixel's own side tends to win and edges stay sharp.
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
    // Taken once before the channels change, since all three are moved relative to the same luma.
    const float l = luma(p[0], p[1], p[2]);
    // Pushes each channel 15 % further from the luma, which strengthens the colour and leaves
    // greys grey. A channel of 150 over a luma of 100 becomes 157.5, cut to 157.
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte((static_cast<float>(p[c]) - l) * 1.15f + l);
  });
  // Measured on the smoothed and recoloured pixels, so the darkened outlines follow the painted
  // shapes and not the original detail.
  const std::unique_ptr<float[]> g = sobel_values(luma_values(px.data(), w, h).get(), w, h);
  if (!progress.report(95, 100)) return;
  each_pixel(w, h, [&](size_t i) {
    if (!(g[i] > 80.0f)) return;
    // Darkening grows with the gradient: 140 gives a factor of 0.9. From 490 on the cap holds it
    // at 0.65.
    const float f = 1.0f - std::min(g[i] / 1400.0f, 0.35f);
    uint8_t* p = px.data() + i * 4;
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte(static_cast<float>(p[c]) * f);
  });
}

// --- Canny edges ---

namespace {

// 3 × 3 mean of the plane, samples clamped, added in row order.
std::unique_ptr<float[]> mean3(const float* p, size_t w, size_t h, ProgressSpan progress) {
  // Left uninitialised, so cells of bands that did not run hold no value. The caller has to check
  // for a stop before it reads the result.
  auto out = std::make_unique_for_overwrite<float[]>(w * h);
  RowBands(h).run(progress, [&](size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      // At a border the edge row stands in for the missing one. With a single row all three
      // entries are 0.
      const size_t rows[3] = {y == 0 ? 0 : y - 1, y, y + 1 == h ? y : y + 1};
      for (size_t x = 0; x < w; ++x) {
        const size_t cols[3] = {x == 0 ? 0 : x - 1, x, x + 1 == w ? x : x + 1};
        float sum = 0.0f;
        for (size_t r : rows) {
          for (size_t c : cols) sum += p[r * w + c];
        }
        out[y * w + x] = sum / 9.0f;
      }
    }
  });
  return out;
}

// Magnitudes kept only where they are at least both neighbours' across the
// gradient direction.
std::vector<float> suppressed_magnitudes(const float* s, size_t w, size_t h,
                                         ProgressSpan progress) {
  const auto m = std::make_unique_for_overwrite<float[]>(w * h);
  const auto theta = std::make_unique_for_overwrite<float[]>(w * h);
  std::vector<float> n(w * h, 0.0f);
  // Coordinates are signed so that x − 1 at the left border is −1 and clamps to 0, where size_t
  // would wrap.
  const auto at = [&](const float* v, int64_t x, int64_t y) {
    x = std::clamp<int64_t>(x, 0, int64_t(w) - 1);
    y = std::clamp<int64_t>(y, 0, int64_t(h) - 1);
    return v[size_t(y) * w + size_t(x)];
  };
  const RowBands bands(h);
  const bool measured = bands.run(progress.part(0.0, 0.7), [&](size_t y0, size_t y1) {
    for (int64_t y = int64_t(y0); y < int64_t(y1); ++y) {
      for (int64_t x = 0; x < int64_t(w); ++x) {
        const float a = at(s, x - 1, y - 1), b = at(s, x, y - 1), c = at(s, x + 1, y - 1);
        const float d = at(s, x - 1, y), f = at(s, x + 1, y);
        const float g = at(s, x - 1, y + 1), hh = at(s, x, y + 1), i = at(s, x + 1, y + 1);
        const float gx = (c + 2.0f * f + i) - (a + 2.0f * d + g);
        const float gy = (g + 2.0f * hh + i) - (a + 2.0f * b + c);
        m[size_t(y) * w + size_t(x)] = std::sqrt(gx * gx + gy * gy);
        theta[size_t(y) * w + size_t(x)] = std::atan2(gy, gx);
      }
    }
  });
  // The second pass reads magnitudes from rows of neighbouring bands, so the first must be
  // complete for the whole picture. Otherwise m may hold unwritten cells, and the result stays all
  // zero.
  if (!measured) return n;
  bands.run(progress.part(0.7, 1.0), [&](size_t y0, size_t y1) {
    for (int64_t y = int64_t(y0); y < int64_t(y1); ++y) {
      for (int64_t x = 0; x < int64_t(w); ++x) {
        const size_t idx = size_t(y) * w + size_t(x);
        const float mag = m[idx];
        if (!(mag > 0.0f)) continue;
        // Opposite gradients lie on the same line, so the angle is folded to a half turn: −135°
        // becomes 45°.
        float a = std::fmod(theta[idx] * 57.29578f, 180.0f);
        if (a < 0.0f) a += 180.0f;
        int64_t dx = 1, dy = 0;
        if (a >= 22.5f && a < 67.5f) {
          dy = -1;
        } else if (a >= 67.5f && a < 112.5f) {
          dx = 0, dy = 1;
        } else if (a >= 112.5f && a < 157.5f) {
          dy = 1;
        }
        // With >= on both sides, equal neighbours all survive, so a plateau is not erased. A
        // horizontal or vertical neighbour beyond the border clamps to the pixel itself and
        // passes.
        if (mag >= at(m.get(), x + dx, y + dy) && mag >= at(m.get(), x - dx, y - dy)) n[idx] = mag;
      }
    }
  });
  return n;
}

}  // namespace

// Blurs the luma, thins the gradient to ridges, then links the ridges into edges drawn black on
// white. Pixels are written only after the last progress check, so a cancelled run leaves px
// unchanged.
void canny(std::vector<uint8_t>& px, uint32_t w, uint32_t h, ProgressSpan progress) {
  const std::unique_ptr<float[]> s =
      mean3(luma_values(px.data(), w, h).get(), w, h, progress.part(0.0, 0.3));
  if (progress.stopped()) return;
  const std::vector<float> n = suppressed_magnitudes(s.get(), w, h, progress.part(0.3, 0.9));
  if (progress.stopped()) return;
  const std::vector<uint8_t> edges = canny_edges_from_suppressed(n, w, h);
  if (!progress.report(95, 100)) return;
  each_pixel(w, h, [&](size_t i) {
    uint8_t* p = px.data() + i * 4;
    p[0] = p[1] = p[2] = edges[i] ? 0 : 255;
  });
}

}  // namespace filters_detail

namespace {

// Marks the weak pixels 8-connected to those on the stack, rows [y0, y1)
// only; the stack ends empty.
void spread_edges(const std::vector<float>& n, std::vector<uint8_t>& edge,
                  std::vector<size_t>& stack, size_t w, size_t y0, size_t y1) {
  // Values of 500 and more are left out because the caller has already marked and stacked them as
  // starting points.
  const auto weak = [&](size_t i) { return n[i] >= 200.0f && n[i] < 500.0f; };
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    const int64_t x = int64_t(i % w), y = int64_t(i / w);
    for (int64_t yy = y - 1; yy <= y + 1; ++yy) {
      for (int64_t xx = x - 1; xx <= x + 1; ++xx) {
        // The row limits also keep threads apart: a walk neither reads nor writes marks outside
        // its own band.
        if (xx < 0 || yy < int64_t(y0) || xx >= int64_t(w) || yy >= int64_t(y1)) continue;
        const size_t j = size_t(yy) * w + size_t(xx);
        if (edge[j] || !weak(j)) continue;
        // Marked before it is pushed, so no pixel enters the stack twice from this walk and the
        // loop ends.
        edge[j] = 1;
        stack.push_back(j);
      }
    }
  }
}

}  // namespace

// The edge set does not depend on the order of the walk: each band walks
// within its own rows on all cores, then one walk from the edge pixels on
// either side of every cut crosses into the neighbouring bands.
std::vector<uint8_t> canny_edges_from_suppressed(const std::vector<float>& n, uint32_t width,
                                                 uint32_t height) {
  const size_t w = width, h = height, count = w * h;
  std::vector<uint8_t> edge(count, 0);
  // A plane too short for the picture, or an empty picture, gives no edges.
  if (n.size() < count || count == 0) return edge;
  const RowBands bands(h);
  bands.run({}, [&](size_t y0, size_t y1) {
    std::vector<size_t> stack;
    for (size_t i = y0 * w; i < y1 * w; ++i) {
      if (n[i] >= 500.0f) {
        edge[i] = 1;
        stack.push_back(i);
      }
    }
    spread_edges(n, edge, stack, w, y0, y1);
  });
  std::vector<size_t> stack;
  for (size_t b = 1; b < bands.bands(); ++b) {
    // The last row above the cut and the first below it: for a cut at row 100, rows 99 and 100.
    for (size_t i = (bands.first(b) - 1) * w; i < (bands.first(b) + 1) * w; ++i) {
      if (edge[i]) stack.push_back(i);
    }
  }
  // Runs over all rows, so a weak chain that crosses several cuts is followed to its end. Pixels
  // marked earlier stop the walk, which keeps this pass short.
  spread_edges(n, edge, stack, w, 0, h);
  return edge;
}

}  // namespace morv
