// Index: raster tiles · fill layers · compositing a layer image ·
// adjustment layers · reach of styles and adjustments.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/num.hpp"
#include "jobs/cancel_point.hpp"
#include "jobs/parallel.hpp"
#include "render/blend.hpp"
#include "render/compositor.hpp"
#include "render/compositor_internal.hpp"
#include "render/vector_paint.hpp"
#include "editing/adjustments.hpp"
#include "editing/spatial_adjustments.hpp"

namespace morv {
namespace {

// ⌊x / 255⌋ for 0 ≤ x ≤ 65534 without a division.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

PixelRect tile_rect(TileKey key) {
  const int64_t x = int64_t{key.tx} * kTileSize, y = int64_t{key.ty} * kTileSize;
  const auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {clamp32(x), clamp32(y), clamp32(x + kTileSize), clamp32(y + kTileSize)};
}

void premultiply_row(const uint8_t* src, uint32_t* dst, size_t n) {
  for (size_t i = 0; i < n; ++i, src += 4) {
    const uint32_t a = src[3];
    dst[i] = div255(src[0] * a) | div255(src[1] * a) << 8 | div255(src[2] * a) << 16 | a << 24;
  }
}

// The rows of `rect` (within one tile's block) premultiplied from the tile
// into `out`, whose first word is the rectangle's top-left pixel; zeros
// where there is no tile.
void premultiply_tile_rect(const Tile* tile, TileKey key, PixelRect r, uint32_t* out,
                           size_t stride) {
  const size_t n = static_cast<size_t>(r.width());
  for (int32_t y = r.y0; y < r.y1; ++y, out += stride) {
    if (!tile) {
      std::fill_n(out, n, 0u);
      continue;
    }
    premultiply_row(
        tile->bytes.data() + tile_offset(r.x0 - key.tx * kTileSize, y - key.ty * kTileSize), out,
        n);
  }
}

int32_t tile_of(int32_t v) {
  return static_cast<int32_t>(v >= 0 ? v / kTileSize : -((-int64_t{v} - 1) / kTileSize) - 1);
}

// premultiply_tile_rect over every tile block that `rect` meets.
void premultiply_rect(const Raster& raster, PixelRect rect, uint32_t* out, size_t stride) {
  for (int32_t ty = tile_of(rect.y0); ty <= tile_of(rect.y1 - 1); ++ty) {
    for (int32_t tx = tile_of(rect.x0); tx <= tile_of(rect.x1 - 1); ++tx) {
      const PixelRect r = intersect(tile_rect({tx, ty}), rect);
      premultiply_tile_rect(raster.find_tile({tx, ty}), {tx, ty}, r,
                            out + size_t(r.y0 - rect.y0) * stride + size_t(r.x0 - rect.x0), stride);
    }
  }
}

}  // namespace

// --- Raster tiles ---

std::optional<TileKey> next_stale_tile(TileStamps::const_iterator& it, const TileStamps& stamps,
                                       const Raster& raster) {
  while (it != stamps.end()) {
    const TileKey key = (it++)->first;
    if (!raster.find_tile(key)) return key;
  }
  return std::nullopt;
}

PixelRect refresh_tile_stamps(TileStamps& stamps, const Raster& raster, PixelRect bounds) {
  PixelRect changed;
  std::vector<TileKey> stale;
  auto it = stamps.cbegin();
  while (std::optional<TileKey> key = next_stale_tile(it, stamps, raster)) stale.push_back(*key);
  for (TileKey key : stale) {
    stamps.erase(key);
    changed = unite(changed, tile_rect(key));
  }
  for (const auto& [key, tile] : raster.tiles()) {
    const auto found = stamps.find(key);
    if (found != stamps.end() && found->second.generation == tile->generation()) continue;
    stamps[key] = TileStamp{tile->generation()};
    changed = unite(changed, tile_rect(key));
  }
  return intersect(changed, bounds);
}

void write_raster_rect(PremulImage& image, const Raster& raster, PixelRect rect) {
  rect = intersect(rect, image.bounds());
  if (rect.empty()) return;
  premultiply_rect(raster, rect,
                   image.pixels.data() + size_t(rect.y0) * image.width + size_t(rect.x0),
                   image.width);
}

PremulImage premultiplied_raster(const Raster& raster, Size2u size) {
  PremulImage image(size.width, size.height);
  const PixelRect bounds = image.bounds();
  std::vector<std::pair<TileKey, const Tile*>> tiles;
  tiles.reserve(raster.tile_count());
  for (const auto& [key, tile] : raster.tiles()) {
    if (!intersect(tile_rect(key), bounds).empty()) tiles.emplace_back(key, tile.get());
  }
  // Each tile writes its own block of the image, which starts transparent.
  // A page of the largest size is seconds of tiles: a job's cancel is seen
  // between them.
  const auto premultiply = [&](size_t i) {
    cancel_point();
    const auto [key, tile] = tiles[i];
    const PixelRect r = intersect(tile_rect(key), bounds);
    premultiply_tile_rect(
        tile, key, r, image.pixels.data() + size_t(r.y0) * image.width + size_t(r.x0), image.width);
  };
  parallel_each(tiles.size(), for_current_work(premultiply));
  return image;
}

void composite_raster_tiles(PremulImage& composite, const Raster& raster, BlendMode mode,
                            float opacity, PixelRect rect) {
  rect = intersect(rect, composite.bounds());
  if (rect.empty()) return;
  // The rectangle premultiplied, then drawn in one call as a row range of
  // the layer image would be.
  const size_t w = static_cast<size_t>(rect.width());
  std::unique_ptr<uint32_t[]> pixels(new uint32_t[w * static_cast<size_t>(rect.height())]);
  premultiply_rect(raster, rect, pixels.get(), w);
  composite_pixels(composite, rect, pixels.get(), w, mode, opacity);
}

bool raster_opaque_in(const Raster& raster, PixelRect rect) {
  if (rect.empty()) return true;
  for (int32_t ty = tile_of(rect.y0); ty <= tile_of(rect.y1 - 1); ++ty) {
    for (int32_t tx = tile_of(rect.x0); tx <= tile_of(rect.x1 - 1); ++tx) {
      const Tile* tile = raster.find_tile({tx, ty});
      if (!tile) return false;
      const PixelRect r = intersect(tile_rect({tx, ty}), rect);
      for (int32_t y = r.y0; y < r.y1; ++y) {
        const uint8_t* px = tile->bytes.data() +
                            tile_offset(r.x0 - tx * kTileSize, y - ty * kTileSize);
        // Most layers are clear somewhere near the start: the look ends
        // there, as the stack is walked down for every band.
        for (int32_t x = r.x0; x < r.x1; ++x, px += 4) {
          if (px[3] != 255) return false;
        }
      }
    }
  }
  return true;
}

bool image_opaque_in(const PremulImage& image, PixelRect rect) {
  if (intersect(rect, image.bounds()) != rect) return false;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t* row = image.pixels.data() + size_t(y) * image.width;
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      if ((row[x] >> 24) != 255) return false;
    }
  }
  return true;
}

