// Eight pixels per step in GCC vector types, built for AVX2 and for the
// baseline and picked at load time. The lanes run the one-pixel formulas with
// the same IEEE operations in the same order (neither target has a fused
// multiply-add to contract them into), and round by truncating and comparing
// the exact fraction with one half, so no byte can differ from the one-pixel
// forms with round_byte.
#include "editing/dab_blend.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace morv {
namespace {

constexpr int32_t kLanes = 8;
using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));

float unit(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

// round_byte lane by lane, as integers 0..255. Vectors pass by reference:
// by value they would depend on the clone's calling convention.
[[gnu::always_inline]] inline void round_lanes(F8 x, I8& out) {
  x = x > 0.0f ? x : F8{};  // NaN lanes too
  x = x < 255.0f ? x : F8{} + 255.0f;
  const I8 whole = __builtin_convertvector(x, I8);
  const F8 fraction = x - __builtin_convertvector(whole, F8);
  out = whole - (fraction >= 0.5f);  // a true comparison is -1
}

// The same for values known to lie in 0 .. 255.5, which the paint blend's
// are: sums of products of non-negative factors, p · (1 - a) + a · c with
// a ≤ 1 and p, c ≤ 255 exceeding 255 by a few ulps at most.
[[gnu::always_inline]] inline void round_lanes_in_range(F8 x, I8& out) {
  const I8 whole = __builtin_convertvector(x, I8);
  const F8 fraction = x - __builtin_convertvector(whole, F8);
  out = whole - (fraction >= 0.5f);
}

[[gnu::always_inline]] inline void byte_lanes(const I8& pixels, int shift, F8& out) {
  out = __builtin_convertvector((pixels >> shift) & 255, F8);
}

// RoundDab::falloff where d ≤ r, 0 beyond, branch-free so that loops over it
// are vectorised: the division of a lane whose result is not used may divide
// by 0, which only gives a discarded infinity.
struct Falloff {
  float r, inner, span, full_within;
  explicit Falloff(const RoundDab& dab)
      : r(dab.r),
        inner(dab.inner),
        span(dab.r - dab.inner),
        // A hard tip covers every pixel inside fully (its span may be 0).
        full_within(dab.r <= dab.inner ? dab.r : dab.inner) {}
  [[gnu::always_inline]] float at(float d2) const {
    const float d = std::sqrt(d2);
    const float slope = 1.0f - (d - inner) / span;
    return d > r ? 0.0f : d <= full_within ? 1.0f : slope;
  }
};

float row_dy2(const RoundDab& dab, int64_t y) {
  const float dy = static_cast<float>(y) + 0.5f - dab.y;
  return dy * dy;
}

// Eight pixels: coverage 0 leaves a pixel's bytes as they were.
[[gnu::always_inline]] inline void paint_lanes(uint8_t* px, const F8& v, float t,
                                               const float* src) {
  I8 before;
  std::memcpy(&before, px, sizeof before);
  const F8 a = (v > 1.0f ? F8{} + 1.0f : v) * t;
  const F8 keep = 1.0f - a;
  F8 cr, cg, cb, ca;
  byte_lanes(before, 0, cr);
  byte_lanes(before, 8, cg);
  byte_lanes(before, 16, cb);
  byte_lanes(before, 24, ca);
  I8 r, g, b, alpha;
  round_lanes_in_range(cr * keep + a * src[0], r);
  round_lanes_in_range(cg * keep + a * src[1], g);
  round_lanes_in_range(cb * keep + a * src[2], b);
  round_lanes_in_range((ca / 255.0f * keep + a) * 255.0f, alpha);
  const I8 out = r | (g << 8) | (b << 16) | (alpha << 24);
  const I8 result = v > 0.0f ? out : before;
  std::memcpy(px, &result, sizeof result);
}

[[gnu::always_inline]] inline void paint_eight(uint8_t* px, const float* coverage, float t,
                                               const float* src) {
  F8 v;
  std::memcpy(&v, coverage, sizeof v);
  paint_lanes(px, v, t, src);
}

[[gnu::always_inline]] inline void erase_eight(uint8_t* px, const float* coverage, float t) {
  F8 v;
  I8 before;
  std::memcpy(&v, coverage, sizeof v);
  std::memcpy(&before, px, sizeof before);
  const I8 alpha = (before >> 24) & 255;
  I8 out_a;
  round_lanes((1.0f - v * t) * __builtin_convertvector(alpha, F8), out_a);
  const I8 out = (before & 0x00ffffff) | (out_a << 24);
  const I8 result = ((v > 0.0f) & (alpha != 0)) ? out : before;
  std::memcpy(px, &result, sizeof result);
}

template <bool kErase>
[[gnu::always_inline]] inline void dab_eight(uint8_t* px, const float* coverage, float t,
                                             const float* src) {
  if constexpr (kErase) {
    erase_eight(px, coverage, t);
  } else {
    paint_eight(px, coverage, t, src);
  }
}

// Eight pixels of which only the first `count` exist: through a padded copy.
template <bool kErase>
[[gnu::always_inline]] inline void short_eight(uint8_t* px, const float* coverage, int32_t count,
                                               float t, const float* src) {
  uint8_t pixels[4 * kLanes] = {};
  float cover[kLanes] = {};
  for (int32_t k = 0; k < count; ++k) {
    std::memcpy(pixels + 4 * k, px + 4 * k, 4);
    cover[k] = coverage[k];
  }
  dab_eight<kErase>(pixels, cover, t, src);
  for (int32_t k = 0; k < count; ++k) std::memcpy(px + 4 * k, pixels + 4 * k, 4);
}

template <bool kErase>
[[gnu::always_inline]] inline void dab_run(uint8_t* px, const float* coverage, int32_t n, float t,
                                           const float* src) {
  int32_t i = 0;
  for (; i + kLanes <= n; i += kLanes) dab_eight<kErase>(px + 4 * i, coverage + i, t, src);
  if (i < n) short_eight<kErase>(px + 4 * i, coverage + i, n - i, t, src);
}

}  // namespace

