// The dab and merge loops against slow references written per pixel through
// get_pixel / set_pixel / blend_pixel, on random dabs that cross tile edges
// and negative coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "model/raster.hpp"
#include "base/num.hpp"
#include "editing/brush.hpp"
#include "editing/color_math.hpp"

namespace morv {
namespace {
namespace ref {

// Channels count from the low byte up, with alpha as channel 3: ch(0xff2a50c8, 0) is 200 and
// ch(0xff2a50c8, 3) is 255.
uint8_t ch(uint32_t p, int c) { return static_cast<uint8_t>(p >> (8 * c)); }

// Disc geometry shared by the round, clone, heal and retouch references. The box x0..x1, y0..y1 is
// inclusive and slightly wider than the disc, so callers must still reject pixels whose dist
// exceeds r. For centre 10 and radius 3 the box runs from 7 to 13, and pixel 13, centred at 13.5,
// is then rejected.
struct Dab {
  float x, y, r, inner;
  int32_t x0, x1, y0, y1;
  // Clamping the hardness here makes 1.3 a fully flat disc and −0.2 the same as 0. The radius must
  // be positive, which the callers check first.
  Dab(Vec2 c, float radius, float hardness)
      : x(c.x),
        y(c.y),
        r(radius),
        inner(std::clamp(hardness, 0.0f, 1.0f) * radius),
        x0(floor_to<int32_t>(c.x - radius)),
        x1(ceil_to<int32_t>(c.x + radius)),
        y0(floor_to<int32_t>(c.y - radius)),
        y1(ceil_to<int32_t>(c.y + radius)) {}
  float dist(int32_t px, int32_t py) const {
    const float dx = static_cast<float>(px) + 0.5f - x, dy = static_cast<float>(py) + 0.5f - y;
    return std::sqrt(dx * dx + dy * dy);
  }
  float falloff(float d) const {
    // At hardness 1 inner equals r, and the second test keeps the division below from having a
    // zero divisor. With r 10 and inner 8, a pixel at distance 9 gets 1 − 1/2 = 0.5.
    if (d <= inner || r <= inner) return 1.0f;
    return 1.0f - (d - inner) / (r - inner);
  }
};

// Colour bytes move towards the brush colour without weighing the alpha already there, unlike
// over() further down. Results are compared exactly with the fast loop, so regrouping the float
// terms here can turn a match into a difference of one step in a byte.
void round_dab(Raster& r, Vec2 c, float radius, float hardness, uint32_t color, bool erase,
               const Raster* clip) {
  if (radius <= 0) return;
  const Dab dab(c, radius, hardness);
  const float t = ch(color, 3) / 255.0f;
  for (int32_t py = dab.y0; py <= dab.y1; ++py) {
    for (int32_t px = dab.x0; px <= dab.x1; ++px) {
      const float d = dab.dist(px, py);
      if (d > dab.r) continue;
      float v = dab.falloff(d);
      if (clip) v *= ch(clip->get_pixel(px, py), 3) / 255.0f;
      // Zero weight has to skip the write itself, because set_pixel may create a tile. A colour of
      // alpha 0 is not skipped: v stays above 0 and the pixel is written back with the bytes it
      // had.
      if (v <= 0) continue;
      const uint32_t p = r.get_pixel(px, py);
      if (erase) {
        if (ch(p, 3) == 0) continue;
        // The colour's alpha is the strength of the eraser: v 0.5 with t 1 takes alpha 200 down to
        // 100. The colour bytes survive even when alpha reaches 0.
        const uint8_t a = round_byte((1.0f - v * t) * ch(p, 3));
        r.set_pixel(px, py, (p & 0x00ffffffu) | (uint32_t{a} << 24));
        continue;
      }
      const float A = std::min(v, 1.0f) * t;
      uint8_t o[4];
      for (int k = 0; k < 3; ++k) o[k] = round_byte(ch(p, k) * (1.0f - A) + A * ch(color, k));
      o[3] = round_byte((ch(p, 3) / 255.0f * (1.0f - A) + A) * 255.0f);
      r.set_pixel(px, py, pack_rgba(o[0], o[1], o[2], o[3]));
    }
  }
}

void stamp_dab(Raster& r, Vec2 c, float s, uint32_t color, const BrushStamp& st, bool erase,
               const Raster* clip) {
  if (st.width == 0 || st.height == 0 || s <= 0) return;
  const float h = s / 2;
  for (int32_t py = floor_to<int32_t>(c.y - h); py <= ceil_to<int32_t>(c.y + h); ++py) {
    for (int32_t px = floor_to<int32_t>(c.x - h); px <= ceil_to<int32_t>(c.x + h); ++px) {
      const float u = (px + 0.5f - (c.x - h)) / s, w = (py + 0.5f - (c.y - h)) / s;
      // The negated form rejects NaN as well as values out of range. For centre 10 and size 4 the
      // square starts at 8, so pixel 8 has u 0.125 and stays, while pixel 12 has u 1.125 and is
      // dropped.
      if (!(u >= 0 && u < 1 && w >= 0 && w < 1)) continue;
      // Picks one stamp cell without interpolating: at width 2, u 0.375 falls in column 0 and u
      // 0.625 in column 1. Both caps keep the index below the width.
      const uint32_t col =
          std::min<uint32_t>(std::floor(std::min(u, 0.999f) * st.width), st.width - 1);
      const uint32_t row =
          std::min<uint32_t>(std::floor(std::min(w, 0.999f) * st.height), st.height - 1);
      // Coverage is stored row by row and indexed without a size check, so callers must supply
      // width × height bytes.
      float C = st.coverage[row * st.width + col] / 255.0f;
      if (clip) C *= ch(clip->get_pixel(px, py), 3) / 255.0f;
      if (C <= 0) continue;
      if (erase) {
        const uint32_t p = r.get_pixel(px, py);
        if (ch(p, 3) == 0) continue;
        const uint8_t a = round_byte((1.0f - ch(color, 3) / 255.0f * C) * ch(p, 3));
        r.set_pixel(px, py, (p & 0x00ffffffu) | (uint32_t{a} << 24));
      } else {
        r.blend_pixel(px, py, color, C);
      }
    }
  }
}

// A dab pixel with its falloff and the source colour as it was before the dab wrote anything.
struct Sample {
  int32_t x, y;
  float f;
  uint32_t s;
};

// Runs in two passes because source and target may overlap. The first reads each source pixel into
// the list, the second blends. With an offset of −1 a single pass would read a left neighbour it
// had just overwritten.
void clone(Raster& r, Vec2 c, float radius, float hardness, Vec2 off, float opacity) {
  if (radius <= 0) return;
  const Dab dab(c, radius, hardness);
  std::vector<Sample> list;
  for (int32_t py = dab.y0; py <= dab.y1; ++py) {
    for (int32_t px = dab.x0; px <= dab.x1; ++px) {
      const float d = dab.dist(px, py);
      if (d > dab.r) continue;
      // The offset is added before rounding, so a fractional offset selects one whole source
      // pixel.
      list.push_back({px, py, dab.falloff(d),
                      r.get_pixel(round_to<int32_t>(px + off.x), round_to<int32_t>(py + off.y))});
    }
  }
  for (const Sample& s : list) {
    // Opacity scales the source's alpha while falloff goes to blend_pixel as coverage. Alpha 200
    // at opacity 0.8 is blended as 160.
    const uint8_t a = round_byte(ch(s.s, 3) * std::clamp(opacity, 0.0f, 1.0f));
    r.blend_pixel(s.x, s.y, (s.s & 0x00ffffffu) | (uint32_t{a} << 24), s.f);
  }
}

// Clones the source after shifting its colours by the difference between the weighted mean of the
// target and that of the source. Both means cover the whole dab, so the shift is known only after
// the first pass, which also keeps the reads ahead of the writes.
void heal(Raster& r, Vec2 c, float radius, float hardness, Vec2 off, float opacity) {
  if (radius <= 0) return;
  const Dab dab(c, radius, hardness);
  std::vector<Sample> list;
  float sw = 0, sd[3] = {0, 0, 0}, ss[3] = {0, 0, 0};
  for (int32_t py = dab.y0; py <= dab.y1; ++py) {
    for (int32_t px = dab.x0; px <= dab.x1; ++px) {
      const float d = dab.dist(px, py);
      if (d > dab.r) continue;
      const uint32_t S = r.get_pixel(round_to<int32_t>(px + off.x), round_to<int32_t>(py + off.y));
      const uint32_t D = r.get_pixel(px, py);
      const float f = dab.falloff(d);
      // Transparent pixels on either side get weight 0 and have no say in the means. They still
      // enter the list and are blended. The float sums depend on the order of visits, here row by
      // row.
      const float wt = f * (ch(S, 3) / 255.0f) * (ch(D, 3) / 255.0f);
      sw += wt;
      for (int k = 0; k < 3; ++k) {
        sd[k] += wt * ch(D, k);
        ss[k] += wt * ch(S, k);
      }
      list.push_back({px, py, f, S});
    }
  }
  for (const Sample& s : list) {
    uint8_t o[4];
    // A zero total weight, as over an empty target, means no shift, and the result equals a clone.
    // Otherwise a source mean of 100 and a target mean of 150 add 50 to the channel. The sum can
    // leave 0..255 before round_byte.
    for (int k = 0; k < 3; ++k) o[k] = round_byte(ch(s.s, k) + (sw > 0 ? (sd[k] - ss[k]) / sw : 0));
    o[3] = round_byte(ch(s.s, 3) * std::clamp(opacity, 0.0f, 1.0f));
    r.blend_pixel(s.x, s.y, pack_rgba(o[0], o[1], o[2], o[3]), s.f);
  }
}

// Lays dabs from p0 to p1, both ends included. Each dab reads from its own snapshot, so pixels
// within one dab don't affect each other, while a later dab does see what earlier ones wrote.
void retouch(Raster& r, Vec2 p0, Vec2 p1, float radius, float hardness, float k,
             LocalEffect effect) {
  const float spacing = std::max(0.3f * radius, 1.0f);
  const float len = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y));
  // Equal end points give one dab at p0, and the division for t below is skipped. Radius 5 gives
  // spacing 1.5, so a length of 10 takes 7 steps and 8 dabs.
  const int steps = len == 0 ? 0 : std::max(static_cast<int>(std::ceil(len / spacing)), 1);
  for (int i = 0; i <= steps; ++i) {
    const float t = steps == 0 ? 0.0f : static_cast<float>(i) / steps;
    const Vec2 c{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)};
    if (radius <= 0) continue;
    const Dab dab(c, radius, hardness);
    PixelMap snap;
    // The snapshot reaches one pixel past the box on each side, because blur and sharpen read the
    // 3 × 3 neighbourhood of pixels on the box's edge.
    for (int32_t y = dab.y0 - 1; y <= dab.y1 + 1; ++y) {
      for (int32_t x = dab.x0 - 1; x <= dab.x1 + 1; ++x) remember_pixel(snap, r, x, y);
    }
    auto at = [&](int32_t x, int32_t y) { return snap.at(pixel_map_key(x, y)); };
    for (int32_t py = dab.y0; py <= dab.y1; ++py) {
      for (int32_t px = dab.x0; px <= dab.x1; ++px) {
        const uint32_t p = at(px, py);
        const float d = dab.dist(px, py);
        if (ch(p, 3) == 0 || d > dab.r) continue;
        const float w = std::clamp(k * dab.falloff(d), 0.0f, 1.0f);
        if (w <= 0) continue;
        uint8_t o[3];
        for (int c = 0; c < 3; ++c) o[c] = ch(p, c);
        switch (effect) {
          case LocalEffect::Dodge:
            for (int c = 0; c < 3; ++c) o[c] = round_byte(ch(p, c) + (255.0f - ch(p, c)) * w);
            break;
          case LocalEffect::Burn:
            for (int c = 0; c < 3; ++c) o[c] = round_byte(ch(p, c) * (1.0f - w));
            break;
          case LocalEffect::SpongeSaturate:
          case LocalEffect::SpongeDesaturate: {
            const Hsl hsl = pixel_hsl(ch(p, 0), ch(p, 1), ch(p, 2));
            // A grey has no meaningful hue, so adding saturation would tint it with an arbitrary
            // one. The break leaves o holding the original bytes.
            if (effect == LocalEffect::SpongeSaturate && hsl.s < 0.01f) break;
            const float s = effect == LocalEffect::SpongeSaturate ? std::min(hsl.s + w, 1.0f)
                                                                  : std::max(hsl.s - w, 0.0f);
            const uint32_t rgb = hsl_to_rgb(hsl.h, s, hsl.l);
            for (int c = 0; c < 3; ++c) o[c] = ch(rgb, c);
            break;
          }
          case LocalEffect::LocalBlur:
          case LocalEffect::LocalSharpen: {
            const bool blur = effect == LocalEffect::LocalBlur;
            // This c and the i below hide the dab centre and the step index, neither of which is
            // needed here.
            for (int c = 0; c < 3; ++c) {
              int sum = 0, n = 0;
              for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i) {
                  const uint32_t q = at(px + i, py + j);
                  // Blur averages the pixels that aren't transparent, the centre included, so n is
                  // at least 1 after the alpha check above. Sharpen leaves out the centre and
                  // counts all eight neighbours, transparent or not.
                  if (blur ? ch(q, 3) == 0 : (i == 0 && j == 0)) continue;
                  sum += ch(q, c);
                  ++n;
                }
              }
              const float mean = static_cast<float>(sum) / static_cast<float>(n);
              o[c] = blur ? round_byte(ch(p, c) + (mean - ch(p, c)) * w)
                          : round_byte(ch(p, c) + (ch(p, c) - mean) * w);
            }
            break;
          }
        }
        r.set_pixel(px, py, pack_rgba(o[0], o[1], o[2], ch(p, 3)));
      }
    }
  }
}

