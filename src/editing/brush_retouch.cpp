// The local retouch effects (dodge, burn, sponges, local blur and sharpen),
// dabbed along a segment. Each dab reads a local copy of its box plus one
// pixel taken before the dab, and writes to the raster.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/num.hpp"
#include "editing/brush.hpp"
#include "editing/color_math.hpp"
#include "editing/dab_geometry.hpp"
#include "editing/tile_cursor.hpp"

namespace morv {
namespace {

// The pixels of the dab box enlarged by one on every side, as they were
// before the dab. Positions beyond the 32-bit plane read as transparent.
class DabSnapshot {
 public:
  DabSnapshot(const Raster& raster, const RoundDab& dab)
      : x0_(dab.x0 - 1), y0_(dab.y0 - 1), w_(dab.x1 - dab.x0 + 3), h_(dab.y1 - dab.y0 + 3) {
    pixels_.resize(static_cast<size_t>(w_ * h_));
    TileReader reader(raster);
    for (int64_t j = 0; j < h_; ++j) {
      const int64_t y = y0_ + j;
      for (int64_t i = 0; i < w_; ++i) {
        const int64_t x = x0_ + i;
        pixels_[static_cast<size_t>(j * w_ + i)] =
            in_plane(x) && in_plane(y)
                ? reader.get(static_cast<int32_t>(x), static_cast<int32_t>(y))
                : 0u;
      }
    }
  }

  // Pixel (x, y) of the box, packed.
  uint32_t at(int64_t x, int64_t y) const {
    return pixels_[static_cast<size_t>((y - y0_) * w_ + (x - x0_))];
  }

 private:
  static bool in_plane(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
  }

  int64_t x0_, y0_, w_, h_;
  std::vector<uint32_t> pixels_;
};

uint8_t channel(uint32_t packed, int c) { return static_cast<uint8_t>(packed >> (8 * c)); }

// The new R, G, B of pixel (x, y) under weight w (0 < w ≤ 1).
void retouch_pixel(LocalEffect effect, const DabSnapshot& snap, int64_t x, int64_t y, float w,
                   uint8_t* out) {
  const uint32_t p = snap.at(x, y);
  switch (effect) {
    case LocalEffect::Dodge:
      for (int c = 0; c < 3; ++c) {
        const float v = channel(p, c);
        out[c] = round_byte(v + (255.0f - v) * w);
      }
      return;
    case LocalEffect::Burn:
      for (int c = 0; c < 3; ++c)
        out[c] = round_byte(static_cast<float>(channel(p, c)) * (1.0f - w));
      return;
    case LocalEffect::SpongeSaturate:
    case LocalEffect::SpongeDesaturate: {
      const Hsl hsl = pixel_hsl(channel(p, 0), channel(p, 1), channel(p, 2));
      float s;
      if (effect == LocalEffect::SpongeSaturate) {
        if (hsl.s < 0.01f) {
          for (int c = 0; c < 3; ++c) out[c] = channel(p, c);
          return;
        }
        s = std::min(hsl.s + w, 1.0f);
      } else {
        s = std::max(hsl.s - w, 0.0f);
      }
      const uint32_t rgb = hsl_to_rgb(hsl.h, s, hsl.l);
      for (int c = 0; c < 3; ++c) out[c] = channel(rgb, c);
      return;
    }
    case LocalEffect::LocalBlur: {
      // Only non-transparent neighbours count, the centre among them.
      int sum[3] = {0, 0, 0};
      int count = 0;
      for (int64_t j = -1; j <= 1; ++j) {
        for (int64_t i = -1; i <= 1; ++i) {
          const uint32_t q = snap.at(x + i, y + j);
          if ((q >> 24) == 0) continue;
          ++count;
          for (int c = 0; c < 3; ++c) sum[c] += channel(q, c);
        }
      }
      for (int c = 0; c < 3; ++c) {
        const float v = channel(p, c);
        const float mean = static_cast<float>(sum[c]) / static_cast<float>(count);
        out[c] = round_byte(v + (mean - v) * w);
      }
      return;
    }
    case LocalEffect::LocalSharpen: {
      // The eight neighbours, transparent ones included.
      int sum[3] = {0, 0, 0};
      for (int64_t j = -1; j <= 1; ++j) {
        for (int64_t i = -1; i <= 1; ++i) {
          if (i == 0 && j == 0) continue;
          const uint32_t q = snap.at(x + i, y + j);
          for (int c = 0; c < 3; ++c) sum[c] += channel(q, c);
        }
      }
      for (int c = 0; c < 3; ++c) {
        const float v = channel(p, c);
        const float mean = static_cast<float>(sum[c]) / 8.0f;
        out[c] = round_byte(v + (v - mean) * w);
      }
      return;
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = channel(p, c);
}

void retouch_dab(Raster& raster, const RoundDab& dab, float strength, LocalEffect effect) {
  const DabSnapshot snap(raster, dab);
  TileEditor editor(raster);
  for (int64_t py = dab.y0; py <= dab.y1; ++py) {
    for (int64_t px = dab.x0; px <= dab.x1; ++px) {
      const uint32_t before = snap.at(px, py);
      if ((before >> 24) == 0) continue;
      const float d = dab.distance(px, py);
      if (d > dab.r) continue;
      const float w = std::clamp(strength * dab.falloff(d), 0.0f, 1.0f);
      if (!(w > 0.0f)) continue;
      uint8_t* out = editor.write(static_cast<int32_t>(px), static_cast<int32_t>(py));
      retouch_pixel(effect, snap, px, py, w, out);
      out[3] = channel(before, 3);
    }
  }
}

// Calls fn at each dab centre of the segment, without holding them all.
template <class Fn>
void for_each_dab_centre(Vec2 start, Vec2 end, float radius, Fn fn) {
  const Vec2 delta = end - start;
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(length)) return;
  // A press without movement is one dab: the steps would place two at the
  // same point and double its effect.
  if (length == 0.0f) {
    fn(start);
    return;
  }
  const float spacing = nan_max(0.3f * radius, 1.0f);
  const int64_t steps = std::max<int64_t>(ceil_to<int64_t>(length / spacing), 1);
  for (int64_t i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    fn(start + delta * t);
  }
}

}  // namespace

std::vector<Vec2> retouch_dab_centres(Vec2 start, Vec2 end, float radius) {
  std::vector<Vec2> centres;
  for_each_dab_centre(start, end, radius, [&](Vec2 c) { centres.push_back(c); });
  return centres;
}

void retouch_segment(Raster& raster, Vec2 start, Vec2 end, float radius, float hardness,
                     float strength, LocalEffect effect) {
  if (!(radius > 0.0f)) return;
  for_each_dab_centre(start, end, radius, [&](Vec2 c) {
    if (const auto dab = RoundDab::make(c, radius, hardness)) {
      retouch_dab(raster, *dab, strength, effect);
    }
  });
}

}  // namespace morv
