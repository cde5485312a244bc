/*
 * Checks layer masks, drop shadows, strokes, glows and mask colouring on small images whose
 * results can be worked out by hand. The style tests build a premultiplied layer, pass it with a
 * list of styles to apply_layer_styles, and compare single pixels or the whole returned image.
 * stroke_ring_plane is also compared with searched_ring, which looks at the neighbours of each
 * pixel directly.
 */
#include "render/layer_styles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace morv {
namespace {

using Plane = std::vector<uint8_t>;

constexpr uint32_t kRed = 0xff0000ffu;  // premultiplied (255, 0, 0, 255)

// The pairs are (x, y) and must lie inside w × h, because the index is not checked. Pixels not
// listed stay 0.
PremulImage with_pixels(uint32_t w, uint32_t h, std::initializer_list<std::pair<int, int>> at,
                        uint32_t value = kRed) {
  PremulImage image(w, h);
  for (auto [x, y] : at) image.pixels[size_t(y) * w + x] = value;
  return image;
}

uint32_t at(const PremulImage& image, int x, int y) {
  return image.pixels[size_t(y) * image.width + x];
}

TEST(LayerMask, ScalesByTheRedByteWhereTheMaskHasAlpha) {
  const uint32_t layer = pack_rgba(200, 100, 50, 255);
  PremulImage image(300, 1);
  for (uint32_t& p : image.pixels) p = layer;
  Raster mask;
  mask.set_pixel(0, 0, pack_rgba(0, 0, 0, 255));
  // All four channels are scaled by 128 / 255 and rounded: 200 gives 100.4, stored as 100, and the
  // alpha of 255 gives 128.
  mask.set_pixel(1, 0, pack_rgba(128, 0, 0, 255));
  mask.set_pixel(2, 0, pack_rgba(0, 0, 0, 0));
  mask.set_pixel(3, 0, pack_rgba(128, 7, 7, 1));
  mask.set_pixel(-1, 0, pack_rgba(0, 0, 0, 255));  // outside the image
  apply_layer_mask(image, mask);
  EXPECT_EQ(at(image, 0, 0), 0u) << "hidden";
  EXPECT_EQ(at(image, 1, 0), pack_rgba(100, 50, 25, 128));
  EXPECT_EQ(at(image, 2, 0), layer) << "transparent mask pixel";
  EXPECT_EQ(at(image, 3, 0), pack_rgba(100, 50, 25, 128)) << "any non-zero alpha uses red";
  EXPECT_EQ(at(image, 4, 0), layer) << "unpainted pixel of a mask tile";
  EXPECT_EQ(at(image, 299, 0), layer) << "no mask tile there";
}

TEST(LayerStyles, DropShadowIsAHardCopyUnderTheLayer) {
  PremulImage layer(16, 16);
  for (int y = 2; y <= 4; ++y) {
    for (int x = 2; x <= 4; ++x) layer.pixels[y * 16 + x] = kRed;
  }
  // Opacity 128 premultiplies the blue 255 to 128. The offset moves columns and rows 2 to 4 onto 6
  // to 8, so shape and shadow do not overlap and each can be checked alone.
  const PremulImage out =
      apply_layer_styles(layer, {LayerStyle::DropShadow{{0, 0, 255, 128}, {4, 4}, 0}});
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool shape = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      const bool shadow = x >= 6 && x <= 8 && y >= 6 && y <= 8;
      const uint32_t want = shape ? kRed : shadow ? pack_rgba(0, 0, 128, 128) : 0u;
      ASSERT_EQ(at(out, x, y), want) << x << "," << y;
    }
  }
}