// Source-over with colours weighted by alpha, visiting just the tiles the source has. Tile −1
// covers pixels −256 to −1.
void over(Raster& dst, const Raster& src, float opacity, const Raster* mask) {
  const float o = std::clamp(opacity, 0.0f, 1.0f);
  for (TileKey key : src.sorted_keys()) {
    for (int32_t y = key.ty * 256; y < key.ty * 256 + 256; ++y) {
      for (int32_t x = key.tx * 256; x < key.tx * 256 + 256; ++x) {
        const uint32_t s = src.get_pixel(x, y);
        float l = ch(s, 3) / 255.0f * o;
        if (mask) {
          const uint32_t m = mask->get_pixel(x, y);
          // A mask pixel with alpha 0 counts as unmasked and leaves l alone. Otherwise the red
          // byte scales it, so opaque black hides the source completely.
          if (ch(m, 3) != 0) l *= ch(m, 0) / 255.0f;
        }
        // Besides avoiding needless writes, this keeps t above 0 for the division below.
        if (l <= 0) continue;
        const uint32_t d = dst.get_pixel(x, y);
        const float m = ch(d, 3) / 255.0f, t = (1 - l) * m + l;
        uint8_t out[4];
        for (int c = 0; c < 3; ++c)
          out[c] = round_byte((m * ch(d, c) * (1 - l) + l * ch(s, c)) / t);
        out[3] = round_byte(t * 255);
        dst.set_pixel(x, y, pack_rgba(out[0], out[1], out[2], out[3]));
      }
    }
  }
}

}  // namespace ref