#if defined(__clang__)
#define MORV_DAB_CLONES
#else
#define MORV_DAB_CLONES [[gnu::target_clones("avx2", "default")]]
#endif

namespace {

bool chords_hold(const RoundDab& dab) {
  constexpr double kExact = 4194304.0;
  const double far = std::max({std::fabs(double{dab.x}), std::fabs(double{dab.y}),
                               std::fabs(double(dab.x0)), std::fabs(double(dab.x1)),
                               std::fabs(double(dab.y0)), std::fabs(double(dab.y1))});
  return far < kExact;
}

}  // namespace

// Branch-free over the rows, in blocks, so that the square roots and
// roundings of four rows go in one step (ceil and floor are exact, and whole
// values up to 2^22 convert exactly to int64 and back).
MORV_DAB_CLONES void round_dab_rows(const RoundDab& dab, int64_t y0, int32_t count,
                                    DabRow* out) {
  if (!chords_hold(dab)) {
    for (int32_t k = 0; k < count; ++k) out[k] = {dab.x0, dab.x1, 1, 0};
    return;
  }
  const double centre = double{dab.x} - 0.5;
  const double reach = double{dab.r} * (1.0 + 1e-6);
  const double flat = double{dab.r <= dab.inner ? dab.r : dab.inner} * (1.0 - 1e-6);
  const double reach2 = reach * reach, flat2 = flat * flat, dab_y = double{dab.y};
  const auto x0 = static_cast<double>(dab.x0), x1 = static_cast<double>(dab.x1);
  constexpr int32_t kBlock = 64;
  double lo[kBlock], hi[kBlock], full_lo[kBlock], full_hi[kBlock];
  for (int32_t from = 0; from < count; from += kBlock) {
    const int32_t m = std::min(kBlock, count - from);
    const auto first = static_cast<int32_t>(y0 + from);
    for (int32_t k = 0; k < m; ++k) {
      const double dy = static_cast<double>(first + k) + 0.5 - dab_y;
      const double dy2 = dy * dy;
      // No chord where the square is negative: the row misses the rim.
      const double half2 = reach2 - dy2;
      const double half = std::sqrt(half2 > 0.0 ? half2 : 0.0) + 1e-3;
      const double left = std::ceil(centre - half), right = std::floor(centre + half);
      lo[k] = half2 < 0.0 ? 1.0 : left > x0 ? left : x0;
      hi[k] = half2 < 0.0 ? 0.0 : right < x1 ? right : x1;
      const double inner2 = flat2 - dy2;
      const double inner_half = std::sqrt(inner2 > 0.0 ? inner2 : 0.0) - 1e-3;
      full_lo[k] = inner2 > 0.0 ? std::ceil(centre - inner_half) : 1.0;
      full_hi[k] = inner2 > 0.0 ? std::floor(centre + inner_half) : 0.0;
    }
    for (int32_t k = 0; k < m; ++k) {
      out[from + k] = {static_cast<int64_t>(lo[k]), static_cast<int64_t>(hi[k]),
                       static_cast<int64_t>(full_lo[k]), static_cast<int64_t>(full_hi[k])};
    }
  }
}

