// Canny edges: 3 × 3 mean of the luma, Sobel gradient, non-maximum
// suppression across the gradient direction, then hysteresis.
//
// Each band of rows runs the first three steps as one walk over a few
// rolling rows (recomputing the rows it reads from its neighbours), so that
// no whole-picture plane of floats is written, zeroed or first touched on one
// core: only one byte per pixel says none, weak or edge. The hysteresis runs
// in the band while its rows are warm, then once across the cuts.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "editing/color_math.hpp"
#include "editing/filters.hpp"
#include "editing/filters_internal.hpp"
#include "editing/row_bands.hpp"

namespace morv {
namespace {

// One byte per pixel of the edge plane.
constexpr uint8_t kNone = 0, kWeak = 1, kEdge = 2;

uint8_t edge_class(float suppressed) {
  if (suppressed >= 500.0f) return kEdge;
  return suppressed >= 200.0f ? kWeak : kNone;
}

// Turns into edges the weak pixels 8-connected to those on the stack, rows
// [y0, y1) only; the stack ends empty.
void spread_edges(uint8_t* plane, std::vector<size_t>& stack, size_t w, size_t y0, size_t y1) {
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    const size_t x = i % w, y = i / w;
    const size_t xa = x == 0 ? 0 : x - 1, xb = std::min(x + 2, w);
    const size_t ya = std::max(y == 0 ? 0 : y - 1, y0), yb = std::min(y + 2, y1);
    for (size_t yy = ya; yy < yb; ++yy) {
      for (size_t xx = xa; xx < xb; ++xx) {
        const size_t j = yy * w + xx;
        if (plane[j] != kWeak) continue;
        plane[j] = kEdge;
        stack.push_back(j);
      }
    }
  }
}

void follow_edges_in_band(uint8_t* plane, size_t w, size_t y0, size_t y1) {
  std::vector<size_t> stack;
  for (size_t i = y0 * w; i < y1 * w; ++i) {
    if (plane[i] == kEdge) stack.push_back(i);
  }
  spread_edges(plane, stack, w, y0, y1);
}

// The edge set does not depend on the order of the walk: once every band
// has walked its own rows, one walk from the edge pixels on either side of
// every cut crosses into the neighbouring bands.
void follow_edges_across_cuts(uint8_t* plane, size_t w, size_t h, const RowBands& bands) {
  std::vector<size_t> stack;
  for (size_t b = 1; b < bands.bands(); ++b) {
    for (size_t i = (bands.first(b) - 1) * w; i < (bands.first(b) + 1) * w; ++i) {
      if (plane[i] == kEdge) stack.push_back(i);
    }
  }
  spread_edges(plane, stack, w, 0, h);
}

// Row r of a stage lives in slot r % 3 once made. A band asks for rows in
// windows of three consecutive rows that only move down, so a row is never
// dropped while the window holding it is in use.
class RollingRows {
 public:
  explicit RollingRows(size_t w) : w_(w), data_(std::make_unique_for_overwrite<float[]>(3 * w)) {}

  template <class Make>
  float* row(size_t r, Make&& make) {
    float* slot = data_.get() + (r % 3) * w_;
    if (made_[r % 3] != r) {
      make(r, slot);
      made_[r % 3] = r;
    }
    return slot;
  }

 private:
  size_t w_;
  std::unique_ptr<float[]> data_;
  size_t made_[3] = {~size_t{0}, ~size_t{0}, ~size_t{0}};
};

// The step across the gradient direction of a pixel, as (dx, dy).
struct Step {
  int8_t dx, dy;
};
constexpr Step kSteps[4] = {{1, 0}, {1, -1}, {0, 1}, {1, 1}};

uint8_t step_index(float gx, float gy) {
  float a = std::fmod(std::atan2(gy, gx) * 57.29578f, 180.0f);
  if (a < 0.0f) a += 180.0f;
  if (a >= 22.5f && a < 67.5f) return 1;
  if (a >= 67.5f && a < 112.5f) return 2;
  if (a >= 112.5f && a < 157.5f) return 3;
  return 0;
}

// Writes the edge classes of rows [y0, y1) of a w × h picture, the
// hysteresis not yet applied.
class BandWalk {
 public:
  BandWalk(const uint8_t* px, size_t w, size_t h)
      : px_(px),
        w_(w),
        h_(h),
        luma_(w),
        mean_(w),
        magnitude_(w),
        steps_(std::make_unique_for_overwrite<uint8_t[]>(3 * w)) {}

