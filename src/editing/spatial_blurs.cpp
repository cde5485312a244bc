// Index: Gaussian kernel and passes · motion blur · bokeh · noise reduction.
#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "base/num.hpp"
#include "editing/color_math.hpp"
#include "editing/inpaint.hpp"
#include "editing/pixel_buffer.hpp"
#include "editing/pixel_rows.hpp"
#include "editing/row_bands.hpp"
#include "editing/spatial_adjustments.hpp"
#include "jobs/cancel_point.hpp"

namespace morv {
namespace {

float radians(float degrees) { return degrees * kPiF / 180.0f; }

// A stored value limited to the largest one applied; NaN stays NaN, so the
// formulas treat it as they would without the limit.
float limited(float v, float limit) { return std::isnan(v) ? v : std::min(v, limit); }

}  // namespace

// --- Gaussian kernel and passes ---

GaussianKernel gaussian_kernel(float radius) {
  const float r = std::min(nan_max(radius, 0.5f), kMaxGaussianRadius);
  GaussianKernel kernel;
  kernel.k = ceil_to<int32_t>(r);
  const float sigma = r / 3.0f;
  const float denominator = 2.0f * sigma * sigma;
  float sum = 0.0f;
  for (int32_t i = -kernel.k; i <= kernel.k; ++i) {
    const float w = std::exp(-static_cast<float>(i * i) / denominator);
    kernel.weights.push_back(w);
    sum += w;
  }
  for (float& w : kernel.weights) w /= sum;
  return kernel;
}

namespace {

// Along the rows: each row is widened by k repeated edge pixels on both sides,
// so every tap of every pixel is one contiguous float run.
void convolve_rows(const GaussianKernel& kernel, uint32_t w, uint32_t h, const uint8_t* src,
                   uint8_t* out) {
  const size_t k = static_cast<size_t>(kernel.k), n = size_t{w} * 4;
  const size_t taps = kernel.weights.size();
  std::vector<float> padded((w + 2 * k) * 4), acc(n);
  std::vector<const float*> rows(taps);
  for (size_t j = 0; j < taps; ++j) rows[j] = padded.data() + j * 4;
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = src + y * n;
    bytes_to_floats(row, padded.data() + k * 4, n);
    for (size_t p = 0; p < k; ++p) {
      for (int c = 0; c < 4; ++c) {
        padded[p * 4 + c] = row[c];
        padded[(k + w + p) * 4 + c] = row[n - 4 + c];
      }
    }
    weighted_sum_rows(rows.data(), kernel.weights.data(), taps, acc.data(), n);
    round_floats_to_bytes(acc.data(), out + y * n, n);
  }
}

// Along the columns, a whole row per tap: the 2k + 1 source rows of an output
// row are kept as floats in a ring, each converted once.
void convolve_columns(const GaussianKernel& kernel, uint32_t w, uint32_t h, const uint8_t* src,
                      uint8_t* out) {
  const int64_t k = kernel.k, taps = 2 * k + 1, last = int64_t{h} - 1;
  const size_t n = size_t{w} * 4;
  std::vector<float> ring(static_cast<size_t>(taps) * n), acc(n);
  std::vector<int64_t> held(static_cast<size_t>(taps), -1);
  std::vector<const float*> rows(static_cast<size_t>(taps));
  for (int64_t y = 0; y < int64_t{h}; ++y) {
    for (int64_t j = 0; j < taps; ++j) {
      const int64_t row = std::clamp<int64_t>(y + j - k, 0, last);
      const size_t slot = static_cast<size_t>(row % taps);
      float* f = ring.data() + slot * n;
      if (held[slot] != row) {
        bytes_to_floats(src + static_cast<size_t>(row) * n, f, n);
        held[slot] = row;
      }
      rows[static_cast<size_t>(j)] = f;
    }
    weighted_sum_rows(rows.data(), kernel.weights.data(), rows.size(), acc.data(), n);
    round_floats_to_bytes(acc.data(), out + static_cast<size_t>(y) * n, n);
  }
}

}  // namespace

std::vector<uint8_t> convolve_pass(const GaussianKernel& kernel, uint32_t w, uint32_t h,
                                   const std::vector<uint8_t>& src, bool horizontal) {
  std::vector<uint8_t> out(size_t{w} * h * 4, 0);
  const bool whole_kernel = kernel.k >= 0 && kernel.weights.size() == size_t(2 * kernel.k + 1);
  if (!whole_kernel || !holds_picture(src, w, h)) return out;
  if (horizontal) {
    convolve_rows(kernel, w, h, src.data(), out.data());
  } else {
    convolve_columns(kernel, w, h, src.data(), out.data());
  }
  return out;
}