MORV_DAB_CLONES bool round_dab_coverage(const RoundDab& dab, const float* dx2, int64_t y,
                                        int32_t n, float* out) {
  const Falloff falloff(dab);
  const float dy2 = row_dy2(dab, y);
  for (int32_t i = 0; i < n; ++i) out[i] = falloff.at(dx2[i] + dy2);
  // Every value is +0 or above it, so a bit set anywhere means a positive
  // one; in a loop of its own the vectoriser takes both.
  uint32_t bits = 0;
  for (int32_t i = 0; i < n; ++i) bits |= std::bit_cast<uint32_t>(out[i]);
  return bits != 0;
}

MORV_DAB_CLONES void paint_dab_run(uint8_t* px, const float* coverage, int32_t n,
                                   uint32_t color) {
  const float src[3] = {static_cast<float>(color & 255u), static_cast<float>((color >> 8) & 255u),
                        static_cast<float>((color >> 16) & 255u)};
  dab_run<false>(px, coverage, n, unit(static_cast<uint8_t>(color >> 24)), src);
}

MORV_DAB_CLONES void erase_dab_run(uint8_t* px, const float* coverage, int32_t n, float t) {
  dab_run<true>(px, coverage, n, t, nullptr);
}

namespace {

// Pixels [from, to) of a dab row, eight at a time from `from`; the lanes of
// a last step past `to` are left as they are.
// Whether the first `count` of the eight pixels at p hold `twice`'s pixel
// (given twice over).
[[gnu::always_inline]] inline bool first_equal(const uint8_t* p, int32_t count, uint64_t twice) {
  uint64_t differ = 0;
  for (int32_t k = 0; k < 4; ++k) {
    uint64_t pair;
    std::memcpy(&pair, p + 8 * k, sizeof pair);
    const uint64_t low = 2 * k < count ? 0xffffffffu : 0u;
    const uint64_t high = 2 * k + 1 < count ? uint64_t{0xffffffffu} << 32 : 0u;
    differ |= (pair ^ twice) & (low | high);
  }
  return differ == 0;
}

// `opaque_twice` is the colour's pixel twice over when it is opaque, else 0
// (no opaque pixel is 0).
[[gnu::always_inline]] inline void paint_row_span(const Falloff& falloff, const float* dx2,
                                                  float dy2, const DabRowRun& run, int32_t from,
                                                  int32_t to, float t, const float* src,
                                                  uint64_t opaque_twice, uint8_t* px) {
  // The coverage stays in registers: lanes stored one by one and loaded as
  // a vector would wait for the stores to drain.
  const I8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int32_t i = from; i < to; i += kLanes) {
    const int32_t count = std::min(kLanes, to - i);
    uint8_t* p = px + 4 * i;
    // An opaque colour over pixels that already hold it gives them back at
    // any coverage v in (0, 1]: each channel c · (1 - v) + v · c is c within
    // a few ulps of 255 (1 - v is exact or off by 2^-25, the products and
    // the sum by an ulp each), far from the half that would round it away,
    // and alpha is (1 · (1 - v) + v) · 255, 255 as closely. So a step whose
    // pixels all hold it changes nothing (its lanes past the span are left
    // as they are anyway); behind a moving dab most of its rim is such steps.
    if (opaque_twice != 0 && i + kLanes <= run.room && first_equal(p, count, opaque_twice)) {
      continue;
    }
    F8 v;
    if (count == kLanes && i >= run.full_from && i + kLanes <= run.full_to) {
      v = F8{} + 1.0f;
    } else {
      float cover[kLanes];
      for (int32_t k = 0; k < kLanes; ++k) cover[k] = falloff.at(dx2[i + k] + dy2);
      std::memcpy(&v, cover, sizeof v);
      v = lane < count ? v : F8{};
    }
    if (i + kLanes <= run.room) {
      paint_lanes(p, v, t, src);
    } else {
      float cover[kLanes];
      std::memcpy(cover, &v, sizeof v);
      short_eight<false>(p, cover, count, t, src);
    }
  }
}

}  // namespace