  void classify_rows(uint8_t* plane, size_t y0, size_t y1) {
    for (size_t y = y0; y < y1; ++y) {
      const float* m[3] = {magnitude_row(above(y)), magnitude_row(y), magnitude_row(below(y))};
      const uint8_t* steps = step_slot(y);
      uint8_t* out = plane + y * w_;
      for (size_t x = 0; x < w_; ++x) {
        const float mag = m[1][x];
        if (!(mag > 0.0f)) {
          out[x] = kNone;
          continue;
        }
        const Step s = kSteps[steps[x]];
        const float ahead = m[1 + s.dy][column(x, s.dx)];
        const float behind = m[1 - s.dy][column(x, -s.dx)];
        out[x] = mag >= ahead && mag >= behind ? edge_class(mag) : kNone;
      }
    }
  }

 private:
  size_t above(size_t y) const { return y == 0 ? 0 : y - 1; }
  size_t below(size_t y) const { return y + 1 == h_ ? y : y + 1; }
  size_t column(size_t x, int d) const {
    if (d < 0) return x == 0 ? 0 : x - 1;
    if (d > 0) return x + 1 == w_ ? x : x + 1;
    return x;
  }

  const float* luma_row(size_t r) {
    return luma_.row(r, [&](size_t y, float* out) {
      const uint8_t* p = px_ + y * w_ * 4;
      for (size_t x = 0; x < w_; ++x, p += 4) out[x] = luma(p[0], p[1], p[2]);
    });
  }

  // Samples clamped, added in row order.
  const float* mean_row(size_t r) {
    return mean_.row(r, [&](size_t y, float* out) {
      const float* rows[3] = {luma_row(above(y)), luma_row(y), luma_row(below(y))};
      for (size_t x = 0; x < w_; ++x) {
        const size_t cols[3] = {column(x, -1), x, column(x, 1)};
        float sum = 0.0f;
        for (const float* row : rows) {
          for (size_t c : cols) sum += row[c];
        }
        out[x] = sum / 9.0f;
      }
    });
  }

  // The magnitude of every pixel of the row and, where it is above 0, its
  // step across the gradient, kept beside it in the slot of the same number.
  const float* magnitude_row(size_t r) {
    return magnitude_.row(r, [&](size_t y, float* out) {
      const float* top = mean_row(above(y));
      const float* mid = mean_row(y);
      const float* bot = mean_row(below(y));
      uint8_t* steps = step_slot(y);
      for (size_t x = 0; x < w_; ++x) {
        const size_t l = column(x, -1), r = column(x, 1);
        const float gx = (top[r] + 2.0f * mid[r] + bot[r]) - (top[l] + 2.0f * mid[l] + bot[l]);
        const float gy = (bot[l] + 2.0f * bot[x] + bot[r]) - (top[l] + 2.0f * top[x] + top[r]);
        out[x] = std::sqrt(gx * gx + gy * gy);
        if (out[x] > 0.0f) steps[x] = step_index(gx, gy);
      }
    });
  }

  uint8_t* step_slot(size_t r) { return steps_.get() + (r % 3) * w_; }

  const uint8_t* px_;
  size_t w_, h_;
  RollingRows luma_, mean_, magnitude_;
  std::unique_ptr<uint8_t[]> steps_;
};

}  // namespace

namespace filters_detail {

void canny(std::vector<uint8_t>& px, uint32_t width, uint32_t height, ProgressSpan progress) {
  const size_t w = width, h = height;
  if (w == 0 || h == 0) return;
  const auto plane = std::make_unique_for_overwrite<uint8_t[]>(w * h);
  const RowBands bands(h);
  const bool classified = bands.run(progress.part(0.0, 0.9), [&](size_t y0, size_t y1) {
    BandWalk(px.data(), w, h).classify_rows(plane.get(), y0, y1);
    follow_edges_in_band(plane.get(), w, y0, y1);
  });
  if (!classified) return;
  follow_edges_across_cuts(plane.get(), w, h, bands);
  if (!progress.report(95, 100)) return;
  RowBands(w * h, size_t{1} << 16).run({}, [&](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
      uint8_t* p = px.data() + i * 4;
      p[0] = p[1] = p[2] = plane[i] == kEdge ? 0 : 255;
    }
  });
}

}  // namespace filters_detail

std::vector<uint8_t> canny_edges_from_suppressed(const std::vector<float>& n, uint32_t width,
                                                 uint32_t height) {
  const size_t w = width, h = height, count = w * h;
  std::vector<uint8_t> plane(count, kNone);
  if (n.size() < count || count == 0) return plane;
  const RowBands bands(h);
  bands.run({}, [&](size_t y0, size_t y1) {
    for (size_t i = y0 * w; i < y1 * w; ++i) plane[i] = edge_class(n[i]);
    follow_edges_in_band(plane.data(), w, y0, y1);
  });
  follow_edges_across_cuts(plane.data(), w, h, bands);
  for (uint8_t& v : plane) v = v == kEdge ? 1 : 0;
  return plane;
}

}  // namespace morv
