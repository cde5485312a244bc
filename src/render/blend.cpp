#include "render/blend.hpp"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/num.hpp"

namespace morv {
namespace {

// The separable modes run in 32-bit floats over chunks of a fixed number of
// pixels held in planes: loops with a constant trip count, no early exits and
// only selects, so that g++ turns each into vector code at -O2 (no
// -ffast-math: min, max, division and square root keep their IEEE results).
constexpr size_t kChunk = 64;

struct Planes {
  std::array<float, kChunk> r, g, b, a;
};

[[gnu::always_inline]] inline void unpack(const uint32_t* px, float scale, Planes& out) {
  for (size_t i = 0; i < kChunk; ++i) {
    const uint32_t p = px[i];
    out.r[i] = static_cast<float>(static_cast<int32_t>(p & 255u)) * scale;
    out.g[i] = static_cast<float>(static_cast<int32_t>((p >> 8) & 255u)) * scale;
    out.b[i] = static_cast<float>(static_cast<int32_t>((p >> 16) & 255u)) * scale;
    out.a[i] = static_cast<float>(static_cast<int32_t>(p >> 24)) * scale;
  }
}

inline float min_f(float a, float b) { return b < a ? b : a; }
inline float max_f(float a, float b) { return a < b ? b : a; }

// Un-premultiplied colour c · (1 / α), never above 1: 0 where α is 0, and
// exactly 1 where c = α (color-burn and color-dodge jump there), which a
// product with the reciprocal may miss by an ulp.
inline float straight(float c, float alpha, float inv_alpha) {
  const float v = min_f(c * inv_alpha, 1.0f);
  return c == alpha ? (alpha > 0.0f ? 1.0f : 0.0f) : v;
}

inline float screen(float b, float s) { return b + s - b * s; }

inline float hard_light(float b, float s) {
  const float s2 = s + s;
  return s <= 0.5f ? b * s2 : screen(b, s2 - 1.0f);
}

// B(Cb, Cs) of each separable mode, Cb the backdrop and Cs the source.
template <BlendMode M>
inline float blend_fn(float b, float s) {
  if constexpr (M == BlendMode::Multiply) return b * s;
  if constexpr (M == BlendMode::Screen) return screen(b, s);
  if constexpr (M == BlendMode::Overlay) return hard_light(s, b);
  if constexpr (M == BlendMode::Darken) return min_f(b, s);
  if constexpr (M == BlendMode::Lighten) return max_f(b, s);
  if constexpr (M == BlendMode::HardLight) return hard_light(b, s);
  if constexpr (M == BlendMode::Difference) return b < s ? s - b : b - s;
  if constexpr (M == BlendMode::Exclusion) return b + s - 2.0f * b * s;
  if constexpr (M == BlendMode::ColorDodge) {
    // The divisor is kept away from 0 in every lane; the selects pick the
    // defined cases.
    const float q = min_f(1.0f, b / max_f(1.0f - s, 1e-12f));
    return b == 0.0f ? 0.0f : (s == 1.0f ? 1.0f : q);
  }
  if constexpr (M == BlendMode::ColorBurn) {
    const float q = 1.0f - min_f(1.0f, (1.0f - b) / max_f(s, 1e-12f));
    return b == 1.0f ? 1.0f : (s == 0.0f ? 0.0f : q);
  }
  if constexpr (M == BlendMode::SoftLight) {
    const float d = b <= 0.25f ? ((16.0f * b - 12.0f) * b + 4.0f) * b : std::sqrt(b);
    return s <= 0.5f ? b - (1.0f - 2.0f * s) * b * (1.0f - b) : b + (2.0f * s - 1.0f) * (d - b);
  }
  return s;
}

inline uint32_t to_byte(float v) {
  // v is in 0..255 here; + 0.5 then truncation rounds it.
  return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f + 0.5f));
}

template <BlendMode M>
[[gnu::always_inline]] inline void blend_chunk(uint32_t* dst, const uint32_t* src, float opacity) {
  Planes s, d;
  unpack(src, opacity / 255.0f, s);
  unpack(dst, 1.0f / 255.0f, d);
  for (size_t i = 0; i < kChunk; ++i) {
    const float as = s.a[i], ab = d.a[i];
    const float inv_s = 1.0f / max_f(as, 1e-12f), inv_b = 1.0f / max_f(ab, 1e-12f);
    const float both = as * ab, keep_s = 1.0f - ab, keep_b = 1.0f - as;
    const float ao = min_f(as + ab * keep_b, 1.0f);
    const float r = s.r[i] * keep_s + d.r[i] * keep_b +
                    both * blend_fn<M>(straight(d.r[i], ab, inv_b), straight(s.r[i], as, inv_s));
    const float g = s.g[i] * keep_s + d.g[i] * keep_b +
                    both * blend_fn<M>(straight(d.g[i], ab, inv_b), straight(s.g[i], as, inv_s));
    const float b = s.b[i] * keep_s + d.b[i] * keep_b +
                    both * blend_fn<M>(straight(d.b[i], ab, inv_b), straight(s.b[i], as, inv_s));
    // Clamped into 0..αo, so the stored pixel stays premultiplied.
    d.r[i] = min_f(max_f(r, 0.0f), ao);
    d.g[i] = min_f(max_f(g, 0.0f), ao);
    d.b[i] = min_f(max_f(b, 0.0f), ao);
    d.a[i] = ao;
  }
  for (size_t i = 0; i < kChunk; ++i) {
    dst[i] = to_byte(d.r[i]) | to_byte(d.g[i]) << 8 | to_byte(d.b[i]) << 16 | to_byte(d.a[i]) << 24;
  }
}

