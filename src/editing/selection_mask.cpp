// The mask is combined row by row: each row's coverage becomes a list of
// covered spans, and each span is applied tile segment by tile segment with
// one tile lookup per segment. A tile is fetched for writing only at the
// first pixel whose alpha changes, so the tiles that exist afterwards are
// exactly those a per-pixel walk would have written into.
#include "editing/selection_mask.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/num.hpp"

namespace morv {
namespace {

struct Span {
  int32_t a = 0;  // first covered pixel
  int32_t b = 0;  // one past the last
};

// The first integer x whose centre x + 0.5 is at or beyond v, clamped to
// [lo, hi]. Pixel centres are exact in f32 and v − 0.5 is exact in double,
// so this agrees with the comparison `x + 0.5f >= v` made pixel by pixel.
int32_t first_centre_at_or_after(float v, int32_t lo, int32_t hi) {
  const double t = std::ceil(static_cast<double>(v) - 0.5);
  if (!(t > lo)) return lo;  // also NaN
  if (t >= hi) return hi;
  return static_cast<int32_t>(t);
}

// The first integer x whose centre lies strictly beyond v, clamped.
int32_t first_centre_after(float v, int32_t lo, int32_t hi) {
  const double t = std::floor(static_cast<double>(v) - 0.5) + 1.0;
  if (!(t > lo)) return lo;
  if (t >= hi) return hi;
  return static_cast<int32_t>(t);
}

float ellipse_value(int32_t x, float ty, const EllipseCoverage& e) {
  const float u = (static_cast<float>(x) + 0.5f - e.centre.x) / e.radii.x;
  return u * u + ty;
}

void ellipse_row(const EllipseCoverage& e, int32_t y, const PixelBox& box,
                 std::vector<Span>& spans) {
  const float v = (static_cast<float>(y) + 0.5f - e.centre.y) / e.radii.y;
  const float ty = v * v;
  // The row's values fall towards the centre and rise after it (every step
  // of the formula is monotonic in x), so the covered pixels form one run
  // around the smallest value, found between the two pixels framing it.
  int32_t m = sat_cast<int32_t>(std::floor(e.centre.x - 0.5f));
  m = std::clamp(m, box.x0, box.x1 - 1);
  const int32_t m1 = std::min(m + 1, box.x1 - 1);
  const int32_t best = ellipse_value(m1, ty, e) < ellipse_value(m, ty, e) ? m1 : m;
  if (!(ellipse_value(best, ty, e) <= 1.0f)) return;
  int32_t lo = box.x0, hi = best;  // first covered pixel in [lo, hi]
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (ellipse_value(mid, ty, e) <= 1.0f) hi = mid; else lo = mid + 1;
  }
  const int32_t a = lo;
  lo = best;
  hi = box.x1 - 1;  // last covered pixel in [lo, hi]
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (ellipse_value(mid, ty, e) <= 1.0f) lo = mid; else hi = mid - 1;
  }
  spans.push_back({a, lo + 1});
}

// Even-odd rule along the row: a pixel counts an edge when its centre lies
// left of the edge's crossing, so each crossing flips the parity for every
// pixel from the first centre at or beyond it.
void polygon_row(std::span<const Vec2> pts, int32_t y, const PixelBox& box,
                 std::vector<int32_t>& cuts, std::vector<Span>& spans) {
  const float py = static_cast<float>(y) + 0.5f;
  cuts.clear();
  const size_t n = pts.size();
  for (size_t j = 0; j < n; ++j) {
    const Vec2 pj = pts[j];
    const Vec2 pk = pts[j == 0 ? n - 1 : j - 1];
    if ((pj.y > py) == (pk.y > py)) continue;
    const float cross = pj.x + (pk.x - pj.x) * (py - pj.y) / (pk.y - pj.y);
    if (std::isnan(cross)) continue;  // `px < NaN` never holds
    cuts.push_back(first_centre_at_or_after(cross, box.x0, box.x1));
  }
  if (cuts.empty()) return;
  std::sort(cuts.begin(), cuts.end());
  // Left of every cut all crossings count; each cut removes one.
  size_t counting = cuts.size();
  int32_t x = box.x0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const int32_t end = i < cuts.size() ? cuts[i] : box.x1;
    if ((counting & 1) && end > x) {
      if (!spans.empty() && spans.back().b == x) {
        spans.back().b = end;
      } else {
        spans.push_back({x, end});
      }
    }
    x = std::max(x, end);
    if (i < cuts.size()) --counting;
  }
}