// GoogleTest builds a new fixture for each test, so each starts from the same seed whatever ran
// before it. Adding or reordering a draw inside a test changes the values of its later cases.
class BrushReference : public ::testing::Test {
 protected:
  std::mt19937 rng{20240611};

  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  uint32_t color() { return static_cast<uint32_t>(rng()); }
  Vec2 point() { return {uniform(-24, 24), uniform(-24, 24)}; }

  // Random pixels around the corner of four tiles, some of them transparent.
  Raster canvas(int transparent_percent) {
    Raster r;
    for (int y = -20; y < 20; ++y) {
      for (int x = -20; x < 20; ++x) {
        if (static_cast<int>(rng() % 100) < transparent_percent) continue;
        // Forcing alpha to at least 1 leaves the skipped pixels as the only transparent ones.
        r.set_pixel(x, y, color() | 0x01000000u);
      }
    }
    return r;
  }
};

TEST_F(BrushReference, RoundAndStampDabs) {
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    // Some dabs land on an empty raster: tiles must appear exactly where
    // set_pixel would make them.
    Raster fast = i % 5 == 2 ? Raster() : canvas(30), slow = fast;
    const Raster clip = canvas(50);
    // The cycles of 3, 4 and 5 share no factor, so 60 rounds meet each combination of eraser, clip
    // and empty raster. Clips fall on odd rounds and therefore go with opaque colours.
    const bool erase = i % 3 == 0;
    const Raster* mask = i % 4 == 1 ? &clip : nullptr;
    const Vec2 c = point();
    // The hardness range overshoots 0..1 to exercise the clamp, and the smallest radii can miss
    // all pixel centres.
    const float radius = uniform(0.2f, 14), hardness = uniform(-0.2f, 1.2f);
    // Half the colours opaque: their dabs fill a flat inside outright.
    const uint32_t col = i % 2 ? color() | 0xff000000u : color();
    paint_round_dab(fast, c, radius, hardness, col, erase, mask);
    ref::round_dab(slow, c, radius, hardness, col, erase, mask);
    ASSERT_EQ(fast, slow) << "round";

    BrushStamp stamp{uint32_t(1 + rng() % 5), uint32_t(1 + rng() % 4), {}};
    for (uint32_t k = 0; k < stamp.width * stamp.height; ++k) stamp.coverage.push_back(rng() % 256);
    const float size = uniform(0.5f, 30);
    // The stamp lands on what the round dab left, so its input already holds blended pixels.
    paint_stamp_dab(fast, c, size, col, stamp, erase, mask);
    ref::stamp_dab(slow, c, size, col, stamp, erase, mask);
    ASSERT_EQ(fast, slow) << "stamp";
  }
}

