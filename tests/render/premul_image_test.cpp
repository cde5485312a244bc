/*
 * Checks that draw_over blends one premultiplied image over another with rounding, and touches
 * only the area both images share.
 */
#include "render/premul_image.hpp"

#include <gtest/gtest.h>

#include "model/raster.hpp"

namespace morv {
namespace {

TEST(PremulImage, DrawOverIsSourceOverInOurByteOrder) {
  PremulImage dst(4, 1), src(4, 1);
  dst.pixels = {pack_rgba(0, 0, 200, 255), pack_rgba(0, 0, 200, 255), pack_rgba(0, 0, 200, 255),
                pack_rgba(10, 20, 30, 40)};
  src.pixels = {0u, pack_rgba(100, 0, 0, 128), pack_rgba(1, 2, 3, 255), pack_rgba(5, 6, 7, 8)};
  draw_over(dst, src);
  EXPECT_EQ(dst.pixels[0], pack_rgba(0, 0, 200, 255)) << "transparent source";
  EXPECT_EQ(dst.pixels[1], pack_rgba(100, 0, 100, 255)) << "200 × 127 / 255 rounded";
  EXPECT_EQ(dst.pixels[2], pack_rgba(1, 2, 3, 255)) << "opaque source replaces";
  // The destination is scaled by (255 - 8) / 255 before adding: 10 becomes 9.7, rounded to 10,
  // plus 5 is 15.
  EXPECT_EQ(dst.pixels[3], pack_rgba(15, 25, 36, 47));
}

TEST(PremulImage, DrawOverCoversTheSharedArea) {
  PremulImage dst(3, 2), src(2, 3);
  for (uint32_t& p : src.pixels) p = 0xffffffffu;
  draw_over(dst, src);
  EXPECT_EQ(dst.pixels, (PixelVector{~0u, ~0u, 0u, ~0u, ~0u, 0u}));
  PremulImage broken(2, 2);
  // Three pixels no longer match 2 × 2, and nothing may be drawn.
  broken.pixels.pop_back();
  draw_over(broken, src);
  EXPECT_EQ(broken.pixels, (PixelVector{0u, 0u, 0u})) << "size invariant broken";
}

}  // namespace
}  // namespace morv
