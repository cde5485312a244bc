// Canvas key, selection overlay bytes, selection outline and its dashes.
#include "app/canvas/canvas_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "base/num.hpp"
#include "render/layer_fingerprint.hpp"

namespace morv {

uint64_t canvas_key(const App& app) {
  uint64_t key = app.document_generation * kFnvPrime + app.history.revision;
  for (const Layer& layer : app.document.layers) {
    key = key * kFnvPrime + layer.id;
    const uint64_t values[] = {
        layer.visible ? 1u : 0u,
        // Thousandths, so that a slider's float noise does not recompose.
        sat_cast<uint64_t>(layer.opacity * 1000.0f),
        static_cast<uint64_t>(layer.blend),
        layer.clip ? 1u : 0u,
        adjustment_fingerprint(layer.adjustment),
        fill_fingerprint(layer.fill),
        styles_fingerprint(layer.styles),
    };
    for (uint64_t v : values) key = key * 31 + v;
  }
  const uint64_t edited = app.gesture.text_edit.text_id.value_or(0);
  key = key * 31 + app.document.size.width;
  key = key * 31 + app.document.size.height;
  return key * 31 + edited;
}

namespace {

// ((255 − c) × 493455) >> 20 equals ⌊(255 − c) × 120 / 255⌋ for every byte.
constexpr std::array<uint8_t, 256> overlay_alpha_table() {
  std::array<uint8_t, 256> table{};
  for (uint32_t c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(((255 - c) * 493455u) >> 20);
  return table;
}
constexpr std::array<uint8_t, 256> kOverlayAlpha = overlay_alpha_table();

}  // namespace

std::vector<uint8_t> selection_overlay_pixels(std::span<const uint8_t> coverage) {
  std::vector<uint8_t> out(coverage.size() * 4);  // black: colour bytes stay 0
  for (size_t i = 0; i < coverage.size(); ++i) out[i * 4 + 3] = kOverlayAlpha[coverage[i]];
  return out;
}

namespace {

// Edge directions between pixel corners.
enum Dir : uint8_t { kRight, kDown, kLeft, kUp };

// The boundary runs clockwise on the screen around inside pixels: each
// inside pixel contributes its sides that border the outside, found pixel by
// pixel in rows (top, right, bottom, left of each). A corner starts at most
// two of those edges (two when only a diagonal pair of its four pixels is
// inside), so one byte holds them: bits 0–1 the count, then two bits per
// direction in the order found.
//
// The edges a corner starts depend only on its four pixels, so they come from
// a table indexed by TL | TR << 1 | BL << 2 | BR << 3 (1 = inside). In
// row order the pixels are met as TL, TR, BL, BR, which start the corner's
// left, up, down and right edges respectively:
//   left:  TL's bottom side, when BL is outside;
//   up:    TR's left side, when TL is outside;
//   down:  BL's right side, when BR is outside;
//   right: BR's top side, when TR is outside.
constexpr uint8_t corner_edges(unsigned code) {
  const bool tl = code & 1, tr = code & 2, bl = code & 4, br = code & 8;
  uint8_t e = 0;
  const auto push = [&e](Dir d) {
    const unsigned n = e & 3u;
    e = static_cast<uint8_t>((e & ~3u) | (unsigned{d} << (2 + 2 * n)) | (n + 1));
  };
  if (tl && !bl) push(kLeft);
  if (tr && !tl) push(kUp);
  if (bl && !br) push(kDown);
  if (br && !tr) push(kRight);
  return e;
}

constexpr std::array<uint8_t, 16> corner_table() {
  std::array<uint8_t, 16> t{};
  for (unsigned code = 0; code < 16; ++code) t[code] = corner_edges(code);
  return t;
}
constexpr std::array<uint8_t, 16> kCornerEdges = corner_table();

bool has_edges(uint8_t e) { return (e & 3u) != 0; }

// Takes the edge found last.
Dir pop_edge(uint8_t& e) {
  const unsigned n = (e & 3u) - 1;
  const auto d = static_cast<Dir>((e >> (2 + 2 * n)) & 3u);
  e = static_cast<uint8_t>((e & ~(3u << (2 + 2 * n)) & ~3u) | n);
  return d;
}

// The edge bytes of all (w + 1) × (h + 1) corners, row by row.
std::vector<uint8_t> collect_edges(std::span<const uint8_t> b, uint32_t w, uint32_t h) {
  const size_t stride = size_t{w} + 1;
  std::vector<uint8_t> edges(stride * (size_t{h} + 1));
  // Inside flags of the rows above and below a row of corners, padded with
  // an outside pixel at each end: entry x + 1 is pixel x.
  std::vector<uint8_t> above(w + 2, 0);
  std::vector<uint8_t> below(w + 2, 0);
  for (uint32_t y = 0; y <= h; ++y) {
    if (y < h) {
      const uint8_t* row = b.data() + size_t{y} * w;
      for (uint32_t x = 0; x < w; ++x) below[x + 1] = row[x] >= 128;
    } else {
      std::fill(below.begin(), below.end(), 0);
    }
    uint8_t* out = edges.data() + size_t{y} * stride;
    for (size_t x = 0; x <= w; ++x) {
      const unsigned code = above[x] | above[x + 1] << 1 | below[x] << 2 | below[x + 1] << 3;
      out[x] = kCornerEdges[code];
    }
    std::swap(above, below);
  }
  return edges;
}

}  // namespace

std::vector<std::vector<Vec2>> build_selection_outline(std::span<const uint8_t> coverage,
                                                       uint32_t width, uint32_t height) {
  std::vector<std::vector<Vec2>> loops;
  if (width == 0 || height == 0 || coverage.size() / width < height) return loops;
  const size_t stride = size_t{width} + 1;
  std::vector<uint8_t> edges = collect_edges(coverage, width, height);

  const int64_t step[4] = {1, static_cast<int64_t>(stride), -1, -static_cast<int64_t>(stride)};
  const int32_t dx[4] = {1, 0, -1, 0};
  const int32_t dy[4] = {0, 1, 0, -1};
  // Traced into one reused buffer, so that each loop costs one allocation of
  // its final size (a noisy mask has millions of tiny loops).
  std::vector<Vec2> loop;
  // Edges are only ever removed, so the next start corner never lies before
  // the previous one: one pass over the grid finds them all.
  for (size_t start = 0; start < edges.size(); ++start) {
    while (has_edges(edges[start])) {
      loop.clear();
      int64_t x = static_cast<int64_t>(start % stride);
      int64_t y = static_cast<int64_t>(start / stride);
      loop.push_back({static_cast<float>(x), static_cast<float>(y)});
      size_t c = start;
      while (has_edges(edges[c])) {
        const Dir d = pop_edge(edges[c]);
        c = static_cast<size_t>(static_cast<int64_t>(c) + step[d]);
        if (c == start) break;
        x += dx[d];
        y += dy[d];
        loop.push_back({static_cast<float>(x), static_cast<float>(y)});
      }
      if (loop.size() >= 4) loops.emplace_back(loop.begin(), loop.end());
    }
  }
  return loops;
}

float outline_dash_phase(double input_clock_seconds) {
  const float phase = std::fmod(static_cast<float>(input_clock_seconds) * 20.0f, 12.0f);
  return std::isfinite(phase) ? phase : 0.0f;
}

namespace {

constexpr double kDashOn = 6.0;
constexpr double kDashPeriod = 12.0;

}  // namespace

std::vector<std::array<Vec2, 2>> outline_dashes(std::span<const Vec2> screen_loop, float phase) {
  std::vector<std::array<Vec2, 2>> dashes;
  const size_t n = screen_loop.size();
  if (n < 2) return dashes;
  // Position within the 12-point period at the loop's first point: a dash
  // starts where the position is 0, at distance phase (+ 12k). The pattern
  // is periodic on both sides of the phase, so a phase above 6 leaves the
  // first point inside the previous dash and the marching stays smooth.
  double u = std::isfinite(phase) ? std::fmod(-static_cast<double>(phase), kDashPeriod) : 0.0;
  if (u < 0.0) u += kDashPeriod;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = screen_loop[i];
    const Vec2 b = screen_loop[(i + 1) % n];
    const double sx = static_cast<double>(b.x) - a.x;
    const double sy = static_cast<double>(b.y) - a.y;
    const double len = std::sqrt(sx * sx + sy * sy);
    // Repeated corners carry nothing; a broken view must not hang the frame.
    if (!(len > 0.0) || !std::isfinite(len)) continue;
    const double ux = sx / len;
    const double uy = sy / len;
    const auto at = [&](double s) -> Vec2 {
      if (s >= len) return b;
      return {static_cast<float>(a.x + ux * s), static_cast<float>(a.y + uy * s)};
    };
    double s = 0.0;
    while (s < len) {
      const bool on = u < kDashOn;
      const double to_boundary = (on ? kDashOn : kDashPeriod) - u;
      const double e = std::min(s + to_boundary, len);
      if (on && e > s) dashes.push_back({at(s), at(e)});
      // Land exactly on the boundary so that rounding never leaves a sliver.
      if (s + to_boundary <= len) {
        u = on ? kDashOn : 0.0;
      } else {
        u += len - s;
      }
      s = e;
    }
  }
  return dashes;
}

}  // namespace morv