// Dabs many pixels wide across tile edges, where rows are split into a rim
// and a flat inside; far from the origin the rows are visited whole.
TEST_F(BrushReference, WideRoundDabs) {
  struct Case {
    const char* name;
    Vec2 centre;
    float radius, hardness;
    uint32_t color;
    bool erase, clip;
  };
  // The far case sits near 2^22, where floats are 0.25 apart below and 0.5 above, so its centre is
  // stored as (4194300.5, −4194310).
  const Case cases[] = {
      {"opaque, four tiles", {255.7f, 250.2f}, 150.0f, 0.8f, 0xff2a50c8u, false, false},
      {"opaque hard tip", {-3.2f, 511.9f}, 90.5f, 1.0f, 0xff0000ffu, false, false},
      {"hardness above 1", {256.0f, 256.0f}, 33.0f, 1.3f, 0xff102030u, false, false},
      {"translucent", {300.1f, -40.6f}, 120.0f, 0.5f, 0x80ff8040u, false, false},
      {"opaque under a clip", {-40.4f, -70.3f}, 100.0f, 0.8f, 0xff00ff00u, false, true},
      {"erase", {128.3f, 3.7f}, 100.0f, 0.8f, 0xffffffffu, true, false},
      {"far away", {4194300.6f, -4194310.2f}, 12.0f, 0.8f, 0xff445566u, false, false},
      {"below a pixel", {7.3f, 7.9f}, 0.7f, 0.8f, 0xff445566u, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Raster fast, clip;
    const int32_t x0 = floor_to<int32_t>(k.centre.x - k.radius) - 2;
    const int32_t y0 = floor_to<int32_t>(k.centre.y - k.radius) - 2;
    // The random patch starts two pixels before the dab and ends past it. At centre 255.7 and
    // radius 150 it spans 103 to 408, while the disc ends at 405.7.
    const int32_t side = static_cast<int32_t>(2.0f * k.radius) + 6;
    for (int32_t y = y0; y < y0 + side; ++y) {
      for (int32_t x = x0; x < x0 + side; ++x) {
        if (rng() % 100 >= 25) fast.set_pixel(x, y, color() | 0x01000000u);
        if (rng() % 100 >= 40) clip.set_pixel(x, y, color());
      }
    }
    Raster slow = fast;
    paint_round_dab(fast, k.centre, k.radius, k.hardness, k.color, k.erase, k.clip ? &clip : nullptr);
    ref::round_dab(slow, k.centre, k.radius, k.hardness, k.color, k.erase, k.clip ? &clip : nullptr);
    ASSERT_EQ(fast, slow);
  }
}

// Whole strokes as the Pixel brush lays them (dabs 0.3 × radius apart, each
// blended over the ones before), over an opaque photo-like area and over
// nothing, across a tile corner at sub-pixel offsets: every radius, hardness
// and colour alpha of the table against the per-pixel reference.
TEST_F(BrushReference, StrokesOfDabsAcrossATileCorner) {
  const float radii[] = {0.7f, 2.5f, 6.3f, 20.0f, 41.7f};
  const float hardnesses[] = {0.0f, 0.5f, 0.8f, 1.0f};
  // The alphas are 255, 128, 1 and 0, so the table includes colours that barely change a pixel or
  // leave it as it was.
  const uint32_t colors[] = {0xff2a50c8u, 0x80ff8040u, 0x01ffffffu, 0x00123456u};
  // Starts and ends on either side of the corner at (256, 256), at
  // fractions that put dab centres on, just before and just after pixel and
  // tile edges.
  const Vec2 paths[][2] = {{{230.5f, 241.25f}, {281.75f, 270.5f}},
                           {{255.99f, 300.0f}, {256.0f, 212.3f}},
                           {{200.37f, 256.0f}, {312.0f, 255.5f}}};
  // The opaque area spans 150 to 361 on both axes, enough for the widest stroke, which reaches 312
  // + 41.7 = 353.7.
  Raster photo;
  for (int32_t y = 150; y < 362; ++y) {
    for (int32_t x = 150; x < 362; ++x) {
      photo.set_pixel(x, y, pack_rgba(static_cast<uint8_t>(x * 3 + y), static_cast<uint8_t>(y * 5),
                                      static_cast<uint8_t>((x ^ y) * 7), 255));
    }
  }
  for (const float radius : radii) {
    for (const float hardness : hardnesses) {
      for (size_t c = 0; c < std::size(colors); ++c) {
        const auto& path = paths[c % std::size(paths)];
        SCOPED_TRACE(testing::Message() << "r " << radius << ", hardness " << hardness
                                        << ", colour " << std::hex << colors[c]);
        for (const bool over_photo : {true, false}) {
          Raster fast = over_photo ? photo : Raster(), slow = fast;
          const Vec2 d = path[1] - path[0];
          const float length = std::sqrt(d.x * d.x + d.y * d.y);
          // The paths have distinct ends, so steps is never 0. At radius 20 the first path, about
          // 59 long, takes spacing 6, 10 steps and 11 dabs.
          const int steps = static_cast<int>(std::ceil(length / std::max(0.3f * radius, 1.0f)));
          for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const Vec2 p{path[0].x + d.x * t, path[0].y + d.y * t};
            paint_round_dab(fast, p, radius, hardness, colors[c], false);
            ref::round_dab(slow, p, radius, hardness, colors[c], false, nullptr);
          }
          ASSERT_EQ(fast, slow) << (over_photo ? "over the photo" : "over nothing");
        }
      }
    }
  }
}