namespace {

// Columns a tile: its ring of blurred rows stays in the core's own cache
// (2 KB a row), where a ring as wide as a large picture would be read from
// shared memory once per output row on every core.
constexpr size_t kGaussianStrip = 128;

// One tile of columns [x0, x1) and rows [y0, y1) of both passes in one sweep:
// each source row, widened by k edge pixels on both sides as the whole row
// would be, is blurred along x (rounded, kept as floats) into a ring of the
// 2k + 1 rows the current output row needs, so the first pass never goes to
// memory. Every value is the same sum, in the same order, as over the whole
// row.
struct GaussianTiles {
  const GaussianKernel& kernel;
  size_t w, h, strip, strips, band;

  size_t count() const { return strips * ((h + band - 1) / band); }

  void run(size_t tile, const uint8_t* px, uint8_t* out, std::vector<float>& padded,
           std::vector<float>& ring, std::vector<float>& acc) const {
    const size_t k = static_cast<size_t>(kernel.k), taps = kernel.weights.size();
    const size_t x0 = (tile % strips) * strip, x1 = std::min(w, x0 + strip);
    const size_t y0 = (tile / strips) * band, y1 = std::min(h, y0 + band);
    const size_t n = (x1 - x0) * 4, line = w * 4;
    // Widened columns x0 − k .. x1 + k − 1: those inside the picture are one
    // run, the rest repeat its first or last column.
    const size_t in0 = x0 >= k ? x0 - k : 0, in1 = std::min(w, x1 + k);
    const size_t lead = in0 + k - x0, widened = x1 - x0 + 2 * k;
    std::vector<int64_t> held(taps, -1);
    std::vector<const float*> along_x(taps), along_y(taps);
    for (size_t j = 0; j < taps; ++j) along_x[j] = padded.data() + j * 4;
    const int64_t last = int64_t(h) - 1;
    for (int64_t y = int64_t(y0); y < int64_t(y1); ++y) {
      for (size_t j = 0; j < taps; ++j) {
        const int64_t row = std::clamp<int64_t>(y + int64_t(j) - int64_t(k), 0, last);
        const size_t slot = static_cast<size_t>(row) % taps;
        float* f = ring.data() + slot * n;
        if (held[slot] != row) {
          const uint8_t* src = px + static_cast<size_t>(row) * line;
          bytes_to_floats(src + in0 * 4, padded.data() + lead * 4, (in1 - in0) * 4);
          for (size_t q = 0; q < lead; ++q) {
            for (size_t c = 0; c < 4; ++c) padded[q * 4 + c] = src[c];
          }
          for (size_t q = lead + in1 - in0; q < widened; ++q) {
            for (size_t c = 0; c < 4; ++c) padded[q * 4 + c] = src[line - 4 + c];
          }
          weighted_sum_rows(along_x.data(), kernel.weights.data(), taps, f, n);
          round_floats_in_place(f, n);
          held[slot] = row;
        }
        along_y[j] = f;
      }
      weighted_sum_rows(along_y.data(), kernel.weights.data(), taps, acc.data(), n);
      round_floats_to_bytes(acc.data(), out + static_cast<size_t>(y) * line + x0 * 4, n);
    }
  }
};

// Tiles of whole strips where the picture is wide enough to give every core
// several; otherwise strips cut into bands of rows, each blurring along x
// the k rows on each side of it again, so kept to at least 4k rows. The
// result goes to a buffer first written by the tiles themselves, then over
// the picture.
void gaussian(const GaussianKernel& kernel, uint32_t width, uint32_t height, uint8_t* px) {
  const size_t w = width, h = height, k = static_cast<size_t>(kernel.k);
  const size_t taps = kernel.weights.size(), line = w * 4;
  const size_t strip = std::min(w, kGaussianStrip), strips = (w + strip - 1) / strip;
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t bands = std::max<size_t>((8 * cores + strips - 1) / strips, 1);
  const GaussianTiles tiles{kernel, w, h, strip, strips,
                            std::max({(h + bands - 1) / bands, 4 * k, size_t{1}})};
  const auto out = std::make_unique_for_overwrite<uint8_t[]>(line * h);
  RowBands(tiles.count()).run({}, [&](size_t t0, size_t t1) {
    std::vector<float> padded((strip + 2 * k) * 4), ring(taps * strip * 4), acc(strip * 4);
    for (size_t t = t0; t < t1; ++t) tiles.run(t, px, out.get(), padded, ring, acc);
  });
  RowBands(h).run({}, [&](size_t y0, size_t y1) {
    std::copy(out.get() + y0 * line, out.get() + y1 * line, px + y0 * line);
  });
}

}  // namespace

