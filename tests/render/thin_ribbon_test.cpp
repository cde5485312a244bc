// The thumbnails' rule for long ribbons at the one-pixel floor of their
// width, against the exact rule it stands in for, and the way the thumbnail
// job's small cache hands it to every painting of a layer.
#include "render/thin_ribbon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "editing/element_transforms.hpp"
#include "jobs/cancel_point.hpp"
#include "render/compositor.hpp"
#include "render/stroke_coverage.hpp"
#include "render/thumbnail_job.hpp"
#include "render/vector_paint.hpp"
#include "text_fixture.hpp"

namespace morv {
namespace {

constexpr uint32_t kWidth = 48;
constexpr uint32_t kHeight = 32;
constexpr PixelRect kWhole{0, 0, int32_t(kWidth), int32_t(kHeight)};
constexpr Rgba kInk{20, 60, 200, 255};

// `points` points spread evenly along the polyline through the corners,
// every corner among them (of legs long enough for a step).
Stroke along(const std::vector<Vec2>& corners, size_t points, float width, Rgba color = kInk) {
  Stroke s;
  s.color = color;
  s.smooth = false;
  std::vector<float> lengths;
  float total = 0.0f;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    const Vec2 d = corners[i + 1] - corners[i];
    lengths.push_back(std::hypot(d.x, d.y));
    total += lengths.back();
  }
  float reached = 0.0f;
  size_t emitted = 0;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    reached += lengths[i];
    const auto end = i + 2 == corners.size()
                         ? points - 1
                         : size_t(std::lround(float(points - 1) * reached / total));
    const size_t n = end - emitted;
    emitted = end;
    for (size_t k = 0; k < n; ++k) {
      const float t = float(k) / float(n);
      s.points.push_back({corners[i] + (corners[i + 1] - corners[i]) * t, width});
    }
  }
  s.points.push_back({corners.back(), width});
  return s;
}

const std::vector<Vec2> kZigZag{{2, 2}, {10, 29}, {18, 2}, {26, 29}, {34, 2}, {42, 29}};

int alpha(uint32_t p) { return int(p >> 24); }

class ThinRibbon : public testing::Test {
 protected:
  PremulImage paint(const Stroke& stroke, ThinRibbons rule, PixelRect clip = kWhole) {
    PremulImage image(kWidth, kHeight);
    Layer layer;
    layer.strokes.push_back(stroke);
    std::optional<FontAtlasSnapshot> atlas;
    draw_layer_elements(image, layer, text.context(), std::nullopt, atlas, clip, rule);
    return image;
  }

  test::TextFixture text;
};

// The exact rule draws every one of these a pixel wide, the floor of a
// ribbon's width. Area for union, a pixel differs where a ribbon ends (its
// squares reach half a pixel past the last sample: about 0.1 of a pixel's
// coverage) and, far more, inside a sharp corner, whose two legs' overlap
// counts twice (about a quarter). Along a bend the exact rule's pieces
// overlap on the inside and leave wedges open on the outside (a ribbon this
// thin has no discs): about 1 % less ink on a curve of radius 12.
TEST_F(ThinRibbon, ByAreaStaysWithinAFewLevelsAndInkOfTheExactRule) {
  struct Case {
    const char* name;
    Stroke stroke;
    int worst_levels;  // of alpha, per pixel
    double ink_percent;
  };
  Stroke curve;
  curve.color = kInk;
  curve.smooth = true;
  for (int i = 0; i < 5000; ++i) {
    const float a = float(i) * 0.0012f;  // not quite a whole turn
    curve.points.push_back({{24.0f + 14.0f * std::cos(a), 16.0f + 11.0f * std::sin(a)}, 1.0f});
  }
  // Most points below the image, then a spiral of steps of tens of pixels.
  Stroke long_steps = along({{60, 40}, {-20, 40}}, 4100, 0.6f);
  for (Vec2 p : {Vec2{2, 30}, {46, 28}, {44, 3}, {4, 5}, {6, 24}, {38, 22}, {36, 10}, {14, 12}}) {
    long_steps.points.push_back({p, 0.6f});
  }
  const Case cases[] = {
      {"straight across rows", along({{3, 10.3f}, {44, 10.3f}}, 5000, 0.5f), 32, 1.0},
      {"straight on a pixel edge", along({{20, 3}, {20, 29}}, 5000, 0.2f), 32, 1.0},
      {"diagonal", along({{2, 3}, {45, 29}}, 5000, 0.3f), 32, 1.0},
      {"zig-zag", along(kZigZag, 5000, 0.9f), 64, 3.0},
      {"translucent bend", along({{2, 28}, {24, 4}, {46, 20}}, 5000, 0.7f, {200, 30, 30, 120}), 32,
       1.0},
      {"smoothed curve at the bound", curve, 32, 2.0},
      {"long steps round square corners", long_steps, 64, 3.0},
  };
  const PixelRect part{5, 7, 31, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(thin_ribbon_applies(c.stroke));
    const PremulImage exact = paint(c.stroke, ThinRibbons::Exact);
    const PremulImage approx = paint(c.stroke, ThinRibbons::ByArea);
    EXPECT_NE(approx.pixels, exact.pixels);
    int worst = 0;
    double exact_ink = 0, approx_ink = 0;
    for (size_t i = 0; i < exact.pixels.size(); ++i) {
      worst = std::max(worst, std::abs(alpha(exact.pixels[i]) - alpha(approx.pixels[i])));
      exact_ink += alpha(exact.pixels[i]);
      approx_ink += alpha(approx.pixels[i]);
    }
    EXPECT_LE(worst, c.worst_levels);
    EXPECT_NEAR(approx_ink, exact_ink, exact_ink * c.ink_percent / 100.0);
    // Part of the image painted again gets the bytes of the whole paint.
    const PremulImage repainted = paint(c.stroke, ThinRibbons::ByArea, part);
    for (int32_t y = 0; y < int32_t(kHeight); ++y) {
      for (int32_t x = 0; x < int32_t(kWidth); ++x) {
        const bool inside = x >= part.x0 && x < part.x1 && y >= part.y0 && y < part.y1;
        const size_t i = size_t(y) * kWidth + size_t(x);
        ASSERT_EQ(repainted.pixels[i], inside ? approx.pixels[i] : 0u) << x << ", " << y;
      }
    }
    // And so do rows painted one by one, as bands on several cores paint them.
    PremulImage rows(kWidth, kHeight);
    Layer layer;
    layer.strokes.push_back(c.stroke);
    for (int32_t y = 0; y < int32_t(kHeight); ++y) {
      std::optional<FontAtlasSnapshot> atlas;
      draw_layer_elements(rows, layer, text.context(), std::nullopt, atlas,
                          {0, y, int32_t(kWidth), y + 1}, ThinRibbons::ByArea);
    }
    EXPECT_EQ(rows.pixels, approx.pixels);
  }
}

