/*
 * Warps a picture backwards: the moved corners are framed by a pixel box, the projective map from
 * the unit square to the quad is solved and inverted, and each output pixel centre looks up one
 * source pixel. Walking the output instead of the source leaves no holes where the picture is
 * stretched.
 */
#include "editing/perspective.hpp"

#include <algorithm>
#include <cmath>

namespace morv {

Quad perspective_quad(uint32_t pw, uint32_t ph, const std::array<Vec2, 4>& o) {
  const float w = static_cast<float>(pw), h = static_cast<float>(ph);
  return {Vec2{o[0].x * w, o[0].y * h}, Vec2{w + o[1].x * w, o[1].y * h},
          Vec2{w + o[2].x * w, h + o[2].y * h}, Vec2{o[3].x * w, h + o[3].y * h}};
}

namespace {

// The saturation comes before the cast, because converting a float of 2³² or more to uint32_t is
// undefined; an infinite extent ends there too. An extent of 0.3 rounds to 0 and becomes 1, so a
// box is never empty.
uint32_t side(float extent) {
  const float rounded = std::round(extent);
  if (rounded >= 4294967295.0f) return UINT32_MAX;
  return std::max(static_cast<uint32_t>(std::max(rounded, 0.0f)), 1u);
}

}  // namespace

std::optional<QuadBounds> quad_bounds(const Quad& quad) {
  float minx = quad[0].x, miny = quad[0].y, maxx = quad[0].x, maxy = quad[0].y;
  for (const Vec2& p : quad) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
  }
  return QuadBounds{minx, miny, side(maxx - minx), side(maxy - miny)};
}

std::optional<WarpedImage> warp_image_to_quad(std::span<const uint8_t> pixels, uint32_t pw,
                                              uint32_t ph, const Quad& quad,
                                              ProgressSpan progress) {
  const std::optional<QuadBounds> bounds = quad_bounds(quad);
  if (!bounds || pw == 0 || ph == 0 || pixels.size() < size_t{pw} * ph * 4) return std::nullopt;
  double x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    // Corners relative to the box origin, so that output columns and rows can be fed to the
    // inverse map directly.
    x[k] = static_cast<double>(quad[k].x - bounds->minx);
    y[k] = static_cast<double>(quad[k].y - bounds->miny);
  }
  // The projective map sending the unit square's corners to the quad.
  const double sum_x = x[0] - x[1] + x[2] - x[3], sum_y = y[0] - y[1] + y[2] - y[3];
  double g = 0.0, h = 0.0;
  // Both sums vanish for a parallelogram, where g = h = 0 leaves a plain affine map. Otherwise den
  // may be 0 when corners lie on one line; the infinite or NaN result is caught by the isfinite
  // tests below.
  if (std::fabs(sum_x) >= 1e-9 || std::fabs(sum_y) >= 1e-9) {
    const double dx1 = x[1] - x[2], dx2 = x[3] - x[2], dy1 = y[1] - y[2], dy2 = y[3] - y[2];
    const double den = dx1 * dy2 - dx2 * dy1;
    g = (sum_x * dy2 - dx2 * sum_y) / den;
    h = (dx1 * sum_y - sum_x * dy1) / den;
  }
  // Chosen so that each corner comes out after the division: at u = 1, v = 0 the map gives (a + c)
  // / (g + 1) = x[1].
  const double a = x[1] - x[0] + g * x[1], b = x[3] - x[0] + h * x[3], c = x[0];
  const double d = y[1] - y[0] + g * y[1], e = y[3] - y[0] + h * y[3], f = y[0];
  const double det = a * (e - f * h) - b * (d - f * g) + c * (d * h - e * g);
  if (!std::isfinite(g) || !std::isfinite(h) || !std::isfinite(det) || std::fabs(det) < 1e-12) {
    return std::nullopt;
  }
  // The inverse: adjugate / det.
  const double inv[9] = {(e - f * h) / det,     (c * h - b) / det,     (b * f - c * e) / det,
                         (f * g - d) / det,     (a - c * g) / det,     (c * d - a * f) / det,
                         (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
  WarpedImage out{*bounds, std::vector<uint8_t>(size_t{bounds->width} * bounds->height * 4, 0)};
  for (uint32_t row = 0; row < bounds->height; ++row) {
    if (row % 64 == 0 && !progress.report(row, bounds->height)) break;
    const double py = row + 0.5;
    uint8_t* dst = out.rgba.data() + size_t{row} * bounds->width * 4;
    for (uint32_t col = 0; col < bounds->width; ++col, dst += 4) {
      const double px = col + 0.5;
      const double t = inv[6] * px + inv[7] * py + inv[8];
      const double u = (inv[0] * px + inv[1] * py + inv[2]) / t;
      const double v = (inv[3] * px + inv[4] * py + inv[5]) / t;
      // Written as a negated test so that a NaN from t = 0 is skipped too; skipped pixels keep the
      // zero fill.
      if (!(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) continue;
      // u = 1 is accepted above and would give index pw, hence the cap at pw − 1.
      const uint32_t sx = std::min(static_cast<uint32_t>(u * pw), pw - 1);
      const uint32_t sy = std::min(static_cast<uint32_t>(v * ph), ph - 1);
      std::copy_n(pixels.data() + (size_t{sy} * pw + sx) * 4, 4, dst);
    }
  }
  progress.report(bounds->height, bounds->height);
  return out;
}

}  // namespace morv