// Built twice, for AVX2 and for the baseline, picked at load time: the same
// IEEE operations lane by lane, so both give the same bytes. clang 14 cannot
// clone a template for several targets; its builds (the fuzz targets) keep
// the baseline alone.
#if defined(__clang__)
#define MORV_ROW_CLONES
#else
#define MORV_ROW_CLONES [[gnu::target_clones("avx2", "default")]]
#endif
template <BlendMode M>
MORV_ROW_CLONES void blend_row(uint32_t* dst, const uint32_t* src, size_t n, float opacity) {
  size_t i = 0;
  for (; i + kChunk <= n; i += kChunk) blend_chunk<M>(dst + i, src + i, opacity);
  if (i == n) return;
  // The tail goes through zero-padded copies; transparent pixels blend to
  // transparent and are not stored back.
  std::array<uint32_t, kChunk> d{}, s{};
  std::copy(dst + i, dst + n, d.begin());
  std::copy(src + i, src + n, s.begin());
  blend_chunk<M>(d.data(), s.data(), opacity);
  std::copy(d.begin(), d.begin() + static_cast<ptrdiff_t>(n - i), dst + i);
}

using RowFn = void (*)(uint32_t*, const uint32_t*, size_t, float);

RowFn separable_row(BlendMode mode) {
  switch (mode) {
    case BlendMode::Multiply:
      return blend_row<BlendMode::Multiply>;
    case BlendMode::Screen:
      return blend_row<BlendMode::Screen>;
    case BlendMode::Overlay:
      return blend_row<BlendMode::Overlay>;
    case BlendMode::Darken:
      return blend_row<BlendMode::Darken>;
    case BlendMode::Lighten:
      return blend_row<BlendMode::Lighten>;
    case BlendMode::SoftLight:
      return blend_row<BlendMode::SoftLight>;
    case BlendMode::HardLight:
      return blend_row<BlendMode::HardLight>;
    case BlendMode::Difference:
      return blend_row<BlendMode::Difference>;
    case BlendMode::Exclusion:
      return blend_row<BlendMode::Exclusion>;
    case BlendMode::ColorDodge:
      return blend_row<BlendMode::ColorDodge>;
    case BlendMode::ColorBurn:
      return blend_row<BlendMode::ColorBurn>;
    case BlendMode::Normal:
      break;
  }
  return nullptr;
}

float clamp_opacity(float opacity) {
  // NaN counts as full opacity, like any value above 1.
  return std::clamp(nan_min(opacity, 1.0f), 0.0f, 1.0f);
}

// Source-over through pixman, whose SIMD paths are far faster than any
// float loop; the opacity becomes a solid mask.
void over_with_pixman(PremulImage& dst, PixelRect rect, const uint32_t* src, size_t src_stride,
                      float opacity) {
  const int w = rect.width(), h = rect.height();
  if (src_stride > static_cast<size_t>(std::numeric_limits<int>::max() / 4)) return;
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, const_cast<uint32_t*>(src),
                                               static_cast<int>(src_stride * 4));
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8b8g8r8, static_cast<int>(dst.width),
                                               static_cast<int>(dst.height), dst.pixels.data(),
                                               static_cast<int>(dst.width * 4));
  pixman_image_t* m = nullptr;
  if (opacity < 1.0f) {
    const auto alpha = static_cast<uint16_t>(std::lround(opacity * 65535.0f));
    const pixman_color_t c{alpha, alpha, alpha, alpha};
    m = pixman_image_create_solid_fill(&c);
  }
  if (s && d && (opacity >= 1.0f || m)) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, rect.x0, rect.y0, w, h);
  }
  if (m) pixman_image_unref(m);
  if (s) pixman_image_unref(s);
  if (d) pixman_image_unref(d);
}

}  // namespace

void blend_row_separable(uint32_t* dst, const uint32_t* src, size_t n, BlendMode mode,
                         float opacity) {
  if (RowFn fn = separable_row(mode)) fn(dst, src, n, clamp_opacity(opacity));
}

void composite_pixels(PremulImage& dst, PixelRect rect, const uint32_t* src, size_t src_stride,
                      BlendMode mode, float opacity) {
  if (dst.pixels.size() != size_t{dst.width} * dst.height) return;
  const PixelRect clipped = intersect(rect, dst.bounds());
  if (clipped.empty()) return;
  src += static_cast<size_t>(clipped.y0 - rect.y0) * src_stride +
         static_cast<size_t>(clipped.x0 - rect.x0);
  const float op = clamp_opacity(opacity);
  if (op <= 0.0f) return;
  if (mode == BlendMode::Normal) {
    over_with_pixman(dst, clipped, src, src_stride, op);
    return;
  }
  const RowFn fn = separable_row(mode);
  if (!fn) return;
  const size_t n = static_cast<size_t>(clipped.width());
  for (int32_t y = clipped.y0; y < clipped.y1; ++y, src += src_stride) {
    fn(dst.pixels.data() + size_t(y) * dst.width + size_t(clipped.x0), src, n, op);
  }
}

void composite_image(PremulImage& dst, const PremulImage& src, PixelRect rect, BlendMode mode,
                     float opacity) {
  if (src.width != dst.width || src.height != dst.height ||
      src.pixels.size() != size_t{src.width} * src.height) {
    return;
  }
  const PixelRect r = intersect(rect, dst.bounds());
  if (r.empty()) return;
  composite_pixels(dst, r, src.pixels.data() + size_t(r.y0) * src.width + size_t(r.x0), src.width,
                   mode, opacity);
}

}  // namespace morv