// --- Fill layers ---

void fill_layer_image(PremulImage& image, const LayerFill& fill) {
  if (const auto* solid = std::get_if<LayerFill::Solid>(&fill.value)) {
    const Rgba c = solid->color;
    uint32_t px = pack_rgba(c[0], c[1], c[2], c[3]);
    if (c[3] != 255) {
      const float a = static_cast<float>(c[3]) / 255.0f;
      const auto premul = [a](uint8_t v) {
        return static_cast<uint8_t>(std::floor(static_cast<float>(v) / 255.0f * a * 255.0f + 0.5f));
      };
      px = pack_rgba(premul(c[0]), premul(c[1]), premul(c[2]), c[3]);
    }
    std::fill(image.pixels.begin(), image.pixels.end(), px);
    return;
  }
  const Gradient& g = std::holds_alternative<LayerFill::Linear>(fill.value)
                          ? std::get<LayerFill::Linear>(fill.value).gradient
                          : std::get<LayerFill::Radial>(fill.value).gradient;
  fill_rect(image, make_gradient_shader(g), image.bounds());
}

// --- Compositing a layer image ---

void composite_layer_image(PremulImage& composite, const PremulImage& layer_image,
                           const Layer& layer, float opacity, const PremulImage* clip_base,
                           PixelRect rect) {
  rect = intersect(rect, composite.bounds());
  if (rect.empty() || layer_image.width != composite.width ||
      layer_image.height != composite.height) {
    return;
  }
  if (!layer.clip || !clip_base) {
    composite_image(composite, layer_image, rect, layer.blend, opacity);
    return;
  }
  // The clipped copy of the rectangle; the cached layer image stays as it is.
  const size_t w = static_cast<size_t>(rect.width());
  std::vector<uint32_t> clipped(w * static_cast<size_t>(rect.height()));
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    const size_t row = size_t(y) * composite.width + size_t(rect.x0);
    const uint32_t* src = layer_image.pixels.data() + row;
    const uint32_t* base = clip_base->pixels.data() + row;
    uint32_t* out = clipped.data() + size_t(y - rect.y0) * w;
    for (size_t i = 0; i < w; ++i) {
      const uint32_t b = base[i] >> 24, p = src[i];
      if (b == 255) {
        out[i] = p;
        continue;
      }
      uint32_t v = 0;
      for (int shift = 0; shift < 32; shift += 8)
        v |= div255(((p >> shift) & 255u) * b + 127u) << shift;
      out[i] = v;
    }
  }
  composite_pixels(composite, rect, clipped.data(), w, layer.blend, opacity);
}