TEST(LayerStyles, DropShadowOffsets) {
  const PremulImage layer = with_pixels(12, 12, {{5, 5}});
  const uint32_t black = pack_rgba(0, 0, 0, 255);
  // 2.5 rounds to 3 and -2.5 to -3, which takes the shadow from (5, 5) to (8, 2).
  PremulImage out =
      apply_layer_styles(layer, {LayerStyle::DropShadow{{0, 0, 0, 255}, {2.5f, -2.5f}, 0}});
  EXPECT_EQ(at(out, 8, 2), black) << "halves round away from zero";
  out = apply_layer_styles(layer, {LayerStyle::DropShadow{{0, 0, 0, 255}, {-1e9f, 0}, 0}});
  EXPECT_EQ(out, layer) << "shifted out of the image";

  // A NaN offset does not move the shadow: it shows through a half-covered pixel.
  const PremulImage half = with_pixels(12, 12, {{5, 5}}, pack_rgba(64, 0, 0, 128));
  out = apply_layer_styles(half, {LayerStyle::DropShadow{{0, 0, 0, 255}, {NAN, NAN}, 0}});
  // The shadow has the layer's own alpha of 128 and lies beneath it, so 128 + 64 = 192 is
  // expected. The other 143 of the 144 pixels must stay clear.
  EXPECT_EQ(premul_alpha(at(out, 5, 5)), 128 + (128 * 127 + 127) / 255);
  EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), 0u), 143);
}

TEST(LayerStyles, StrokeRing) {
  const PremulImage layer = with_pixels(11, 11, {{5, 5}});
  const Rgba green{0, 255, 0, 255};
  // Widths of 0.4 and NaN leave the layer unchanged, while 0.5 below already draws a ring of
  // radius 1.
  EXPECT_EQ(apply_layer_styles(layer, {LayerStyle::Stroke{green, 0.4f}}), layer);
  EXPECT_EQ(apply_layer_styles(layer, {LayerStyle::Stroke{green, NAN}}), layer);
  const PremulImage out = apply_layer_styles(layer, {LayerStyle::Stroke{green, 0.5f}});
  const uint32_t g = pack_rgba(0, 255, 0, 255);
  PremulImage want = with_pixels(11, 11, {{5, 4}, {4, 5}, {6, 5}, {5, 6}}, g);
  want.pixels[5 * 11 + 5] = kRed;
  EXPECT_EQ(out, want) << "the four neighbours at distance 1, not the diagonals";

  // The ring never covers a pixel that has alpha.
  PremulImage faint = layer;
  // Alpha 1 is enough to count as shape. Radius 3 from column 6 reaches column 9 and stops before
  // 10; from column 5 alone it would end at 8.
  faint.pixels[5 * 11 + 6] = pack_rgba(0, 0, 1, 1);
  const PremulImage ringed = apply_layer_styles(faint, {LayerStyle::Stroke{green, 3}});
  EXPECT_EQ(at(ringed, 6, 5), pack_rgba(0, 0, 1, 1));
  EXPECT_EQ(at(ringed, 8, 5), g);
  EXPECT_EQ(at(ringed, 9, 5), g) << "3 from the faint pixel";
  EXPECT_EQ(at(ringed, 10, 5), 0u);
}

// The ring by the plain neighbourhood search, for comparison.
Plane searched_ring(const Plane& alpha, int w, int h, int r) {
  // A clear pixel joins the ring when a pixel with alpha lies within r of it. Distances are
  // compared as squared integers, so no rounding can blur the boundary.
  Plane ring(alpha.size(), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (alpha[y * w + x] != 0) continue;
      bool hit = false;
      for (int dy = -r; dy <= r && !hit; ++dy) {
        for (int dx = -r; dx <= r && !hit; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The bounds tests come before the read of alpha, so short-circuiting keeps the index
          // inside the plane.
          hit = dx * dx + dy * dy <= r * r && nx >= 0 && ny >= 0 && nx < w && ny < h &&
                alpha[ny * w + nx] != 0;
        }
      }
      if (hit) ring[y * w + x] = 255;
    }
  }
  return ring;
}

TEST(LayerStyles, StrokeRingMatchesTheNeighbourhoodSearch) {
  std::mt19937 rng(7);
  Plane alpha(64 * 48, 0);
  // About 2 pixels in 100 get an alpha from 1 to 255, and the fixed seed repeats the same pattern
  // on each run.
  for (uint8_t& a : alpha) a = rng() % 100 < 2 ? uint8_t(1 + rng() % 255) : 0;
  for (int r : {1, 2, 3, 5, 8, 13}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(stroke_ring_plane(alpha, 64, 48, r), searched_ring(alpha, 64, 48, r));
  }
  EXPECT_EQ(stroke_ring_plane(Plane(64 * 48, 0), 64, 48, 5), Plane(64 * 48, 0));
  // In a single column, radius 2 around row 1 must fill rows 0, 2 and 3.
  const Plane column = {0, 9, 0, 0, 0, 0};  // 1 × 6
  EXPECT_EQ(stroke_ring_plane(column, 1, 6, 2), searched_ring(column, 1, 6, 2));
}

