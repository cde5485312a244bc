// A ribbon is painted band by band from pieces made on demand; every pixel
// must get what filling them all at once gives it, and that is the mesh the
// canvas draws.
#include "render/stroke_coverage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <span>

#include "render/vector_paint.hpp"
#include "text_fixture.hpp"

namespace morv {
namespace {

constexpr uint32_t kWidth = 200;
constexpr uint32_t kHeight = 150;

// A wandering stroke whose steps are never negligible, partly off the image.
Stroke random_stroke(std::mt19937& rng, size_t points, Rgba color, bool smooth) {
  std::uniform_real_distribution<float> step(-9.0f, 9.0f), width(0.5f, 30.0f);
  Stroke s;
  s.color = color;
  s.smooth = smooth;
  Vec2 at{std::uniform_real_distribution<float>(-20.0f, 220.0f)(rng),
          std::uniform_real_distribution<float>(-20.0f, 170.0f)(rng)};
  for (size_t i = 0; i < points; ++i) {
    s.points.push_back({at, width(rng)});
    Vec2 d{step(rng), step(rng)};
    if (std::abs(d.x) + std::abs(d.y) < 0.5f) d.x += 1.0f;
    at = at + d;
  }
  return s;
}

class StrokeCoverage : public testing::Test {
 protected:
  PremulImage banded(const Stroke& stroke, PixelRect clip) {
    PremulImage image(kWidth, kHeight);
    Layer layer;
    layer.strokes.push_back(stroke);
    std::optional<FontAtlasSnapshot> atlas;
    draw_layer_elements(image, layer, text.context(), std::nullopt, atlas, clip);
    return image;
  }

  static PremulImage whole_mesh(const Stroke& stroke, PixelRect clip) {
    PremulImage image(kWidth, kHeight);
    if (auto path = stroke_path_from_mesh(stroke_mesh(stroke))) {
      fill_path(image, *path, solid_shader(stroke.color), clip);
    }
    return image;
  }

  // Every contour the ribbon hands out, filled in one call.
  static PremulImage whole_ribbon(const Stroke& stroke, PixelRect clip) {
    PremulImage image(kWidth, kHeight);
    Path path;
    const float inf = std::numeric_limits<float>::infinity();
    RibbonContours(stroke).contours(-inf, inf, [&](std::span<const Vec2> contour) {
      path.contours.emplace_back(contour.begin(), contour.end());
    });
    if (!path.contours.empty()) fill_path(image, path, solid_shader(stroke.color), clip);
    return image;
  }