// --- Adjustment layers ---

namespace {

// (c, a) → straight byte min(255, ⌊(c · 255 + ⌊a / 2⌋) / a⌋), a > 0.
const std::array<uint8_t, 65536>& unpremultiply_table() {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> t{};
    for (uint32_t a = 1; a < 256; ++a) {
      for (uint32_t c = 0; c < 256; ++c)
        t[a << 8 | c] = static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
    }
    return t;
  }();
  return table;
}

}  // namespace

namespace {

// Straight copy of part of the composite: (0, 0, 0, 0) where alpha is 0.
void straight_copy(const PremulImage& composite, PixelRect part, std::vector<uint8_t>& out) {
  const auto& unpremul = unpremultiply_table();
  const size_t w = static_cast<size_t>(part.width());
  out.resize(w * static_cast<size_t>(part.height()) * 4);
  uint8_t* o = out.data();
  for (int32_t y = part.y0; y < part.y1; ++y) {
    const uint32_t* row = composite.pixels.data() + size_t(y) * composite.width + size_t(part.x0);
    for (size_t x = 0; x < w; ++x, o += 4) {
      const uint32_t p = row[x], a = p >> 24;
      o[0] = unpremul[a << 8 | (p & 255u)];
      o[1] = unpremul[a << 8 | ((p >> 8) & 255u)];
      o[2] = unpremul[a << 8 | ((p >> 16) & 255u)];
      o[3] = static_cast<uint8_t>(a);
    }
  }
}

// The mask's strength at each pixel of `part`, row by row: the red channel
// where the mask has a pixel, full where it has none.
void mask_strength(const Raster& mask, PixelRect part, std::vector<uint8_t>& out) {
  const int64_t w = part.width();
  out.assign(size_t(w) * size_t(part.height()), 255);
  for (const auto& [key, tile] : mask.tiles()) {
    const int64_t tx = int64_t{key.tx} * kTileSize, ty = int64_t{key.ty} * kTileSize;
    const int64_t x0 = std::max<int64_t>(tx, part.x0),
                  x1 = std::min<int64_t>(tx + kTileSize, part.x1);
    const int64_t y0 = std::max<int64_t>(ty, part.y0),
                  y1 = std::min<int64_t>(ty + kTileSize, part.y1);
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* mrow = tile->bytes.data() + (y - ty) * kTileSize * 4;
      uint8_t* orow = out.data() + (y - part.y0) * w - part.x0;
      for (int64_t x = x0; x < x1; ++x) {
        const uint8_t* px = mrow + (x - tx) * 4;
        if (px[3] != 0) orow[x] = px[0];
      }
    }
  }
}

}  // namespace

