#include "render/layer_styles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <variant>

#include "base/num.hpp"
#include "editing/mask_box_blur.hpp"

namespace morv {
namespace {

bool plane_fits(const std::vector<uint8_t>& plane, uint32_t width, uint32_t height) {
  return plane.size() == size_t{width} * height;
}

// Radius of a blur: round(max(v, 0)) as an unsigned value, NaN giving 0.
uint32_t blur_radius(float v) { return round_to<uint32_t>(v); }

// The premultiplied pixel of each plane value for one colour.
std::array<uint32_t, 256> colorize_table(Rgba color) {
  std::array<uint32_t, 256> table{};
  const float a = static_cast<float>(color[3]) / 255.0f;
  for (int m = 1; m < 256; ++m) {
    const float d = static_cast<float>(m) / 255.0f * a;
    const uint8_t r = round_byte(d * color[0]), g = round_byte(d * color[1]);
    const uint8_t b = round_byte(d * color[2]), al = round_byte(d * 255.0f);
    // A colour byte above the alpha would break the premultiplied invariant.
    if (al < r || al < g || al < b) continue;
    table[m] = pack_rgba(r, g, b, al);
  }
  return table;
}

// colorize_mask of the plane S(x, y) = B(x − ox, y − oy) (0 outside B),
// built in one pass without the shifted plane.
PremulImage colorize_shifted(const std::vector<uint8_t>& plane, Rgba color, uint32_t width,
                             uint32_t height, int64_t ox, int64_t oy) {
  const std::array<uint32_t, 256> table = colorize_table(color);
  const int64_t w = width, h = height;
  const int64_t x0 = std::clamp<int64_t>(ox, 0, w), x1 = std::clamp<int64_t>(w + ox, 0, w);
  PremulImage out;
  out.width = width;
  out.height = height;
  out.pixels.reserve(plane.size());
  for (int64_t y = 0; y < h; ++y) {
    const int64_t sy = y - oy;
    if (sy < 0 || sy >= h || x0 >= x1) {
      out.pixels.insert(out.pixels.end(), static_cast<size_t>(w), 0u);
      continue;
    }
    out.pixels.insert(out.pixels.end(), static_cast<size_t>(x0), 0u);
    const uint8_t* src = plane.data() + sy * w + (x0 - ox);
    for (int64_t x = x0; x < x1; ++x) out.pixels.push_back(table[*src++]);
    out.pixels.insert(out.pixels.end(), static_cast<size_t>(w - x1), 0u);
  }
  return out;
}

PremulImage drop_shadow(PremulImage layer, const LayerStyle::DropShadow& s) {
  const uint32_t w = layer.width, h = layer.height;
  const std::vector<uint8_t> blurred = box_blur_mask(alpha_plane(layer), w, h, blur_radius(s.blur));
  const int64_t ox = round_to<int32_t>(s.offset.x), oy = round_to<int32_t>(s.offset.y);
  PremulImage shadow = colorize_shifted(blurred, s.color, w, h, ox, oy);
  draw_over(shadow, layer);
  return shadow;
}

PremulImage outside_stroke(PremulImage layer, const LayerStyle::Stroke& s) {
  const int32_t r = round_to<int32_t>(nan_max(s.width, 0.0f));
  if (r < 1) return layer;
  const uint32_t w = layer.width, h = layer.height;
  PremulImage ring = colorize_mask(stroke_ring_plane(alpha_plane(layer), w, h, r), s.color, w, h);
  draw_over(ring, layer);
  return ring;
}

PremulImage glow(PremulImage layer, const LayerStyle::Glow& s) {
  const uint32_t w = layer.width, h = layer.height;
  std::vector<uint8_t> alpha = alpha_plane(layer);
  if (!s.inner) {
    std::vector<uint8_t> g = box_blur_mask(alpha, w, h, blur_radius(s.blur));
    for (size_t i = 0; i < g.size(); ++i) {
      if (alpha[i] != 0) g[i] = 0;
    }
    PremulImage out = colorize_mask(g, s.color, w, h);
    draw_over(out, layer);
    return out;
  }
  std::vector<uint8_t> inverse(alpha.size());
  for (size_t i = 0; i < alpha.size(); ++i) inverse[i] = static_cast<uint8_t>(255 - alpha[i]);
  std::vector<uint8_t> g = box_blur_mask(std::move(inverse), w, h, blur_radius(s.blur));
  for (size_t i = 0; i < g.size(); ++i) {
    if (alpha[i] == 0) g[i] = 0;
  }
  // The inner glow lies on top of the layer; the other effects lie under it.
  draw_over(layer, colorize_mask(g, s.color, w, h));
  return layer;
}

// Floor division for a positive divisor.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void apply_layer_mask(PremulImage& image, const Raster& mask) {
  apply_layer_mask(image, mask, image.bounds());
}

void apply_layer_mask(PremulImage& image, const Raster& mask, PixelRect rect) {
  if (image.pixels.size() != size_t{image.width} * image.height) return;
  const int64_t w = image.width;
  rect = intersect(rect, image.bounds());
  for (const auto& [key, tile] : mask.tiles()) {
    const int64_t tx = int64_t{key.tx} * kTileSize, ty = int64_t{key.ty} * kTileSize;
    const int64_t x0 = std::max<int64_t>(tx, rect.x0),
                  x1 = std::min<int64_t>(tx + kTileSize, rect.x1);
    const int64_t y0 = std::max<int64_t>(ty, rect.y0),
                  y1 = std::min<int64_t>(ty + kTileSize, rect.y1);
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* mrow = tile->bytes.data() + (y - ty) * kTileSize * 4;
      uint32_t* row = image.pixels.data() + y * w;
      for (int64_t x = x0; x < x1; ++x) {
        const uint8_t* m = mrow + (x - tx) * 4;
        if (m[3] == 0 || m[0] == 255) continue;
        const uint32_t v = m[0];
        uint32_t px = row[x], out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          out |= (((px >> shift) & 255u) * v + 127u) / 255u << shift;
        }
        row[x] = out;
      }
    }
  }
}