struct RowBox {
  int32_t ya, yb;  // rows whose centre lies inside, yb exclusive
  int32_t xa, xb;
};

void merge_spans(std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.a < r.a; });
  size_t out = 0;
  for (const Span& s : spans) {
    if (out > 0 && s.a <= spans[out - 1].b) {
      spans[out - 1].b = std::max(spans[out - 1].b, s.b);
    } else {
      spans[out++] = s;
    }
  }
  spans.resize(out);
}

constexpr uint8_t kClear[4] = {255, 255, 255, 0};
constexpr uint8_t kFull[4] = {255, 255, 255, 255};

using Spares = std::vector<std::shared_ptr<Tile>>;

// Sets pixels [a, b) of row y to `value` wherever their alpha differs. A
// tile made takes the memory of a spare while there are any.
void write_run(Raster& mask, int32_t y, int32_t a, int32_t b, const uint8_t (&value)[4],
               Spares& spares) {
  const uint8_t target = value[3];
  while (a < b) {
    const TileKey key = tile_key_of(a, y);
    const int32_t seg_end = std::min(b, (key.tx + 1) * kTileSize);
    const Tile* tile = mask.find_tile(key);
    if (!tile) {
      if (target != 0) {
        uint8_t* p = mask.tile_for_write(key, spares).bytes.data() + tile_offset(a, y);
        std::memset(p, 0xFF, static_cast<size_t>(seg_end - a) * 4);
      }
    } else {
      // Read from the shared tile until the first change; from then on the
      // tile may be a fresh clone, so both reads and writes go through it.
      const uint8_t* r = tile->bytes.data() + tile_offset(a, y);
      uint8_t* w = nullptr;
      for (int32_t i = 0; i < seg_end - a; ++i) {
        if (r[i * 4 + 3] == target) continue;
        if (!w) {
          w = mask.tile_for_write(key).bytes.data() + tile_offset(a, y);
          r = w;
        }
        std::memcpy(w + i * 4, value, 4);
      }
    }
    a = seg_end;
  }
}

void apply_row(Raster& mask, int32_t y, const PixelBox& box, const std::vector<Span>& spans,
               SelectionMode mode, Spares& spares) {
  switch (mode) {
    case SelectionMode::Replace:
    case SelectionMode::Add:
      for (const Span& s : spans) write_run(mask, y, s.a, s.b, kFull, spares);
      return;
    case SelectionMode::Subtract:
      for (const Span& s : spans) write_run(mask, y, s.a, s.b, kClear, spares);
      return;
    case SelectionMode::Intersect: {
      int32_t x = box.x0;
      for (const Span& s : spans) {
        write_run(mask, y, x, s.a, kClear, spares);
        x = s.b;
      }
      write_run(mask, y, x, box.x1, kClear, spares);
      return;
    }
  }
}

// Intersect clears everything the new area's box does not reach.
void clear_outside(Raster& mask, const PixelBox& box, Spares& spares) {
  for (const TileKey key : mask.sorted_keys()) {
    const int32_t tx0 = key.tx * kTileSize, ty0 = key.ty * kTileSize;
    for (int32_t y = ty0; y < ty0 + kTileSize; ++y) {
      if (box.empty() || y < box.y0 || y >= box.y1) {
        write_run(mask, y, tx0, tx0 + kTileSize, kClear, spares);
        continue;
      }
      write_run(mask, y, tx0, std::clamp(box.x0, tx0, tx0 + kTileSize), kClear, spares);
      write_run(mask, y, std::clamp(box.x1, tx0, tx0 + kTileSize), tx0 + kTileSize, kClear, spares);
    }
  }
}

}  // namespace

