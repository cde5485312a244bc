// Text items in the compositor: glyph quads sampled from the text engine's
// coverage atlas (nearest texel) and blended in each draw pass's colour.
#include <algorithm>
#include <cmath>

#include "base/num.hpp"
#include "render/text/text_engine.hpp"
#include "render/vector_paint.hpp"

namespace morv {

FontAtlasSnapshot FontAtlasSnapshot::take(const TextEngine& engine) {
  FontAtlasSnapshot s;
  s.width = engine.atlas_width();
  s.height = engine.atlas_height();
  s.coverage = engine.atlas_coverage();
  s.version = engine.atlas_version();
  // coverage_at bounds its index by width and height alone, so a buffer of any other size is
  // dropped whole instead of being read out of range.
  if (s.coverage.size() != size_t{s.width} * s.height) s = FontAtlasSnapshot{};
  return s;
}

float FontAtlasSnapshot::coverage_at(float u, float v) const {
  if (width == 0 || height == 0) return 0.0f;
  // A NaN would pass through std::clamp, and casting it to size_t is undefined, so nan_max comes
  // first. Positions off the atlas read its edge texels.
  const float uc = std::clamp(nan_max(u, 0.0f), 0.0f, static_cast<float>(width - 1));
  const float vc = std::clamp(nan_max(v, 0.0f), 0.0f, static_cast<float>(height - 1));
  const size_t iu = static_cast<size_t>(uc), iv = static_cast<size_t>(vc);
  return static_cast<float>(coverage[iv * width + iu]) / 255.0f;
}

namespace {

struct GlyphQuad {
  Vec2 q;        // top-left in document pixels
  float w, h;    // quad size
  float u0, v0;  // texel rectangle
  float du, dv;  // u1 − u0, v1 − v0
};

void put(PremulImage& image, PixelRect clip, int64_t x, int64_t y, float coverage, Rgba color) {
  if (x < clip.x0 || x >= clip.x1 || y < clip.y0 || y >= clip.y1) return;
  // One coverage step is 1 / 255 ≈ 0.0039, so this drops zero coverage and keeps the faintest
  // texel of an opaque colour.
  if (coverage <= 0.003f) return;
  blend_straight_pixel(image.pixels[size_t(y) * image.width + size_t(x)], color,
                       coverage * static_cast<float>(color[3]) / 255.0f);
}

void draw_unrotated(PremulImage& image, const FontAtlasSnapshot& atlas, const GlyphQuad& g,
                    Rgba color, PixelRect clip) {
  // Only the steps that can land inside the clip (one more on each side for
  // the truncation); put() checks each pixel exactly.
  const auto steps = [](float q, float size, int32_t lo, int32_t hi) {
    // For q 2.5, size 20 and a clip from 10 to 14, first is 7 − 1 = 6 and last is 12 + 1 = 13, so
    // steps 6 to 12 run instead of all 20.
    const int64_t n = ceil_to<int64_t>(size);
    const int64_t first = std::max<int64_t>(0, floor_to<int64_t>(static_cast<float>(lo) - q) - 1);
    const int64_t last = std::min<int64_t>(n, ceil_to<int64_t>(static_cast<float>(hi) - q) + 1);
    return std::pair{first, last};
  };
  const auto [j0, j1] = steps(g.q.y, g.h, clip.y0, clip.y1);
  const auto [k0, k1] = steps(g.q.x, g.w, clip.x0, clip.x1);
  for (int64_t j = j0; j < j1; ++j) {
    const float fj = static_cast<float>(j);
    // Truncated toward zero, as the glyph's own position is.
    const int64_t y = sat_cast<int64_t>(g.q.y + fj);
    if (y < clip.y0 || y >= clip.y1) continue;
    // Sampled at the middle of the step: with h 4, v0 16 and dv 8, step 0 reads v = 17. The caller
    // has ruled out a zero h.
    const float v = (fj + 0.5f) / g.h * g.dv + g.v0;
    for (int64_t k = k0; k < k1; ++k) {
      const float fk = static_cast<float>(k);
      const float u = (fk + 0.5f) / g.w * g.du + g.u0;
      put(image, clip, sat_cast<int64_t>(g.q.x + fk), y, atlas.coverage_at(u, v), color);
    }
  }
}

// Works from pixels back to the glyph: each pixel centre in the box around the turned quad is
// turned back into the upright one, so a glyph blends a pixel at most once and leaves no gaps.
void draw_rotated(PremulImage& image, const FontAtlasSnapshot& atlas, const GlyphQuad& g,
                  Rgba color, Vec2 pivot, float c, float s, PixelRect clip) {
  const auto turn = [&](float x, float y) {
    return Vec2{pivot.x + (x - pivot.x) * c - (y - pivot.y) * s,
                pivot.y + (x - pivot.x) * s + (y - pivot.y) * c};
  };
  const Vec2 corners[4] = {turn(g.q.x, g.q.y), turn(g.q.x + g.w, g.q.y),
                           turn(g.q.x + g.w, g.q.y + g.h), turn(g.q.x, g.q.y + g.h)};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& p : corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Only the pixels inside the clip are visited; the others are skipped anyway.
  const int64_t ya = std::max<int64_t>(floor_to<int64_t>(y0), clip.y0);
  // yb is inclusive while clip.y1 is exclusive, hence the − 1. A quad below the clip gives ya >
  // yb, and the loop does not run.
  const int64_t yb = std::min<int64_t>(ceil_to<int64_t>(y1), int64_t{clip.y1} - 1);
  const int64_t xa = std::max<int64_t>(floor_to<int64_t>(x0), clip.x0);
  const int64_t xb = std::min<int64_t>(ceil_to<int64_t>(x1), int64_t{clip.x1} - 1);
  for (int64_t y = ya; y <= yb; ++y) {
    const float cy = static_cast<float>(y) + 0.5f - pivot.y;
    for (int64_t x = xa; x <= xb; ++x) {
      const float cx = static_cast<float>(x) + 0.5f - pivot.x;
      // The pixel centre turned back by −angle.
      const float sx = pivot.x + cx * c + cy * s;
      const float sy = pivot.y - cx * s + cy * c;
      // Half-open on both axes: a centre on the right or bottom edge is left out. The negated form
      // also skips NaN positions.
      if (!(g.q.x <= sx && sx < g.q.x + g.w && g.q.y <= sy && sy < g.q.y + g.h)) continue;
      const float u = (sx - g.q.x) / g.w * g.du + g.u0;
      const float v = (sy - g.q.y) / g.h * g.dv + g.v0;
      put(image, clip, x, y, atlas.coverage_at(u, v), color);
    }
  }
}

}  // namespace

// The origin is the layout's top-left before any turn, and the pivot is the point it turns about:
// the same point for a straight text, the layout's centre for a glyph on an arc.
void draw_text_passes(PremulImage& image, const FontAtlasSnapshot& atlas,
                      std::span<const LayoutRow> rows, Vec2 origin, Vec2 pivot, float angle,
                      std::span<const DrawPass> passes, PixelRect clip) {
  if (image.pixels.size() != size_t{image.width} * image.height) return;
  // put() checks a pixel against the clip alone before indexing, so the clip must lie within the
  // image.
  clip = intersect(clip, image.bounds());
  if (clip.empty()) return;
  const bool rotated = std::fabs(angle) > 1e-5f;
  const float c = std::cos(angle), s = std::sin(angle);
  // Passes are the outer loop so that a later pass lies over the whole of an earlier one, even
  // where neighbouring glyphs overlap.
  for (const DrawPass& pass : passes) {
    for (const LayoutRow& row : rows) {
      for (const LayoutGlyph& glyph : row.glyphs) {
        if (glyph.u0 == glyph.u1 && glyph.v0 == glyph.v1) continue;
        if (!(glyph.size.x > 0.0f && glyph.size.y > 0.0f)) continue;
        // The pass offset moves the quad but not the pivot, so in a rotated text the offset turns
        // with it.
        const GlyphQuad g{origin + pass.offset + glyph.pos + glyph.offset,
                          glyph.size.x,
                          glyph.size.y,
                          static_cast<float>(glyph.u0),
                          static_cast<float>(glyph.v0),
                          static_cast<float>(glyph.u1) - static_cast<float>(glyph.u0),
                          static_cast<float>(glyph.v1) - static_cast<float>(glyph.v0)};
        if (rotated) {
          draw_rotated(image, atlas, g, pass.color, pivot, c, s, clip);
        } else {
          draw_unrotated(image, atlas, g, pass.color, clip);
        }
      }
    }
  }
}

}  // namespace morv
