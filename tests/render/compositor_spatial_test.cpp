// Adjustment layers that read their neighbours: an edit recomposes only
// where it reaches through them, an edit above them never runs them again,
// and every result has the bytes of a whole recomposition.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "compositor_fixture.hpp"
#include "render/compositor.hpp"
#include "render/compositor_internal.hpp"
#include "render/compositor_spatial.hpp"
#include "editing/adjustments.hpp"

namespace morv {
namespace {

using test::CompositorTest;
using test::document_of;
using test::paint_rect;
using test::raster_layer;

constexpr uint32_t kWidth = 600, kHeight = 300;

// A photo-like raster: every pixel differs from its neighbours, so that any
// pixel a blur reads wrongly shows.
const Layer& noisy_layer() {
  static const Layer made = [] {
    Layer layer;
    uint32_t z = 12345;
    for (int32_t y = 0; y < int32_t(kHeight); ++y) {
      for (int32_t x = 0; x < int32_t(kWidth); ++x) {
        z = z * 1664525u + 1013904223u;
        layer.raster.set_pixel(x, y, (z >> 8) | 0xff000000u);
      }
    }
    return layer;
  }();
  return made;
}

// photo · below · the adjustment under test (masked, 0.8) · middle · a
// Gaussian clipped to middle · top.
Document spatial_document(const Adjustment& adjustment) {
  Layer below = raster_layer(40, 150, 380, 290, Rgba{200, 40, 40, 200});
  Layer adjust;
  adjust.adjustment = adjustment;
  adjust.opacity = 0.8f;
  adjust.mask = Raster();
  paint_rect(*adjust.mask, 0, 0, 300, 300, Rgba{160, 0, 0, 255});
  Layer middle = raster_layer(280, 20, 560, 200, Rgba{30, 200, 90, 230});
  Layer clipped;
  clipped.adjustment = Adjustment::GaussianBlur{2};
  clipped.clip = true;
  Layer top = raster_layer(450, 180, 590, 290, Rgba{20, 20, 240, 160});
  top.blend = BlendMode::Multiply;
  return document_of(kWidth, kHeight, {noisy_layer(), below, adjust, middle, clipped, top});
}

constexpr size_t kBelow = 1, kAdjust = 2, kMiddle = 3, kTop = 5;

TEST_F(CompositorTest, SpatialAdjustmentsRecomposeOnlyWhereTheyReach) {
  const PixelRect whole{0, 0, int32_t(kWidth), int32_t(kHeight)};
  const struct Kind {
    const char* name;
    Adjustment adjustment;
    bool local;  // its result at a pixel reads a fixed box around it
  } kinds[] = {
      {"gaussian", Adjustment::GaussianBlur{10}, true},
      {"bokeh", Adjustment::Bokeh{6, 0.7f}, true},
      {"denoise", Adjustment::Denoise{0.8f}, true},
      {"sharpen", Adjustment::Preset{AdjustmentPreset::Sharpen}, true},
      {"blur", Adjustment::Preset{AdjustmentPreset::Blur}, true},
      {"motion", Adjustment::MotionBlur{30, 12}, true},
      {"wave", Adjustment::Wave{6, 40}, true},
      {"vignette", Adjustment::Vignette{0.6f}, true},
      {"oil painting", Adjustment::Preset{AdjustmentPreset::OilPainting}, false},
  };
  enum class Reruns { None, Part, Whole, Any };
  const struct Edit {
    const char* name;
    std::function<void(Document&)> change;
    Reruns reruns;  // what the adjustment under test runs over again
  } edits[] = {
      {"dab below",
       [](Document& d) {
         paint_rect(d.layers[kBelow].raster, 60, 270, 64, 274, Rgba{0, 0, 0, 255});
       },
       Reruns::Part},
      {"dab at the photo's edge",
       [](Document& d) {
         paint_rect(d.layers[0].raster, 597, 0, 600, 3, Rgba{255, 255, 0, 255});
       },
       Reruns::Part},
      {"dab above",
       [](Document& d) { paint_rect(d.layers[kTop].raster, 500, 200, 505, 205, Rgba{}); },
       Reruns::None},
      {"dab on the clip base above",
       [](Document& d) {
         paint_rect(d.layers[kMiddle].raster, 300, 100, 310, 104, Rgba{255, 255, 255, 255});
       },
       Reruns::None},
      {"its mask", [](Document& d) { paint_rect(*d.layers[kAdjust].mask, 10, 10, 40, 40, Rgba{}); },
       Reruns::Any},
      {"hidden", [](Document& d) { d.layers[kAdjust].visible = false; }, Reruns::Any},
      {"shown", [](Document& d) { d.layers[kAdjust].visible = true; }, Reruns::Whole},
      {"a layer above hidden", [](Document& d) { d.layers[kTop].visible = false; }, Reruns::None},
      {"a curves layer added on top",
       [](Document& d) {
         Layer curves;
         curves.id = 99;
         curves.adjustment = Adjustment::Curves{10, 140, 240};
         d.layers.push_back(curves);
       },
       Reruns::None},
  };
  const uint64_t page = uint64_t{kWidth} * kHeight;
  for (const Kind& kind : kinds) {
    CompositorCache c;
    Document doc = spatial_document(kind.adjustment);
    compose_with(c, doc);
    for (const Edit& edit : edits) {
      SCOPED_TRACE(std::string(kind.name) + " · " + edit.name);
      // The count takes in the clipped Gaussian above, which an edit below
      // it reaches too.
      const uint64_t before = c.spatial.pixels_run;
      edit.change(doc);
      const auto result = compose_document(c, text.context(), doc, std::nullopt, std::nullopt);
      ASSERT_TRUE(result);
      EXPECT_EQ(*result->image, fresh(doc));
      const uint64_t ran = c.spatial.pixels_run - before;
      switch (edit.reruns) {
        case Reruns::None:
          EXPECT_LT(ran, page) << "the adjustment ran again";
          if (edit.name == std::string("dab above")) {
            EXPECT_EQ(ran, 0u);
            EXPECT_NE(result->changed, whole);
          }
          break;
        case Reruns::Part:
          if (kind.local) {
            EXPECT_GT(ran, 0u);
            EXPECT_LT(ran, page * 3 / 4);
            EXPECT_NE(result->changed, whole);
          } else {
            EXPECT_GE(ran, page);
          }
          break;
        case Reruns::Whole:
          EXPECT_GE(ran, page);
          break;
        case Reruns::Any:
          break;
      }
    }
  }
}

// Each kind's stated reach holds at every pixel: a part cut with the reach
// around it, placed in its picture, gives the whole picture's pixels inside.
// The parts tile the picture, so every pixel is checked once.
TEST(AdjustmentReach, APartCutWithItsReachGivesTheWholePicturesPixels) {
  constexpr uint32_t w = 160, h = 100;
  std::vector<uint8_t> picture(size_t{w} * h * 4);
  uint32_t z = 777;
  for (uint8_t& v : picture) {
    z = z * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(z >> 24);
  }
  const struct Kind {
    const char* name;
    Adjustment adjustment;
  } kinds[] = {
      {"motion", Adjustment::MotionBlur{33, 17}},
      {"motion, steep", Adjustment::MotionBlur{-70, 40}},
      {"distortion", Adjustment::Distortion{0.2f}},
      {"distortion inward", Adjustment::Distortion{-0.15f}},
      {"sphere", Adjustment::Sphere{0.3f}},
      {"sphere inward", Adjustment::Sphere{-0.4f}},
      {"vortex", Adjustment::Vortex{40}},
      {"arc warp", Adjustment::ArcWarp{-0.2f}},
      {"wave", Adjustment::Wave{5, 17}},
      {"chromatic aberration", Adjustment::ChromaticAberration{2.5f}},
      {"radial blur", Adjustment::RadialBlur{0.2f}},
      {"halftone", Adjustment::Halftone{7, 30}},
      {"pixelate", Adjustment::Pixelate{7}},
      {"vignette", Adjustment::Vignette{0.7f}},
  };
  const PixelRect whole{0, 0, int32_t(w), int32_t(h)};
  constexpr int32_t kPart = 9;  // prime to the cells and blocks above
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::vector<uint8_t> expected = picture;
    apply_adjustment(kind.adjustment, expected, w, h);
    const int64_t reach = compositor_detail::adjustment_reach(kind.adjustment, {w, h});
    ASSERT_LT(reach, int64_t{h} / 2) << "no part to check";
    size_t wrong = 0;
    for (int32_t y0 = 0; y0 < int32_t(h); y0 += kPart) {
      for (int32_t x0 = 0; x0 < int32_t(w); x0 += kPart) {
        const PixelRect part = intersect({x0, y0, x0 + kPart, y0 + kPart}, whole);
        const PixelRect read = compositor_detail::grow_rect(part, reach, whole);
        std::vector<uint8_t> cut;
        for (int32_t y = read.y0; y < read.y1; ++y) {
          const auto row = picture.begin() + (ptrdiff_t(y) * w + read.x0) * 4;
          cut.insert(cut.end(), row, row + ptrdiff_t(read.width()) * 4);
        }
        apply_adjustment(kind.adjustment, cut, uint32_t(read.width()), uint32_t(read.height()),
                         PictureWindow{read.x0, read.y0, w, h});
        for (int32_t y = part.y0; y < part.y1; ++y) {
          for (int32_t x = part.x0; x < part.x1; ++x) {
            const size_t at = (size_t(y - read.y0) * size_t(read.width()) + size_t(x - read.x0)) * 4;
            const size_t want = (size_t(y) * w + size_t(x)) * 4;
            wrong += !std::equal(cut.begin() + ptrdiff_t(at), cut.begin() + ptrdiff_t(at) + 4,
                                 expected.begin() + ptrdiff_t(want));
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

// The kinds that move pixels, or read them, by a bounded distance tied to the
// picture's centre, size or grid: each recomposes only around a change, and
// the part gives the whole picture's bytes wherever the change lies, the
// corners (where a lens warp moves pixels most) and the middle included.
TEST_F(CompositorTest, WarpsRecomposeOnlyWithinTheirLargestDisplacement) {
  const struct Kind {
    const char* name;
    Adjustment adjustment;
  } kinds[] = {
      {"motion, steep", Adjustment::MotionBlur{-70, 40}},
      {"distortion", Adjustment::Distortion{0.12f}},
      {"distortion inward", Adjustment::Distortion{-0.1f}},
      {"sphere", Adjustment::Sphere{0.1f}},
      {"vortex", Adjustment::Vortex{25}},
      {"arc warp", Adjustment::ArcWarp{-0.2f}},
      {"chromatic aberration", Adjustment::ChromaticAberration{1.5f}},
      {"radial blur", Adjustment::RadialBlur{0.1f}},
      {"halftone", Adjustment::Halftone{7, 30}},
      {"pixelate", Adjustment::Pixelate{7}},
  };
  const struct Dab {
    const char* name;
    int x, y;
  } dabs[] = {{"top-left corner", 0, 0},     {"middle", 297, 148},
              {"bottom-right corner", 596, 296}, {"between", 151, 73},
              {"right edge", 596, 120}};
  const PixelRect whole{0, 0, int32_t(kWidth), int32_t(kHeight)};
  for (const Kind& kind : kinds) {
    CompositorCache c;
    Document doc = spatial_document(kind.adjustment);
    compose_with(c, doc);
    for (const Dab& dab : dabs) {
      SCOPED_TRACE(std::string(kind.name) + " · " + dab.name);
      paint_rect(doc.layers[0].raster, dab.x, dab.y, dab.x + 4, dab.y + 4, Rgba{255, 255, 0, 255});
      const auto result = compose_document(c, text.context(), doc, std::nullopt, std::nullopt);
      ASSERT_TRUE(result);
      EXPECT_EQ(*result->image, fresh(doc));
      EXPECT_NE(result->changed, whole) << "recomposed the whole page";
    }
  }
}

}  // namespace
}  // namespace morv