PremulImage apply_layer_styles(PremulImage image, const std::vector<LayerStyle>& styles) {
  if (image.pixels.size() != size_t{image.width} * image.height) return image;
  for (const LayerStyle& style : styles) {
    if (const auto* s = std::get_if<LayerStyle::DropShadow>(&style.value)) {
      image = drop_shadow(std::move(image), *s);
    } else if (const auto* s = std::get_if<LayerStyle::Stroke>(&style.value)) {
      image = outside_stroke(std::move(image), *s);
    } else if (const auto* s = std::get_if<LayerStyle::Glow>(&style.value)) {
      image = glow(std::move(image), *s);
    }
  }
  return image;
}

PremulImage colorize_mask(const std::vector<uint8_t>& plane, Rgba color, uint32_t width,
                          uint32_t height) {
  // The pixel depends on the plane value only: one table of 256 results.
  // The image is filled as it is built, never zeroed first.
  const std::array<uint32_t, 256> table = colorize_table(color);
  PremulImage out;
  out.width = width;
  out.height = height;
  const size_t count = size_t{width} * height;
  const size_t n = std::min(plane.size(), count);
  out.pixels.reserve(count);
  std::transform(plane.begin(), plane.begin() + n, std::back_inserter(out.pixels),
                 [&](uint8_t m) { return table[m]; });
  out.pixels.resize(count, 0u);
  return out;
}

std::vector<uint8_t> alpha_plane(const PremulImage& image) {
  std::vector<uint8_t> out;
  out.reserve(image.pixels.size());
  std::transform(image.pixels.begin(), image.pixels.end(), std::back_inserter(out), premul_alpha);
  return out;
}

std::vector<uint8_t> stroke_ring_plane(const std::vector<uint8_t>& alpha, uint32_t width,
                                       uint32_t height, int64_t r) {
  std::vector<uint8_t> ring(alpha.size(), 0);
  if (r < 1 || width == 0 || height == 0 || !plane_fits(alpha, width, height)) return ring;
  if (std::all_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a == 0; })) return ring;
  const int64_t w = width, h = height;
  // No two pixels lie farther apart than the diagonal: a larger r reaches
  // nothing more, and the clamp keeps r² well inside 64 bits.
  const int64_t diagonal =
      static_cast<int64_t>(std::ceil(std::sqrt(double(w) * w + double(h) * h)));
  r = std::min(r, diagonal);
  const int64_t r2 = r * r;

  // Column pass: g = distance along the column to the nearest pixel with
  // alpha, or kNone when the column has none.
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> g;
  g.reserve(alpha.size());
  for (int64_t x = 0; x < w; ++x) g.push_back(alpha[x] != 0 ? 0 : kNone);
  for (size_t i = g.size(); i < alpha.size(); ++i) {
    const uint32_t above = g[i - w];
    g.push_back(alpha[i] != 0 ? 0 : above == kNone ? kNone : above + 1);
  }
  for (int64_t y = h - 2; y >= 0; --y) {
    for (int64_t x = 0; x < w; ++x) {
      const size_t i = y * w + x;
      if (g[i + w] != kNone) g[i] = std::min(g[i], g[i + w] + 1);
    }
  }

  // Row pass: lower envelope of the parabolas (x − i)² + g(i)², all in exact
  // integers (separators by floor division). A column without alpha counts
  // as `far`, beyond every real distance.
  const int64_t far = w + h + 1;
  std::vector<int64_t> s(w), t(w), gy(w);
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const uint32_t v = g[y * w + x];
      gy[x] = v == kNone ? far : v;
    }
    auto f = [&](int64_t x, int64_t i) { return (x - i) * (x - i) + gy[i] * gy[i]; };
    auto sep = [&](int64_t i, int64_t u) {
      return floor_div(u * u - i * i + gy[u] * gy[u] - gy[i] * gy[i], 2 * (u - i));
    };
    int64_t q = 0;
    s[0] = 0;
    t[0] = 0;
    for (int64_t u = 1; u < w; ++u) {
      while (q >= 0 && f(t[q], s[q]) > f(t[q], u)) --q;
      if (q < 0) {
        q = 0;
        s[0] = u;
      } else {
        const int64_t next = 1 + sep(s[q], u);
        if (next < w) {
          ++q;
          s[q] = u;
          t[q] = next;
        }
      }
    }
    for (int64_t u = w - 1; u >= 0; --u) {
      const size_t i = y * w + u;
      if (alpha[i] == 0 && f(u, s[q]) <= r2) ring[i] = 255;
      if (u == t[q]) --q;
    }
  }
  return ring;
}

}  // namespace morv
