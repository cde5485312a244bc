// One 8-bit coverage texture holding rasterised glyphs, packed in shelves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morv {

struct TexelRect {
  uint16_t u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  friend bool operator==(const TexelRect&, const TexelRect&) = default;
};

// Coverage bytes row by row, kWidth wide. The atlas only grows downwards,
// so a glyph once added keeps its texels until clear(); one texel of empty
// space separates glyphs so that filtered sampling does not bleed.
class GlyphAtlas {
 public:
  static constexpr uint32_t kWidth = 2048;
  static constexpr uint32_t kMaxHeight = 16384;  // texel coordinates fit 16 bits

  GlyphAtlas();

  // Copies a tight w × h coverage bitmap in; none when it cannot fit.
  std::optional<TexelRect> add(uint32_t w, uint32_t h, std::span<const uint8_t> coverage);
  // Forgets every glyph and shrinks back to the initial height.
  void clear();

  uint32_t width() const { return kWidth; }
  uint32_t height() const { return height_; }
  // Rows below this hold no glyph yet.
  uint32_t used_height() const { return next_y_; }
  std::span<const uint8_t> coverage() const { return texels_; }
  // Changes with every change of the bytes or the size.
  uint64_t version() const { return version_; }

 private:
  struct Shelf {
    uint32_t y, height, x;
  };
  std::vector<Shelf> shelves_;
  std::vector<uint8_t> texels_;
  uint32_t height_ = 0;
  uint32_t next_y_ = 0;
  uint64_t version_ = 1;
};

}  // namespace morv