TEST_F(BrushReference, CloneAndHeal) {
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    Raster fast = i % 5 == 2 ? Raster() : canvas(20), slow = fast;
    // Offsets of up to 12 are of the same size as the radii, so source and target often overlap.
    const Vec2 c = point(), off{uniform(-12, 12), uniform(-12, 12)};
    const float radius = uniform(0.2f, 12), hardness = uniform(0, 1),
                opacity = uniform(-0.1f, 1.1f);
    clone_from_offset(fast, c, radius, hardness, off, opacity);
    ref::clone(slow, c, radius, hardness, off, opacity);
    ASSERT_EQ(fast, slow) << "clone";
    heal_from_offset(fast, c, radius, hardness, off, opacity);
    ref::heal(slow, c, radius, hardness, off, opacity);
    ASSERT_EQ(fast, slow) << "heal";
  }
}

TEST_F(BrushReference, RetouchSegments) {
  for (int i = 0; i < 48; ++i) {
    SCOPED_TRACE(i);
    Raster fast = canvas(25), slow = fast;
    // The cast counts on the six effects having the values 0 to 5.
    const auto effect = static_cast<LocalEffect>(i % 6);
    // Each eighth round has a segment of zero length, which must still lay one dab.
    const Vec2 p0 = point(), p1 = i % 8 == 7 ? p0 : point();
    const float radius = uniform(0.3f, 9), hardness = uniform(0, 1), k = uniform(-0.2f, 1.3f);
    retouch_segment(fast, p0, p1, radius, hardness, k, effect);
    ref::retouch(slow, p0, p1, radius, hardness, k, effect);
    ASSERT_EQ(fast, slow);
  }
}

TEST_F(BrushReference, CompositeOver) {
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    Raster fast = canvas(40), slow = fast;
    const Raster src = canvas(40), mask = canvas(50);
    const float opacity = uniform(-0.2f, 1.2f);
    const Raster* m = i % 2 ? &mask : nullptr;
    composite_over(fast, src, opacity, m);
    ref::over(slow, src, opacity, m);
    ASSERT_EQ(fast, slow);
  }
}

}  // namespace
}  // namespace morv