// Hundreds of crossings in each pixel: the areas add up far past 1, the
// union does not.
TEST_F(ThinRibbon, ADenseScribbleIsSolidWhereTheExactRuleIs) {
  for (const uint8_t a : {uint8_t{255}, uint8_t{128}}) {
    SCOPED_TRACE(int(a));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(20.0f, 28.0f), y(13.0f, 19.0f);
    Stroke s;
    s.color = {0, 0, 0, a};
    s.smooth = false;
    for (int i = 0; i < 12000; ++i) s.points.push_back({{x(rng), y(rng)}, 0.3f});
    const PremulImage exact = paint(s, ThinRibbons::Exact);
    const PremulImage approx = paint(s, ThinRibbons::ByArea);
    size_t solid = 0;
    for (size_t i = 0; i < exact.pixels.size(); ++i) {
      if (alpha(exact.pixels[i]) != a) continue;
      ++solid;
      EXPECT_EQ(approx.pixels[i], exact.pixels[i]) << i;
    }
    EXPECT_EQ(solid, 48u);  // the whole 8 × 6 of the scribble
  }
}

// Only long ribbons no wider than a pixel change rule; everything else keeps
// the exact rule's bytes.
TEST_F(ThinRibbon, OnlyLongRibbonsAtTheWidthFloorAreTaken) {
  struct Case {
    const char* name;
    Stroke stroke;
    bool taken;
  };
  const auto zigzag = [](size_t points, float width) { return along(kZigZag, points, width); };
  Stroke one_wide = zigzag(5000, 0.5f);
  one_wide.points[2500].width = 1.01f;
  Stroke no_width = zigzag(5000, 0.5f);
  for (StrokePoint& p : no_width.points) p.width = std::numeric_limits<float>::quiet_NaN();
  Stroke filled = zigzag(5000, 0.5f);
  filled.fill = true;
  Stroke smoothed = zigzag(5000, 0.5f);
  smoothed.smooth = true;
  const Case cases[] = {
      {"a pixel wide, as many points as needed", zigzag(kThinRibbonPoints, 1.0f), true},
      {"without a width (drawn at the floor)", no_width, true},
      {"smoothed", smoothed, true},
      {"one point too few", zigzag(kThinRibbonPoints - 1, 0.5f), false},
      {"wider than a pixel", zigzag(5000, 1.5f), false},
      {"one point wider than a pixel", one_wide, false},
      {"filled", filled, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thin_ribbon_applies(c.stroke), c.taken);
    const PremulImage exact = paint(c.stroke, ThinRibbons::Exact);
    EXPECT_NE(exact.pixels, PremulImage(kWidth, kHeight).pixels);
    EXPECT_EQ(paint(c.stroke, ThinRibbons::ByArea).pixels == exact.pixels, !c.taken);
  }
}