SelectionMode selection_mode_from_keys(bool shift, bool alt) {
  return static_cast<SelectionMode>(2 * (alt ? 1 : 0) + (shift ? 1 : 0));
}

PixelBox pixel_box_of(Vec2 min, Vec2 max, uint32_t width, uint32_t height) {
  const int32_t w = static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX));
  const int32_t h = static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX));
  return {std::max(sat_cast<int32_t>(std::floor(min.x)), 0),
          std::max(sat_cast<int32_t>(std::floor(min.y)), 0),
          std::min(sat_cast<int32_t>(std::ceil(max.x)), w),
          std::min(sat_cast<int32_t>(std::ceil(max.y)), h)};
}

bool polygon_contains(std::span<const Vec2> pts, Vec2 p) {
  bool inside = false;
  const size_t n = pts.size();
  for (size_t j = 0; j < n; ++j) {
    const Vec2 pj = pts[j];
    const Vec2 pk = pts[j == 0 ? n - 1 : j - 1];
    if ((pj.y > p.y) != (pk.y > p.y) &&
        p.x < pj.x + (pk.x - pj.x) * (p.y - pj.y) / (pk.y - pj.y)) {
      inside = !inside;
    }
  }
  return inside;
}

void update_selection_mask(Raster& mask, uint32_t width, uint32_t height, Vec2 min, Vec2 max,
                           const MaskCoverage& coverage, SelectionMode mode) {
  if (static_cast<uint8_t>(mode) > 3) mode = SelectionMode::Replace;
  // The mask replaced lends its tiles' memory to the new one: repeated
  // clicks of a large area would otherwise fault in tens of megabytes of
  // fresh pages each time.
  Spares spares;
  if (mode == SelectionMode::Replace) {
    spares = mask.take_unshared_tiles();
    mask = Raster{};
  }
  const PixelBox box = pixel_box_of(min, max, width, height);
  if (mode == SelectionMode::Intersect) clear_outside(mask, box, spares);
  if (box.empty()) return;

  std::vector<Span> spans;
  std::vector<int32_t> cuts;
  std::vector<RowBox> rows;
  if (const auto* u = std::get_if<BoxUnionCoverage>(&coverage)) {
    for (const BoxUnionCoverage::Box& b : u->boxes) {
      const RowBox r{first_centre_at_or_after(b.min.y, box.y0, box.y1),
                     first_centre_after(b.max.y, box.y0, box.y1),
                     first_centre_at_or_after(b.min.x, box.x0, box.x1),
                     first_centre_after(b.max.x, box.x0, box.x1)};
      // A NaN side covers nothing: no centre compares inside it.
      if (std::isnan(b.min.x) || std::isnan(b.min.y) || std::isnan(b.max.x) || std::isnan(b.max.y))
        continue;
      if (r.ya < r.yb && r.xa < r.xb) rows.push_back(r);
    }
  }
  const auto* ellipse = std::get_if<EllipseCoverage>(&coverage);
  const bool ellipse_empty = ellipse && !(ellipse->radii.x > 0.0f && ellipse->radii.y > 0.0f);
  const auto* polygon = std::get_if<PolygonCoverage>(&coverage);
  const bool polygon_empty = polygon && polygon->points.size() < 3;

  for (int32_t y = box.y0; y < box.y1; ++y) {
    spans.clear();
    if (std::holds_alternative<RectCoverage>(coverage)) {
      spans.push_back({box.x0, box.x1});
    } else if (ellipse) {
      if (!ellipse_empty) ellipse_row(*ellipse, y, box, spans);
    } else if (polygon) {
      if (!polygon_empty) polygon_row(polygon->points, y, box, cuts, spans);
    } else {
      for (const RowBox& r : rows) {
        if (y >= r.ya && y < r.yb) spans.push_back({r.xa, r.xb});
      }
      merge_spans(spans);
    }
    apply_row(mask, y, box, spans, mode, spares);
  }
}

}  // namespace morv