void apply_gaussian_blur(const Adjustment::GaussianBlur& a, std::vector<uint8_t>& px, uint32_t w,
                         uint32_t h) {
  if (a.radius <= 0.05f || !holds_picture(px, w, h)) return;
  gaussian(gaussian_kernel(a.radius), w, h, px.data());
}

// --- Motion blur ---

namespace {

// Source columns of one step t along the line, as runs of pixels that all
// read at the same distance: column x reads x + shift for x in [x0, x1).
struct Run {
  size_t x0, x1;
  int64_t shift;
};

// The positions are rounded in the picture's coordinates (x0 is the buffer's
// first column there, pw the picture's width): a float sum rounds by its
// magnitude. A column reading outside the buffer is one the caller throws away.
std::vector<Run> column_runs(float step, uint32_t w, int64_t x0, uint32_t pw) {
  std::vector<Run> runs;
  for (uint32_t x = 0; x < w; ++x) {
    const int64_t gx = int64_t{x} + x0;
    const int64_t sx = round_to<int32_t>(static_cast<float>(gx) + step);
    if (sx < 0 || sx >= int64_t{pw} || sx < x0 || sx - x0 >= int64_t{w}) continue;
    const int64_t shift = sx - gx;
    if (!runs.empty() && runs.back().x1 == x && runs.back().shift == shift) {
      ++runs.back().x1;
    } else {
      runs.push_back(Run{x, size_t{x} + 1, shift});
    }
  }
  return runs;
}

}  // namespace

void apply_motion_blur(const Adjustment::MotionBlur& a, std::vector<uint8_t>& px, uint32_t w,
                       uint32_t h, PictureWindow window) {
  if (a.distance <= 0.5f || !holds_picture(px, w, h)) return;
  const uint32_t pw = window.width ? window.width : w, ph = window.height ? window.height : h;
  const int32_t n = std::max(round_to<int32_t>(limited(a.distance, kMaxMotionBlurDistance)), 1);
  const float theta = radians(a.angle);
  const float c = std::cos(theta), s = std::sin(theta);
  // Sample positions depend on (x, t) and (y, t) alone: tabulated once.
  std::vector<std::vector<Run>> runs;
  std::vector<std::vector<int32_t>> rows;
  for (int32_t t = -n; t <= n; ++t) {
    runs.push_back(column_runs(c * static_cast<float>(t) * 0.5f, w, window.x0, pw));
    const float dy = s * static_cast<float>(t) * 0.5f;
    std::vector<int32_t>& r = rows.emplace_back(h);
    for (uint32_t y = 0; y < h; ++y) {
      const int64_t sy = round_to<int32_t>(static_cast<float>(int64_t{y} + window.y0) + dy);
      // Rows outside the picture add nothing; rows outside the buffer feed
      // only pixels the caller throws away.
      r[y] = sy < 0 || sy >= int64_t{ph}
                 ? -1
                 : static_cast<int32_t>(std::clamp<int64_t>(sy - window.y0, -1, int64_t{h}));
    }
  }
  const size_t line = size_t{w} * 4;
  std::vector<uint8_t> out(size_t{w} * h * 4);
  RowBands(h).run({}, [&](size_t y0, size_t y1) {
    // At most 121 samples of 255: the sums fit 16 bits.
    std::vector<uint16_t> acc(line), count(w);
    for (size_t y = y0; y < y1; ++y) {
      std::fill(acc.begin(), acc.end(), uint16_t{0});
      std::fill(count.begin(), count.end(), uint16_t{0});
      for (size_t t = 0; t < runs.size(); ++t) {
        const int32_t sy = rows[t][y];
        if (sy < 0 || sy >= int64_t{h}) continue;
        const uint8_t* src = px.data() + size_t(sy) * line;
        for (const Run& r : runs[t]) {
          add_bytes_row(acc.data() + r.x0 * 4,
                        src + static_cast<size_t>(int64_t(r.x0) + r.shift) * 4, (r.x1 - r.x0) * 4);
          add_one_row(count.data() + r.x0, r.x1 - r.x0);
        }
      }
      uint8_t* o = out.data() + y * line;
      for (size_t x = 0; x < w; ++x) {
        const float k = count[x];
        for (size_t ch = 0; ch < 4; ++ch) {
          o[x * 4 + ch] = round_byte(static_cast<float>(acc[x * 4 + ch]) / k);
        }
      }
    }
  });
  replace_picture(px, out);
}

// --- Bokeh ---