MORV_DAB_CLONES void paint_dab_rows(const RoundDab& dab, const DabRowRun* runs, int32_t count,
                                    uint32_t color) {
  const Falloff falloff(dab);
  const float t = unit(static_cast<uint8_t>(color >> 24));
  const float src[3] = {static_cast<float>(color & 255u), static_cast<float>((color >> 8) & 255u),
                        static_cast<float>((color >> 16) & 255u)};
  // An opaque colour at coverage 1 gives p · 0 + 1 · c = c and alpha 255:
  // the flat inside is filled, and only the rim on each side is blended.
  const bool opaque = (color >> 24) == 255;
  const uint64_t twice = opaque ? (uint64_t{color} << 32 | color) : 0;
  for (int32_t r = 0; r < count; ++r) {
    const DabRowRun& run = runs[r];
    const float dy2 = row_dy2(dab, run.y);
    if (!opaque) {
      paint_row_span(falloff, run.dx2, dy2, run, 0, run.n, t, src, 0, run.px);
      continue;
    }
    paint_row_span(falloff, run.dx2, dy2, run, 0, run.full_from, t, src, twice, run.px);
    // Its ends in locals: stores through the byte pointer could change the
    // run for all the compiler knows, which would keep this loop one pixel
    // at a time, reloading both.
    uint8_t* const fill = run.px;
    const int32_t fill_to = run.full_to;
    for (int32_t i = run.full_from; i < fill_to; ++i) std::memcpy(fill + 4 * i, &color, 4);
    paint_row_span(falloff, run.dx2, dy2, run, run.full_to, run.n, t, src, twice, run.px);
  }
}

MORV_DAB_CLONES void round_to_bytes(const float* v, int32_t n, uint8_t* out) {
  int32_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    F8 x;
    std::memcpy(&x, v + i, sizeof x);
    I8 bytes;
    round_lanes(x, bytes);
    for (int32_t k = 0; k < kLanes; ++k) out[i + k] = static_cast<uint8_t>(bytes[k]);
  }
  for (; i < n; ++i) {
    F8 x = {};
    x[0] = v[i];
    I8 bytes;
    round_lanes(x, bytes);
    out[i] = static_cast<uint8_t>(bytes[0]);
  }
}

}  // namespace morv