void apply_adjustment_layer(PremulImage& composite, const Layer& layer, float opacity,
                            const PremulImage* clip_base, PixelRect rect) {
  rect = intersect(rect, composite.bounds());
  apply_adjustment_layer_into(composite, composite, layer, opacity, clip_base, rect, rect);
}

void apply_adjustment_layer_into(const PremulImage& below, PremulImage& out, const Layer& layer,
                                 float opacity, const PremulImage* clip_base, PixelRect read,
                                 PixelRect write) {
  read = intersect(read, below.bounds());
  write = intersect(intersect(write, read), out.bounds());
  if (write.empty() || !layer.adjustment || below.width != out.width ||
      below.height != out.height) {
    return;
  }
  const Adjustment& adjustment = *layer.adjustment;
  // v = round((after − before) · opacity + before), by (after, before) pair.
  std::array<uint8_t, 65536> mix;
  for (uint32_t aft = 0; aft < 256; ++aft) {
    for (uint32_t bef = 0; bef < 256; ++bef) {
      const float b = static_cast<float>(bef);
      mix[aft << 8 | bef] = round_byte((static_cast<float>(aft) - b) * opacity + b);
    }
  }
  const bool clipped = layer.clip && clip_base;
  const size_t w = static_cast<size_t>(write.width());
  std::vector<uint8_t> strength;
  // An adjustment that reads each pixel alone runs band by band, in buffers
  // that stay in the processor's cache, over the written area only; any other
  // sees the whole read area at once.
  const bool pointwise = compositor_detail::adjustment_is_pointwise(adjustment);
  if (pointwise) read = write;
  const int32_t band = pointwise ? 32 : read.height();
  std::vector<uint8_t> before, after;
  for (int32_t y0 = read.y0; y0 < read.y1; y0 += band) {
    const PixelRect in{read.x0, y0, read.x1, std::min(y0 + band, read.y1)};
    const PixelRect part = intersect(in, write);
    straight_copy(below, in, before);
    after = before;
    apply_adjustment(adjustment, after, static_cast<uint32_t>(in.width()),
                     static_cast<uint32_t>(in.height()),
                     PictureWindow{in.x0, in.y0, below.width, below.height});
    if (layer.mask) mask_strength(*layer.mask, part, strength);
    const uint8_t* m = layer.mask ? strength.data() : nullptr;
    for (int32_t y = part.y0; y < part.y1; ++y) {
      const size_t at = (size_t(y - in.y0) * size_t(in.width()) + size_t(part.x0 - in.x0)) * 4;
      const uint8_t* b = before.data() + at;
      const uint8_t* a = after.data() + at;
      const size_t offset = size_t(y) * out.width + size_t(part.x0);
      uint32_t* row = out.pixels.data() + offset;
      const uint32_t* base = clipped ? clip_base->pixels.data() + offset : nullptr;
      for (size_t x = 0; x < w; ++x, a += 4, b += 4) {
        const uint8_t mx = m ? *m++ : 255;
        if (base && (base[x] >> 24) == 0) {
          if (&below != &out) row[x] = below.pixels[offset + x];
          continue;
        }
        if (mx == 0) {
          if (&below != &out) row[x] = below.pixels[offset + x];
          continue;
        }
        if (mx == 255) {
          const uint32_t va = mix[uint32_t{a[3]} << 8 | b[3]];
          const auto channel = [&](int c) {
            return div255(uint32_t{mix[uint32_t{a[c]} << 8 | b[c]]} * va + 127u);
          };
          row[x] = channel(0) | channel(1) << 8 | channel(2) << 16 | va << 24;
          continue;
        }
        // The mask scales the adjustment's opacity as it scales an ordinary
        // layer's alpha: v = round((after − before) · opacity · m / 255 + before).
        const float scale = opacity * static_cast<float>(mx) / 255.0f;
        const auto straight = [&](int c) {
          const float bc = static_cast<float>(b[c]);
          return uint32_t{round_byte((static_cast<float>(a[c]) - bc) * scale + bc)};
        };
        const uint32_t va = straight(3);
        const auto channel = [&](int c) { return div255(straight(c) * va + 127u); };
        row[x] = channel(0) | channel(1) << 8 | channel(2) << 16 | va << 24;
      }
    }
  }
}

// --- Reach ---