namespace {

constexpr size_t kBokehSums = 5;  // w·R, w·G, w·B, w·A, w

// Running sums along one source row of the five weighted quantities; entry
// x holds the sums of columns 0..x − 1.
void bokeh_prefix(const uint8_t* row, uint32_t w, float boost, double* prefix) {
  double run[kBokehSums] = {0, 0, 0, 0, 0};
  std::fill_n(prefix, kBokehSums, 0.0);
  for (size_t x = 0; x < w; ++x, row += 4) {
    const float l = luma(row[0], row[1], row[2]) / 255.0f;
    const float weight = 1.0f + l * l * 3.0f * boost;
    for (size_t c = 0; c < 4; ++c) run[c] += double{weight * static_cast<float>(row[c])};
    run[4] += double{weight};
    std::copy_n(run, kBokehSums, prefix + (x + 1) * kBokehSums);
  }
}

}  // namespace

void apply_bokeh(const Adjustment::Bokeh& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h) {
  if (a.radius <= 0.5f || !holds_picture(px, w, h)) return;
  const float r = limited(a.radius, kMaxBokehRadius);
  const int64_t reach = round_to<int32_t>(r);
  const float boost = std::clamp(nan_max(a.boost, 0.0f), 0.0f, 1.0f);
  const float r2 = r * r;
  // Half-width of the disc's row at each vertical offset; −1 for no row.
  std::vector<int64_t> half(static_cast<size_t>(2 * reach + 1), -1);
  for (int64_t dy = -reach; dy <= reach; ++dy) {
    for (int64_t dx = 0; dx <= reach; ++dx) {
      if (static_cast<float>(dx * dx + dy * dy) > r2) break;
      half[static_cast<size_t>(dy + reach)] = dx;
    }
  }
  const size_t stride = (size_t{w} + 1) * kBokehSums, taps = half.size();
  std::vector<uint8_t> out(size_t{w} * h * 4);
  const int64_t iw = w;
  // A band sums the running sums of the `reach` rows on each side of it again.
  RowBands(h, 2 * size_t(reach)).run({}, [&](size_t y0, size_t y1) {
    std::vector<double> ring(taps * stride), acc(size_t{w} * kBokehSums);
    std::vector<int64_t> held(taps, -1);
    for (int64_t y = int64_t(y0); y < int64_t(y1); ++y) {
      // A band is at least twice the reach in rows, each summing a disc's
      // rows: seconds of a large page on a slow core.
      cancel_point();
      std::fill(acc.begin(), acc.end(), 0.0);
      for (int64_t dy = -reach; dy <= reach; ++dy) {
        const int64_t sy = y + dy, x_half = half[static_cast<size_t>(dy + reach)];
        if (x_half < 0 || sy < 0 || sy >= int64_t{h}) continue;
        const size_t slot = static_cast<size_t>(sy % int64_t(taps));
        double* prefix = ring.data() + slot * stride;
        if (held[slot] != sy) {
          bokeh_prefix(px.data() + size_t(sy) * w * 4, w, boost, prefix);
          held[slot] = sy;
        }
        // Sums are exact, so a span is the difference of two running sums.
        const auto span = [&](int64_t x0, int64_t x1) {  // output columns [x0, x1)
          for (int64_t x = x0; x < x1; ++x) {
            const int64_t lo = std::max<int64_t>(x - x_half, 0);
            const int64_t hi = std::min<int64_t>(x + x_half, iw - 1) + 1;
            add_difference_row(acc.data() + size_t(x) * kBokehSums,
                               prefix + size_t(hi) * kBokehSums, prefix + size_t(lo) * kBokehSums,
                               kBokehSums);
          }
        };
        const int64_t inner0 = std::min(x_half, iw), inner1 = std::max(iw - x_half, inner0);
        span(0, inner0);
        if (inner1 > inner0) {
          add_difference_row(acc.data() + size_t(inner0) * kBokehSums,
                             prefix + size_t(inner0 + x_half + 1) * kBokehSums,
                             prefix + size_t(inner0 - x_half) * kBokehSums,
                             size_t(inner1 - inner0) * kBokehSums);
        }
        span(inner1, iw);
      }
      uint8_t* o = out.data() + size_t(y) * w * 4;
      for (size_t x = 0; x < w; ++x) {
        const double* s = acc.data() + x * kBokehSums;
        for (size_t c = 0; c < 4; ++c) o[x * 4 + c] = round_byte(s[c] / s[4]);
      }
    }
  });
  replace_picture(px, out);
}

// --- Noise reduction ---

void apply_denoise(const Adjustment::Denoise& a, std::vector<uint8_t>& px, uint32_t w,
                   uint32_t h) {
  smooth_all_pixels(px, w, h, std::clamp(nan_max(a.strength, 0.0f), 0.0f, 1.0f));
}

}  // namespace morv