// The cache's rule reaches a layer painted whole, in bands on every core
// (many elements on a tall page) and tile by tile after a stroke changed.
TEST_F(ThinRibbon, TheCachesRuleReachesEveryWayALayerIsPainted) {
  constexpr uint32_t kTall = 160;
  Layer many("many", 1);
  for (uint64_t i = 0; i < 70; ++i) {
    const float x = float(i % 40);
    Stroke s = along({{x, 0}, {x + 5, float(kTall)}}, 2, 2.0f);
    s.id = 100 + i;
    many.strokes.push_back(std::move(s));
  }
  Stroke scribble = along({{2, 2}, {45, 150}, {3, 140}, {40, 10}}, 6000, 0.4f);
  scribble.id = 7;
  many.strokes.push_back(scribble);
  Layer one("one", 1);
  one.strokes.push_back(scribble);
  for (const Layer* layer : {&one, &many}) {
    SCOPED_TRACE(layer->name);
    Document doc;
    doc.size = {kWidth, kTall};
    doc.layers.push_back(*layer);
    const auto by_area = [&](const Document& d) {
      PremulImage image(kWidth, kTall);
      std::optional<FontAtlasSnapshot> atlas;
      draw_layer_elements(image, d.layers[0], text.context(), std::nullopt, atlas, image.bounds(),
                          ThinRibbons::ByArea);
      return image;
    };
    CompositorCache exact, small;
    small.thin_ribbons = ThinRibbons::ByArea;
    ASSERT_TRUE(compose_document(exact, text.context(), doc, std::nullopt, std::nullopt));
    ASSERT_TRUE(compose_document(small, text.context(), doc, std::nullopt, std::nullopt));
    const PremulImage want = by_area(doc);
    EXPECT_EQ(small.layer_images.at(1).image.pixels, want.pixels);
    EXPECT_NE(exact.layer_images.at(1).image.pixels, want.pixels);
    // The scribble's end moves: its area is painted again over the tiles.
    doc.layers[0].strokes.back().points.back().pos = {30, 60};
    const uint64_t renders = small.layer_renders;
    ASSERT_TRUE(compose_document(small, text.context(), doc, std::nullopt, std::nullopt));
    EXPECT_EQ(small.layer_renders, renders + 1);
    EXPECT_EQ(small.layer_images.at(1).image.pixels, by_area(doc).pixels);
  }
}

// The job's small cache takes the rule on every job, also after a job that
// drew nothing small and let that cache go.
TEST_F(ThinRibbon, TheThumbnailJobDrawsLongThinRibbonsByArea) {
  Document doc;
  doc.size = {480, 320};
  doc.layers.emplace_back("scribble", 1);
  Stroke scribble = along({{20, 20}, {100, 290}, {180, 20}, {260, 290}, {460, 20}}, 6000, 4.0f);
  scribble.id = 5;
  doc.layers[0].strokes.push_back(scribble);
  Document pixels_only = doc;
  pixels_only.layers[0].strokes.clear();
  pixels_only.layers[0].raster.set_pixel(3, 3, pack_rgba(255, 0, 0, 255));
  const auto reduce = [](const PremulImage& image) {
    SmallPicture p{image.width, image.height, {}};
    for (uint32_t px : image.pixels) p.rgba.push_back(uint8_t(px >> 24));
    return p;
  };
  ThumbnailJob job(reduce, {}, [](Size2u page) {
    return Size2u{page.width / 10, page.height / 10};
  });
  const auto run = [&](const Document& d) { return job.start(d, 1) ? job.finish() : std::nullopt; };
  const auto drawn = [&](const Document& d) {
    const auto done = run(d);
    return done && !done->failure && done->pictures.size() == 1 ? done->pictures[0].picture.rgba
                                                                : std::vector<uint8_t>{};
  };
  const auto reference = [&](ThinRibbons rule) {
    Layer small = doc.layers[0];
    scale_layer_elements(small, 0.1f, 0.1f);
    PremulImage image(kWidth, kHeight);
    std::optional<FontAtlasSnapshot> atlas;
    draw_layer_elements(image, small, text.context(), std::nullopt, atlas, image.bounds(), rule);
    return reduce(image).rgba;
  };
  const std::vector<uint8_t> want = reference(ThinRibbons::ByArea);
  ASSERT_NE(want, reference(ThinRibbons::Exact));
  EXPECT_EQ(drawn(doc), want);
  const auto between = run(pixels_only);
  ASSERT_TRUE(between);
  EXPECT_FALSE(between->failure);
  EXPECT_EQ(drawn(doc), want);
}

// Cancelled, the painting stops and leaves the image as it was. The rule is
// handed the samples as stored (neither smoothed nor thinned, steps that
// look at the cancel too), so that its own loop is what must see it.
TEST_F(ThinRibbon, ACancelledJobStopsThePainting) {
  const Stroke stroke = along(kZigZag, 20000, 0.5f);
  WorkProgress job;
  job.cancel();
  const CurrentWork current(&job);
  EXPECT_THROW((void)thin_ribbon_coverage(ribbon_samples(stroke), kWhole, kWhole), WorkCancelled);
  PremulImage image(kWidth, kHeight);
  Layer layer;
  layer.strokes.push_back(stroke);
  std::optional<FontAtlasSnapshot> atlas;
  EXPECT_THROW(draw_layer_elements(image, layer, text.context(), std::nullopt, atlas, kWhole,
                                   ThinRibbons::ByArea),
               WorkCancelled);
  EXPECT_EQ(image, PremulImage(kWidth, kHeight));
}

}  // namespace
}  // namespace morv
