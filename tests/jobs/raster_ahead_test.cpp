// A layer's raster image made ahead in the background: whatever happened to
// the raster since the job started, what is taken holds the raster's pixels
// as they are at the take, and the compositor's first stroke on a layer
// drawn from its tiles gives the bytes of a fresh cache with it. These also
// run under ThreadSanitizer.
#include "render/raster_ahead.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "render/compositor.hpp"
#include "render/compositor_fixture.hpp"
#include "render/stroke_damage.hpp"
#include "support/deadline.hpp"

namespace morv {
namespace {

using test::paint_rect;
using test::raster_layer;

constexpr Size2u kSize{600, 520};

TEST(RasterAhead, TakesTheRasterAsItIsAtTheTake) {
  struct Case {
    const char* name;
    std::function<void(Raster&)> change;
  };
  const Case cases[] = {
      {"unchanged", [](Raster&) {}},
      {"a dab on a tile", [](Raster& r) { paint_rect(r, 300, 300, 303, 304, Rgba{9, 9, 9, 255}); }},
      {"a tile where there was none",
       [](Raster& r) { paint_rect(r, 590, 10, 592, 12, Rgba{200, 0, 0, 120}); }},
      {"tiles gone",
       [](Raster& r) { r = raster_layer(0, 0, 100, 100, Rgba{0, 90, 0, 255}).raster; }},
      {"beyond the page", [](Raster& r) { paint_rect(r, 700, 10, 702, 12, Rgba{1, 2, 3, 255}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Raster raster = raster_layer(0, 0, 520, 480, Rgba{40, 90, 160, 200}).raster;
    RasterAhead ahead;
    ASSERT_TRUE(ahead.start(7, raster, kSize));
    c.change(raster);
    const std::optional<PremulImage> image = ahead.take(7, raster, kSize);
    ASSERT_TRUE(image);
    EXPECT_EQ(*image, premultiplied_raster(raster, kSize));
    EXPECT_EQ(ahead.taken(), 1u);
    EXPECT_FALSE(ahead.holds(7, kSize)) << "an image is taken once";
    EXPECT_FALSE(ahead.take(7, raster, kSize));
  }
}

TEST(RasterAhead, GivesNothingForAnotherLayerOrSizeNorWhenDeclined) {
  const Raster raster = raster_layer(0, 0, 300, 300, Rgba{40, 90, 160, 255}).raster;
  RasterAhead ahead;
  ASSERT_TRUE(ahead.start(1, raster, kSize));
  EXPECT_TRUE(ahead.holds(1, kSize));
  EXPECT_FALSE(ahead.take(2, raster, kSize));
  EXPECT_FALSE(ahead.take(1, raster, Size2u{520, 600}));
  EXPECT_TRUE(ahead.take(1, raster, kSize));

  ahead.decline(3, kSize);
  EXPECT_TRUE(ahead.holds(3, kSize)) << "a declined layer is not asked for again";
  EXPECT_FALSE(ahead.take(3, raster, kSize));
  ahead.drop();
  EXPECT_FALSE(ahead.holds(3, kSize));

  // Dropped while its job may still run, then made again: the second start
  // waits for the first job's end, never for the frame.
  ASSERT_TRUE(ahead.start(4, raster, kSize));
  ahead.drop();
  ASSERT_TRUE(
      testing::step_until([&] { return ahead.start(5, raster, kSize); }, [&] { ahead.settle(); }));
  ahead.settle();
  EXPECT_TRUE(ahead.take(5, raster, kSize));
  EXPECT_EQ(ahead.taken(), 2u);
}

class RasterAheadCompositor : public test::CompositorTest {};

// The photo's first stroke takes the image made ahead (with a dab made
// after it started) and changes the composite over the stroke and the dab
// alone, with the bytes of a fresh cache.
TEST_F(RasterAheadCompositor, TheFirstStrokeOnAPhotoTakesItsImage) {
  Layer below = raster_layer(0, 0, 600, 520, Rgba{40, 90, 160, 255});
  Layer photo = raster_layer(0, 0, 600, 520, Rgba{200, 30, 30, 180});
  photo.blend = BlendMode::Multiply;
  Document doc = test::document_of(kSize.width, kSize.height, {below, photo});
  compose(doc);
  cache.raster_ahead = std::make_shared<RasterAhead>();
  ASSERT_TRUE(cache.raster_ahead->start(doc.layers[1].id, doc.layers[1].raster, kSize));

  const Stroke stroke{
      .id = 9, .points = {{{250, 240}, 8}, {{300, 270}, 6}}, .color = Rgba{10, 200, 40, 160}};
  paint_rect(doc.layers[1].raster, 520, 10, 522, 12, Rgba{0, 0, 0, 255});
  doc.layers[1].strokes = {stroke};
  const auto result = compose_document(cache, text.context(), doc, std::nullopt, std::nullopt);
  ASSERT_TRUE(result);
  EXPECT_EQ(cache.raster_ahead->taken(), 1u);
  EXPECT_EQ(result->changed,
            unite(stroke_paint_area(stroke, {0, 0, 600, 520}), PixelRect{512, 0, 600, 256}));
  EXPECT_EQ(*result->image, fresh(doc));
}

}  // namespace
}  // namespace morv
