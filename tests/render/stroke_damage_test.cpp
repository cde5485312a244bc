// The box a stroke's paint stays in: every pixel the painter touches lies
// inside stroke_paint_area, for the shapes that stray furthest from their
// points (sharp turns of the smoothed curve, hairpins, wide ends).
#include <gtest/gtest.h>

#include <cmath>

#include "render/stroke_damage.hpp"
#include "render/vector_paint.hpp"
#include "text_fixture.hpp"

namespace morv {
namespace {

// Every stroke gets id 1, which is enough because each case draws its stroke alone in a fresh
// layer.
Stroke stroke_of(std::vector<StrokePoint> points, Rgba color, bool smooth = true,
                 bool fill = false) {
  return Stroke{.id = 1, .points = std::move(points), .color = color, .fill = fill,
                .smooth = smooth};
}

TEST(StrokePaintArea, HoldsEveryPixelThePainterTouches) {
  constexpr Rgba kOpaque{200, 30, 30, 255}, kTranslucent{30, 30, 200, 100};
  // A zigzag whose turns make the smoothed curve overshoot its points.
  std::vector<StrokePoint> zigzag;
  for (int k = 0; k < 9; ++k) {
    // Even k sits at y 180 and odd k at y 60, so each step turns back sharply, while the width
    // grows from 3 to 11.
    zigzag.push_back({{60.0f + 12.0f * float(k), k % 2 ? 60.0f : 180.0f}, 3.0f + float(k)});
  }
  std::vector<StrokePoint> spiral;
  for (int k = 0; k < 40; ++k) {
    // The radius runs from 10 to 107.5 around (128, 128), so every point stays inside the
    // 256-pixel image.
    const float a = 0.5f * float(k), r = 10.0f + 2.5f * float(k);
    spiral.push_back({{128.0f + r * std::cos(a), 128.0f + r * std::sin(a)}, 14.0f});
  }
  struct Case {
    const char* name;
    Stroke stroke;
  };
  const Case cases[] = {
      {"one dab", stroke_of({{{100, 100}, 30}}, kOpaque)},
      {"two points", stroke_of({{{40, 40}, 6}, {{200, 90}, 24}}, kOpaque)},
      {"zigzag, smoothed, opaque", stroke_of(zigzag, kOpaque)},
      {"zigzag, smoothed, translucent", stroke_of(zigzag, kTranslucent)},
      {"zigzag as drawn", stroke_of(zigzag, kOpaque, false)},
      {"hairpin, translucent",
       stroke_of({{{50, 120}, 20}, {{200, 124}, 20}, {{52, 128}, 20}, {{199, 131}, 2}},
                 kTranslucent)},
      {"spiral", stroke_of(spiral, kOpaque)},
      {"filled outline",
       stroke_of({{{30, 30}, 1}, {{220, 60}, 1}, {{90, 230}, 1}, {{120, 100}, 1}}, kOpaque, true,
                 true)},
      {"hair-thin", stroke_of({{{10, 250}, 0.2f}, {{250, 10}, 0.2f}, {{240, 250}, 0.2f}},
                              kOpaque)},
  };
  test::TextFixture text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PremulImage image(256, 256);
    Layer layer;
    layer.strokes = {c.stroke};
    std::optional<FontAtlasSnapshot> atlas;
    // The single entry picks stroke 0 of the layer. The clip is the whole image rather than the
    // stroke's area, so paint that strays past that area still lands and is seen.
    draw_layer_entries(image, layer, std::vector<DrawOrderEntry>{{ElementKind::Stroke, 0}},
                       text.context(), std::nullopt, atlas, image.bounds());
    const PixelRect area = stroke_paint_area(c.stroke, image.bounds());
    int painted = 0;
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        // Pixels are premultiplied, so zero means nothing was left there; coverage too faint to
        // survive rounding does not count as touched.
        if (image.pixels[size_t(y) * 256 + size_t(x)] == 0) continue;
        ++painted;
        // The area is half-open: x1 and y1 are the first column and row outside it. Only
        // containment is checked, so a box larger than needed also passes.
        EXPECT_TRUE(x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1)
            << x << "," << y << " outside " << area.x0 << "," << area.y0 << " – " << area.x1
            << "," << area.y1;
      }
    }
    // Without this, a stroke that drew nothing would pass, since no pixel would reach the check
    // above.
    EXPECT_GT(painted, 0);
  }
}

}  // namespace
}  // namespace morv
