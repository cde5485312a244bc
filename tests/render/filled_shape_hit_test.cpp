// The hit test of filled shapes against the compositor that paints them: a
// pixel the fill covers whole is hit at its centre, and a pixel the fill
// leaves empty is hit only where its outline is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compositor_fixture.hpp"
#include "editing/hit.hpp"
#include "editing/shapes.hpp"

namespace morv::test {
namespace {

constexpr uint32_t kSide = 64;

std::vector<std::pair<std::string, Stroke>> filled_shapes() {
  constexpr Rgba kColor{20, 90, 200, 255};
  std::vector<std::pair<std::string, Stroke>> out;
  const ShapeKind kinds[] = {ShapeKind::Rectangle, ShapeKind::Ellipse, ShapeKind::Polygon,
                             ShapeKind::Star};
  for (ShapeKind kind : kinds) {
    // Opposite corners (6, 9) and (57, 52) give a 51 by 43 box, inside the 64 pixel page and not
    // square, so mixing up width and height would show.
    out.emplace_back("shape " + std::to_string(static_cast<int>(kind)),
                     build_shape_stroke(kind, {6, 9}, {57, 52}, kColor, 1, true, 5));
  }
  for (size_t i = 0; i < kStampShapeCount; ++i) {
    const auto shape = static_cast<StampShape>(i);
    Stroke stamp = build_stamp_stroke(shape, {32, 32}, 50, kColor, 1, true);
    // A stamp built without a fill paints no inside, so the rule tested here does not apply to it
    // and it is left out.
    if (stamp.fill) out.emplace_back(std::string(stamp_shape_name(shape)), std::move(stamp));
  }
  return out;
}

TEST_F(CompositorTest, FilledShapesAreHitWhereTheirFillIsPainted) {
  for (auto& [name, stroke] : filled_shapes()) {
    SCOPED_TRACE(name);
    stroke.id = 1;
    Layer layer;
    // The stroke is copied into the layer, not moved, because the loops below still ask the hit
    // test about it.
    layer.strokes.push_back(stroke);
    std::vector<Layer> layers;
    layers.push_back(std::move(layer));
    const std::optional<PremulImage> image = fresh(document_of(kSide, kSide, std::move(layers)));
    ASSERT_TRUE(image);
    size_t inside_hits = 0;
    size_t wrong = 0;
    std::string first_wrong;
    // Mismatches are counted instead of asserted per pixel: a broken shape could fail at up to 64
    // * 64 = 4096 of them. The first in row order is kept for the message.
    const auto expect = [&](bool got, bool want, uint32_t x, uint32_t y) {
      if (got == want) return;
      if (wrong++ == 0) first_wrong = std::to_string(x) + ", " + std::to_string(y);
    };
    for (uint32_t y = 0; y < kSide; ++y) {
      for (uint32_t x = 0; x < kSide; ++x) {
        const Vec2 centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        const uint8_t alpha = pixel_at(*image, int(x), int(y))[3];
        const bool on_outline = stroke_hits_point(stroke.points, centre, 0.0f);
        // Only alpha 255 and 0 are judged. A partly covered pixel has the edge running through it,
        // so its centre may lie on either side.
        if (alpha == 255) {
          expect(stroke_hits(stroke, centre, 0.0f), true, x, y);
          // Counts fully painted pixels off the outline; with `wrong` at 0, each of them was also
          // hit. The minimum below keeps a fill that paints nothing from passing.
          if (!on_outline) ++inside_hits;
        } else if (alpha == 0) {
          expect(stroke_hits(stroke, centre, 0.0f), on_outline, x, y);
        }
      }
    }
    EXPECT_EQ(wrong, 0u) << "first at pixel " << first_wrong;
    EXPECT_GT(inside_hits, 100u) << "the fill's inside is hit, not only its outline";
  }
}

}  // namespace
}  // namespace morv::test