TEST(LayerStyles, HugeStrokeWidthIsBoundedByTheDiagonal) {
  const PremulImage layer = with_pixels(256, 256, {{3, 250}, {100, 100}});
  const Rgba c{9, 9, 9, 255};
  // Opposite corner pixels are 255 × √2, about 360.6, apart, so 363 already reaches the whole
  // image and a larger width can add nothing.
  const PremulImage diag = apply_layer_styles(layer, {LayerStyle::Stroke{c, 363}});
  EXPECT_EQ(apply_layer_styles(layer, {LayerStyle::Stroke{c, 1e9f}}), diag);
  EXPECT_EQ(at(diag, 255, 0), pack_rgba(9, 9, 9, 255));
}

TEST(LayerStyles, Glows) {
  PremulImage layer(6, 1);
  layer.pixels = {0u, kRed, pack_rgba(100, 0, 0, 128), kRed, 0u, 0u};
  const Rgba green{0, 255, 0, 255};
  EXPECT_EQ(apply_layer_styles(layer, {LayerStyle::Glow{green, 0, false}}), layer);
  const PremulImage inner = apply_layer_styles(layer, {LayerStyle::Glow{green, 0, true}});
  for (int x : {0, 1, 3, 4}) EXPECT_EQ(at(inner, x, 0), layer.pixels[x]) << x;
  EXPECT_GT((at(inner, 2, 0) >> 8) & 255, 0u) << "glow over the partly covered pixel";
  // The glow's strength is what the pixel lacks, 255 - 128 = 127. Blending it with 128 gives 128 +
  // 127 - 64 = 191.
  EXPECT_EQ(premul_alpha(at(inner, 2, 0)), 128 + 127 - (127 * 128 + 127) / 255);

  // Pixel 5 is two away from the opaque pixel 3, so a blur of 1 must not reach it.
  const PremulImage outer = apply_layer_styles(layer, {LayerStyle::Glow{green, 1, false}});
  EXPECT_EQ(at(outer, 1, 0), kRed);
  EXPECT_NE(at(outer, 0, 0), 0u);
  EXPECT_EQ(at(outer, 5, 0), 0u) << "beyond the blur";
}

TEST(LayerStyles, EachStyleSeesTheOnesBefore) {
  const PremulImage layer = with_pixels(16, 16, {{5, 5}});
  const uint32_t ring = pack_rgba(0, 255, 0, 255);
  // The order of the list matters: the stroke runs on a result that already holds the shadow at
  // (9, 9), so it rings both pixels.
  const PremulImage out = apply_layer_styles(
      layer,
      {LayerStyle::DropShadow{{0, 0, 0, 255}, {4, 4}, 0}, LayerStyle::Stroke{{0, 255, 0, 255}, 1}});
  EXPECT_EQ(at(out, 6, 5), ring);
  EXPECT_EQ(at(out, 10, 9), ring) << "the shadow is outlined too";
  EXPECT_EQ(at(out, 9, 9), pack_rgba(0, 0, 0, 255));
}

TEST(LayerStyles, ColorizeMask) {
  // The colour's alpha is scaled by the mask first: 128 × 128 / 255 rounds to 64, and red is
  // premultiplied by that.
  const PremulImage img = colorize_mask({255, 0, 128, 7}, {255, 0, 0, 128}, 3, 1);
  EXPECT_EQ(img.pixels,
            (PixelVector{pack_rgba(128, 0, 0, 128), 0u, pack_rgba(64, 0, 0, 64)}))
      << "values past width × height are ignored";
  EXPECT_EQ(colorize_mask({255}, {1, 2, 3, 4}, 2, 2).pixels.size(), 4u);
}

}  // namespace
}  // namespace morv
