/*
 * Packs glyph bitmaps left to right on horizontal shelves stacked downwards in one texture of
 * fixed width. A bitmap goes on the lowest fitting shelf or opens a new one at next_y_, and the
 * texture grows once next_y_ passes its height. A rejected bitmap leaves shelves, texels and
 * version unchanged.
 */
#include "render/text/glyph_atlas.hpp"

#include <algorithm>
#include <cstring>

namespace morv {
namespace {

constexpr uint32_t kInitialHeight = 256;
constexpr uint32_t kGap = 1;

}  // namespace

GlyphAtlas::GlyphAtlas() { clear(); }

void GlyphAtlas::clear() {
  shelves_.clear();
  height_ = kInitialHeight;
  next_y_ = kGap;
  texels_.assign(size_t{kWidth} * height_, 0);
  ++version_;
}

std::optional<TexelRect> GlyphAtlas::add(uint32_t w, uint32_t h,
                                         std::span<const uint8_t> coverage) {
  if (w == 0 || h == 0 || w + 2 * kGap > kWidth || h + 2 * kGap > kMaxHeight ||
      coverage.size() != size_t{w} * h) {
    return std::nullopt;
  }
  // The lowest shelf that fits without wasting more than half its height.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_) {
    // For h = 10 this accepts shelves 10 to 16 texels high; the x test also keeps a gap at the
    // right edge.
    if (s.height >= h && s.height <= h + h / 2 + 1 && kWidth - s.x >= w + kGap &&
        (!best || s.height < best->height)) {
      best = &s;
    }
  }
  if (!best) {
    if (next_y_ + h + kGap > kMaxHeight) return std::nullopt;
    shelves_.push_back({next_y_, h, kGap});
    next_y_ += h + kGap;
    best = &shelves_.back();
  }
  if (next_y_ > height_) {
    uint32_t grown = height_;
    while (grown < next_y_) grown = std::min(grown * 2, kMaxHeight);
    // The width never changes, so appending zeroed rows leaves existing glyphs at their offsets.
    texels_.resize(size_t{kWidth} * grown, 0);
    height_ = grown;
  }
  const uint32_t x = best->x;
  const uint32_t y = best->y;
  best->x += w + kGap;
  for (uint32_t row = 0; row < h; ++row) {
    std::memcpy(&texels_[size_t{y + row} * kWidth + x], &coverage[size_t{row} * w], w);
  }
  ++version_;
  return TexelRect{static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + w),
                   static_cast<uint16_t>(y + h)};
}

}  // namespace morv
