/*
 * Compares update_selection_mask with a slow pixel-by-pixel model of the same rules. covered
 * decides whether a shape holds a pixel, reference_update combines that answer with the old alpha
 * for each mode, and the randomised test runs both on equal starting masks and compares the tiles
 * and pixels left behind. A second test pins down box rounding, empty areas, tile creation and the
 * generation counter by hand. Selection strength lives in the alpha byte, the top eight bits of a
 * pixel.
 */
#include "editing/selection_mask.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace morv {
namespace {

// The per-pixel rule the row-span update must reproduce exactly.
bool covered(const MaskCoverage& c, int32_t x, int32_t y) {
  // Shapes are sampled at the pixel centre, so pixel 10 is tested at 10.5.
  const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
  // The caller visits only pixels in the box, so a rectangle takes each one there, even those its
  // edge merely touches.
  if (std::holds_alternative<RectCoverage>(c)) return true;
  if (const auto* e = std::get_if<EllipseCoverage>(&c)) {
    // Written as a negation so that a NaN radius is refused along with zero and negative ones,
    // before the divisions below.
    if (!(e->radii.x > 0.0f && e->radii.y > 0.0f)) return false;
    const float u = (px - e->centre.x) / e->radii.x;
    const float v = (py - e->centre.y) / e->radii.y;
    return u * u + v * v <= 1.0f;
  }
  if (const auto* p = std::get_if<PolygonCoverage>(&c)) {
    return p->points.size() > 2 && polygon_contains(p->points, {px, py});
  }
  for (const auto& b : std::get<BoxUnionCoverage>(c).boxes) {
    // Both edges are inclusive: a centre lying exactly on max still counts.
    if (b.min.x <= px && px <= b.max.x && b.min.y <= py && py <= b.max.y) return true;
  }
  return false;
}

void reference_update(Raster& mask, uint32_t w, uint32_t h, Vec2 min, Vec2 max,
                      const MaskCoverage& c, SelectionMode mode) {
  // With the mask emptied first, the old alpha reads 0 and Replace can share the max step with
  // Add.
  if (mode == SelectionMode::Replace) mask = Raster{};
  const PixelBox box = pixel_box_of(min, max, w, h);
  auto inside = [&](int32_t x, int32_t y) {
    return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
  };
  if (mode == SelectionMode::Intersect) {
    // Intersect must also clear what lies outside the box, which the main loop never visits.
    // Walking the existing tiles is enough, because a pixel without a tile has no alpha to remove.
    for (const TileKey k : mask.sorted_keys()) {
      for (int32_t y = k.ty * 256; y < k.ty * 256 + 256; ++y) {
        for (int32_t x = k.tx * 256; x < k.tx * 256 + 256; ++x) {
          if (!inside(x, y) && (mask.get_pixel(x, y) >> 24) != 0) {
            mask.set_pixel(x, y, pack_rgba(255, 255, 255, 0));
          }
        }
      }
    }
  }
  for (int32_t y = box.y0; y < box.y1; ++y) {
    for (int32_t x = box.x0; x < box.x1; ++x) {
      const int a = static_cast<int>(mask.get_pixel(x, y) >> 24);
      const int cv = covered(c, x, y) ? 255 : 0;
      int n = 0;
      switch (mode) {
        case SelectionMode::Replace:
        case SelectionMode::Add: n = std::max(a, cv); break;
        // Coverage is 0 or 255, so an old alpha of 90 becomes 0 where covered and stays 90
        // elsewhere. Intersect does the reverse: min(90, 255) keeps 90 and min(90, 0) clears it.
        case SelectionMode::Subtract: n = std::max(a - cv, 0); break;
        case SelectionMode::Intersect: n = std::min(a, cv); break;
      }
      // Unchanged pixels are not written, so that subtracting from an unset pixel (0 stays 0) adds
      // no tile. The test compares tile keys as well as pixels.
      if (n != a) mask.set_pixel(x, y, pack_rgba(255, 255, 255, static_cast<uint8_t>(n)));
    }
  }
}

// Existing selections with soft alphas, spread over a few tiles (some left
// untouched by any later shape) so every mode meets set and unset pixels.
Raster starting_mask(std::mt19937& rng) {
  // The result depends only on the generator's state; the test relies on this to build the same
  // mask twice.
  Raster m;
  std::uniform_int_distribution<int> pos(-40, 620), size(1, 200), alpha(1, 255);
  for (int i = 0; i < 4; ++i) {
    const int x0 = pos(rng), y0 = pos(rng), w = size(rng), h = size(rng);
    const uint8_t a = static_cast<uint8_t>(i == 0 ? 255 : alpha(rng));
    for (int y = std::max(y0, 0); y < std::min(y0 + h, 560); ++y)
      for (int x = std::max(x0, 0); x < std::min(x0 + w, 600); ++x)
        m.set_pixel(x, y, pack_rgba(255, 255, 255, a));
  }
  // Tiles are 256 wide, so this pixel falls in tile 3, while a 600 by 560 page ends in tile 2.
  // Intersect has to clear it all the same.
  m.set_pixel(900, 900, pack_rgba(255, 255, 255, 90));  // a tile off the page
  return m;
}

TEST(SelectionMask, RowSpansMatchThePerPixelRuleInEveryMode) {
  constexpr uint32_t kW = 600, kH = 560;  // crosses tile edges at 256 and 512
  std::mt19937 rng(27);
  // Coordinates run past the page on each side, so shapes also get clipped.
  std::uniform_real_distribution<float> coord(-60.0f, 660.0f);
  for (int round = 0; round < 12; ++round) {
    const Vec2 a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
    const Vec2 mn{std::fmin(a.x, b.x), std::fmin(a.y, b.y)};
    const Vec2 mx{std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
    std::vector<Vec2> poly;
    // Polygons grow from 3 points in round 0 to 36 in round 11, and random points make their sides
    // cross.
    for (int i = 0; i < 3 + round * 3; ++i) poly.push_back({coord(rng), coord(rng)});
    Vec2 pmin = poly[0], pmax = poly[0];
    for (Vec2 p : poly) {
      pmin = {std::fmin(pmin.x, p.x), std::fmin(pmin.y, p.y)};
      pmax = {std::fmax(pmax.x, p.x), std::fmax(pmax.y, p.y)};
    }
    std::vector<BoxUnionCoverage::Box> boxes;
    // The bounds start inside out so that the first box replaces them.
    Vec2 umin{1e9f, 1e9f}, umax{-1e9f, -1e9f};
    for (int i = 0; i < 5; ++i) {
      const Vec2 c{coord(rng), coord(rng)};
      const BoxUnionCoverage::Box bx{c, {c.x + 80.5f, c.y + 40.25f}};
      boxes.push_back(bx);
      umin = {std::fmin(umin.x, bx.min.x), std::fmin(umin.y, bx.min.y)};
      umax = {std::fmax(umax.x, bx.max.x), std::fmax(umax.y, bx.max.y)};
    }
    struct Shape {
      const char* name;
      Vec2 min, max;
      MaskCoverage coverage;
    };
    // Each shape's min and max must enclose its coverage, since pixels outside that box count as
    // uncovered.
    const Shape shapes[] = {
        {"rectangle", mn, mx, RectCoverage{}},
        {"ellipse", mn, mx, EllipseCoverage{(mn + mx) * 0.5f, (mx - mn) * 0.5f}},
        {"polygon", pmin, pmax, PolygonCoverage{poly}},
        {"boxes", umin, umax, BoxUnionCoverage{boxes}},
    };
    for (const Shape& s : shapes) {
      for (int m = 0; m < 4; ++m) {
        // A mask holding its tiles alone lends their memory to the one that
        // replaces it; tiles shared with a copy must stay as the copy shows them.
        for (const bool alone : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "round " << round << ' ' << s.name << " mode " << m
                                            << (alone ? " alone" : " shared"));
          std::mt19937 start_rng(static_cast<unsigned>(round * 7 + m));
          // A copy of the generator before use yields an equal mask that shares no tiles with the
          // first.
          std::mt19937 again = start_rng;
          Raster fast = starting_mask(start_rng);
          // In the shared case this copy has to be taken before the update, as it is both the
          // reference's start and the second holder of the tiles.
          Raster ref = alone ? starting_mask(again) : fast;
          const auto mode = static_cast<SelectionMode>(m);
          update_selection_mask(fast, kW, kH, s.min, s.max, s.coverage, mode);
          reference_update(ref, kW, kH, s.min, s.max, s.coverage, mode);
          EXPECT_EQ(fast.sorted_keys(), ref.sorted_keys());
          EXPECT_TRUE(fast == ref);
        }
      }
    }
  }
}

TEST(SelectionMask, PixelBoxAndWhatAnEmptyAreaLeaves) {
  // The documented corner case: (10.2, 10.7)–(12.1, 11.0) covers x 10…12 at y 10.
  Raster m;
  update_selection_mask(m, 100, 100, {10.2f, 10.7f}, {12.1f, 11.0f}, RectCoverage{},
                        SelectionMode::Replace);
  // The box's upper ends are exclusive: 12.1 gives x1 = 13, and 11.0, already whole, gives y1 =
  // 11.
  EXPECT_EQ(pixel_box_of({10.2f, 10.7f}, {12.1f, 11.0f}, 100, 100), (PixelBox{10, 10, 13, 11}));
  EXPECT_EQ(m.get_pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(m.get_pixel(12, 10), 0xFFFFFFFFu);
  EXPECT_EQ(m.get_pixel(13, 10) >> 24, 0u);
  EXPECT_EQ(m.get_pixel(10, 11) >> 24, 0u);
  // NaN becomes 0 and yields no columns, while -5 and 1e30 clamp to the rows 0 and 80.
  EXPECT_EQ(pixel_box_of({NAN, -5}, {NAN, 1e30f}, 100, 80), (PixelBox{0, 0, 0, 80}));

  Raster full;
  update_selection_mask(full, 100, 100, {0, 0}, {100, 100}, RectCoverage{}, SelectionMode::Add);
  struct Case {
    SelectionMode mode;
    bool keeps;
  };
  // The box at 200 misses the 100 pixel page. An empty shape clears under Replace and Intersect
  // and leaves the mask alone under Add and Subtract.
  for (const Case c : {Case{SelectionMode::Replace, false}, Case{SelectionMode::Add, true},
                       Case{SelectionMode::Subtract, true}, Case{SelectionMode::Intersect, false}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Raster r = full;
    update_selection_mask(r, 100, 100, {200, 200}, {300, 300}, RectCoverage{}, c.mode);
    EXPECT_EQ(r.get_pixel(50, 50) >> 24, c.keeps ? 255u : 0u);
    // A zero-radius ellipse covers nothing either.
    Raster e = full;
    update_selection_mask(e, 100, 100, {5, 5}, {5, 40}, EllipseCoverage{{5, 22.5f}, {0, 17.5f}},
                          c.mode);
    EXPECT_EQ(e.get_pixel(5, 20) >> 24, c.keeps ? 255u : 0u);
  }
  // Subtracting from nothing and replacing with nothing create no tile.
  Raster none;
  update_selection_mask(none, 100, 100, {0, 0}, {50, 50}, RectCoverage{}, SelectionMode::Subtract);
  EXPECT_TRUE(none.empty());
  update_selection_mask(none, 100, 100, {0, 0}, {50, 50}, PolygonCoverage{}, SelectionMode::Replace);
  EXPECT_TRUE(none.empty());
  // The raster's generation moves, so the overlay rebuilds.
  const uint64_t before = full.generation();
  update_selection_mask(full, 100, 100, {0, 0}, {10, 10}, RectCoverage{}, SelectionMode::Subtract);
  EXPECT_NE(full.generation(), before);
}

}  // namespace
}  // namespace morv