namespace compositor_detail {

std::vector<bool> drawn_from_tiles(const std::vector<const Layer*>& stack,
                                   bool (*has_raster)(const Layer&)) {
  std::vector<bool> out(stack.size(), false);
  // Walking down, whether an entry above (up to the next ordinary layer
  // that is not clipped) is clipped to this one.
  bool clipped_above = false;
  for (size_t i = stack.size(); i-- > 0;) {
    const Layer& layer = *stack[i];
    if (layer.adjustment) {
      clipped_above = clipped_above || layer.clip;
      continue;
    }
    // A mask still stored as text counts: a document is judged before it is decoded.
    out[i] = !clipped_above && !layer.clip && !layer.fill && !layer.mask &&
             layer.mask_png.empty() && layer.styles.empty() && layer.strokes.empty() &&
             layer.texts.empty() && layer.images.empty() && has_raster(layer);
    clipped_above = layer.clip;
  }
  return out;
}

int64_t style_reach(const std::vector<LayerStyle>& styles, int64_t limit) {
  int64_t reach = 0;
  const auto radius = [](float v) { return int64_t{round_to<int32_t>(nan_max(v, 0.0f))}; };
  for (const LayerStyle& style : styles) {
    if (const auto* s = std::get_if<LayerStyle::DropShadow>(&style.value)) {
      const int64_t ox = round_to<int32_t>(s->offset.x), oy = round_to<int32_t>(s->offset.y);
      reach += radius(s->blur) + std::max(std::abs(ox), std::abs(oy));
    } else if (const auto* s = std::get_if<LayerStyle::Stroke>(&style.value)) {
      reach += radius(s->width);
    } else if (const auto* s = std::get_if<LayerStyle::Glow>(&style.value)) {
      reach += radius(s->blur);
    }
    if (reach >= limit) return limit;
  }
  return reach;
}

namespace {

// A displacement bound in pixels as a reach: one more for the truncation or
// rounding of the source position to a pixel, one more for the float error
// of the formula (far below a pixel at any picture size allowed); a bound
// that is not finite or not below `limit` is the whole picture.
int64_t moved_by(double bound, int64_t limit) {
  if (!(bound >= 0.0) || !(bound < static_cast<double>(limit))) return limit;
  return std::min<int64_t>(static_cast<int64_t>(std::ceil(bound)) + 2, limit);
}

}  // namespace

// Every kind states how far from a pixel its formula reads the picture below:
// the box of the blurs and noise reduction; for the warps, the largest
// distance between a pixel and its source position, found from the formula
// over the pixel centres of the picture (whose offsets from the centre are at
// most cx, cy on each axis and r = |d| / half-diagonal at most 1); the cell of
// halftone and pixelation. The kinds that place pixels by the picture's
// centre, size or grid run on a part with its place in the picture (see
// PictureWindow). The whole picture is the reach of the presets that gather
// it or read the pixel's index, and of a parameter at which the bound is not
// finite.
int64_t adjustment_reach(const Adjustment& adjustment, Size2u size) {
  const int64_t limit = std::max<int64_t>(size.width, size.height);
  const double cx = static_cast<double>(size.width) * 0.5, cy = static_cast<double>(size.height) * 0.5;
  const double half = std::max(cx, cy);
  const auto amount = [](float v) { return std::fabs(double{v}); };
  const int64_t reach = std::visit(
      [&](const auto& kind) -> int64_t {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, Adjustment::GaussianBlur>) {
          return kind.radius <= 0.05f ? 0 : gaussian_kernel(kind.radius).k;
        } else if constexpr (std::is_same_v<T, Adjustment::Bokeh>) {
          if (std::isnan(kind.radius)) return limit;
          return kind.radius <= 0.5f ? 0
                                     : round_to<int32_t>(std::min(kind.radius, kMaxBokehRadius));
        } else if constexpr (std::is_same_v<T, Adjustment::Denoise>) {
          return 3;  // the 7 × 7 neighbourhood
        } else if constexpr (std::is_same_v<T, Adjustment::MotionBlur>) {
          // Steps t = −n..n of half a pixel along the angle.
          if (std::isnan(kind.distance)) return limit;
          if (kind.distance <= 0.5f) return 0;
          const int64_t n =
              std::max(round_to<int32_t>(std::min(kind.distance, kMaxMotionBlurDistance)), 1);
          return moved_by(static_cast<double>(n) * 0.5, limit);
        } else if constexpr (std::is_same_v<T, Adjustment::Distortion>) {
          // d · (k − 1) = d · r² · amount, r ≤ 1.
          return moved_by(half * amount(kind.amount), limit);
        } else if constexpr (std::is_same_v<T, Adjustment::Sphere>) {
          // d · (1 / k − 1) with k = 1 − (1 − r²) · amount between 1 and
          // 1 − amount: unbounded from amount 1 on.
          const double a = double{kind.amount};
          if (!(a < 1.0)) return limit;
          return moved_by(half * std::fabs(a / (1.0 - a)), limit);
        } else if constexpr (std::is_same_v<T, Adjustment::Vortex>) {
          // A turn by (1 − r) · θ at distance r · R moves by at most
          // r · R · min(2, (1 − r) · |θ|) ≤ R · min(2, |θ| / 4).
          const double theta = amount(kind.angle) * 3.141592653589793 / 180.0;
          return moved_by(std::hypot(cx, cy) * std::min(2.0, theta / 4.0), limit);
        } else if constexpr (std::is_same_v<T, Adjustment::ArcWarp>) {
          return moved_by(amount(kind.amount) * static_cast<double>(size.height) * 0.3, limit);
        } else if constexpr (std::is_same_v<T, Adjustment::Wave>) {
          return moved_by(amount(kind.amplitude), limit);
        } else if constexpr (std::is_same_v<T, Adjustment::ChromaticAberration>) {
          return moved_by(0.04 * amount(kind.amount) * half, limit);
        } else if constexpr (std::is_same_v<T, Adjustment::RadialBlur>) {
          // Samples from d down to d · (1 − amount).
          if (std::isnan(kind.amount)) return limit;
          return moved_by(half * std::min(double{kind.amount}, 1.0), limit);
        } else if constexpr (std::is_same_v<T, Adjustment::Halftone>) {
          // A pixel reads its cell's centre, half a diagonal away.
          return moved_by(amount(kind.cell) * 0.7071067811865476, limit);
        } else if constexpr (std::is_same_v<T, Adjustment::Pixelate>) {
          if (std::isnan(kind.block)) return limit;
          return moved_by(static_cast<double>(round_to<uint32_t>(kind.block)), limit);
        } else if constexpr (std::is_same_v<T, Adjustment::Vignette>) {
          return 0;  // each pixel alone, by its place in the picture
        } else if constexpr (std::is_same_v<T, Adjustment::Preset>) {
          if (kind.preset <= AdjustmentPreset::Invert) return 0;
          if (kind.preset == AdjustmentPreset::Sharpen) return 1;
          if (kind.preset == AdjustmentPreset::Blur) return 2;
          return limit;
        } else {
          return adjustment_is_pointwise(adjustment) ? 0 : limit;
        }
      },
      adjustment.value);
  return std::min(reach, limit);
}

// Presets 0–6 read each pixel alone; the others read neighbours, the pixel
// index (film grain), the picture size (vintage) or the whole picture
// (automatic levels), and so do the spatial kinds and the vignette.
bool adjustment_is_pointwise(const Adjustment& adjustment) {
  return std::visit(
      [](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, Adjustment::Preset>) {
          return kind.preset <= AdjustmentPreset::Invert;
        }
        return std::is_same_v<T, Adjustment::Levels> ||
               std::is_same_v<T, Adjustment::HueSaturation> ||
               std::is_same_v<T, Adjustment::Curves> || std::is_same_v<T, Adjustment::CurvesFree> ||
               std::is_same_v<T, Adjustment::Duotone> || std::is_same_v<T, Adjustment::Exposure> ||
               std::is_same_v<T, Adjustment::Vibrance> ||
               std::is_same_v<T, Adjustment::WhiteBalance> ||
               std::is_same_v<T, Adjustment::ChannelMixerBw>;
      },
      adjustment.value);
}

}  // namespace compositor_detail
}  // namespace morv