  test::TextFixture text;
};

TEST_F(StrokeCoverage, BandsGiveTheWholeMeshsPixels) {
  std::mt19937 rng(19);
  struct Case {
    const char* name;
    Rgba color;
    bool smooth;
  };
  const Case cases[] = {
      {"opaque smooth", {200, 30, 40, 255}, true},
      {"opaque as stored", {10, 200, 40, 255}, false},
      {"translucent smooth", {30, 60, 220, 128}, true},
      {"translucent as stored", {250, 200, 0, 90}, false},
  };
  const PixelRect whole{0, 0, int32_t(kWidth), int32_t(kHeight)};
  const PixelRect part{37, 21, 151, 118};
  for (const Case& c : cases) {
    // 8000: bands crossed by more pieces than one rasteriser call takes,
    // painted in halves.
    for (size_t points : {1, 2, 3, 40, 400, 8000}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << points << " points");
      const Stroke stroke = random_stroke(rng, points, c.color, c.smooth);
      for (PixelRect clip : {whole, part}) {
        const PremulImage want = whole_ribbon(stroke, clip);
        EXPECT_EQ(banded(stroke, clip).pixels, want.pixels);
        // A disc is handed out as its rim rather than as the mesh's fan: the
        // same shape, which a rasteriser may settle a level apart at a rare
        // edge pixel, and no more.
        const PremulImage mesh = whole_mesh(stroke, clip);
        int largest = 0;
        size_t differing = 0;
        for (size_t i = 0; i < mesh.pixels.size(); ++i) {
          for (int shift = 0; shift < 32; shift += 8) {
            const int d = std::abs(int(mesh.pixels[i] >> shift & 0xff) -
                                   int(want.pixels[i] >> shift & 0xff));
            largest = std::max(largest, d);
            differing += d > 0 ? 1 : 0;
          }
        }
        EXPECT_LE(largest, 6);
        EXPECT_LE(differing, 32u);
      }
    }
  }
}

// The coverage of a ribbon with each band of 16 rows computed in one
// rasteriser call, as painting gives it whatever the number of pieces.
std::vector<uint8_t> one_call_per_band(const Stroke& stroke) {
  constexpr int32_t kBandRows = 16;
  std::vector<uint8_t> out(size_t{kWidth} * kHeight, 0);
  const RibbonContours ribbon(stroke);
  const std::optional<PathBounds> bounds = ribbon.bounds();
  if (!bounds) return out;
  const PixelRect image{0, 0, int32_t(kWidth), int32_t(kHeight)};
  const PixelRect area = bounds_pixels(*bounds, image);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<uint32_t> pieces;
  for (int32_t y = area.y0; y < area.y1; y += kBandRows) {
    const PixelRect band{image.x0, y, image.x1, std::min(y + kBandRows, area.y1)};
    const float top = float(band.y0) - 1.0f, bottom = float(band.y1) + 1.0f;
    ribbon.pieces_reaching(top, bottom, pieces);
    const RibbonArea part(ribbon, pieces, PathBounds{-inf, top, inf, bottom});
    const CoverageMask mask = rasterize_contours(part, *bounds, image, band);
    for (int32_t py = mask.rect.y0; py < mask.rect.y1; ++py) {
      for (int32_t px = mask.rect.x0; px < mask.rect.x1; ++px) {
        out[size_t(py) * kWidth + size_t(px)] = mask.at(px, py);
      }
    }
  }
  return out;
}

// A scribble that crosses the same rows thousands of times: its bands are
// painted in parts, down to single rows, and every pixel still gets what
// its band painted in one call gives it.
TEST_F(StrokeCoverage, ADenseScribbleIsPaintedAsItsBandsInOneCall) {
  struct Case {
    uint8_t alpha;
    int points;  // a few rows crossed by more pieces than one call takes
  };
  for (const Case& c : {Case{255, 4500}, Case{128, 8400}}) {
    SCOPED_TRACE(testing::Message() << "alpha " << int(c.alpha));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(-5.0f, 25.0f), y(40.0f, 44.0f), width(0.5f, 4.0f);
    Stroke stroke;
    stroke.color = {255, 255, 255, c.alpha};
    stroke.smooth = false;
    for (int i = 0; i < c.points; ++i) {
      stroke.points.push_back({{i % 2 ? 200.0f - x(rng) : x(rng), y(rng)}, width(rng)});
    }
    const std::vector<uint8_t> coverage = one_call_per_band(stroke);
    const PremulImage painted = banded(stroke, {0, 0, int32_t(kWidth), int32_t(kHeight)});
    size_t differing = 0;
    for (size_t i = 0; i < coverage.size(); ++i) {
      // White through the coverage onto nothing: every channel is
      // alpha × coverage, rounded as the compositor does.
      const uint32_t t = uint32_t{c.alpha} * coverage[i] + 0x80;
      const uint32_t channel = (t + (t >> 8)) >> 8;
      if (painted.pixels[i] != channel * 0x01010101u) ++differing;
    }
    EXPECT_EQ(differing, 0u);
  }
}

TEST_F(StrokeCoverage, NegligibleStepsAreLeftOutOfTheDrawingOnly) {
  Stroke stroke;
  stroke.color = {0, 0, 0, 255};
  stroke.smooth = false;
  for (int i = 0; i <= 99; ++i) stroke.points.push_back({{10.0f + 0.04f * i, 20.0f}, 6.0f});
  stroke.points.push_back({{40.0f, 30.0f}, 6.0f});
  const Stroke stored = stroke;
  Stroke sparse = stroke;
  sparse.points.clear();
  // What is kept: every third point (0.12 from the last kept), and the last.
  for (int i = 0; i <= 99; i += 3) sparse.points.push_back(stroke.points[size_t(i)]);
  sparse.points.push_back(stroke.points.back());
  const PixelRect whole{0, 0, int32_t(kWidth), int32_t(kHeight)};
  EXPECT_EQ(banded(stroke, whole).pixels, whole_ribbon(sparse, whole).pixels);
  EXPECT_EQ(stroke, stored);
}

}  // namespace
}  // namespace morv
