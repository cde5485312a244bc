#include "editing/capture_fill.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace morv {
namespace {

CaptureView view_at(float s) {
  CaptureView v;
  v.canvas_min = {0, 0};
  v.canvas_max = {200, 100};
  v.box_min = {10.5f, 10.4f};
  v.box_max = {90, 50};
  v.pixels_per_point = s;
  return v;
}

TEST(CaptureRegion, IntersectsRoundsAndClips) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float s;
    Vec2 box_min, box_max;
    uint32_t cap_w, cap_h;
    std::optional<CaptureRegion> want;
  };
  const Case cases[] = {
      {"s 1", 1, {10.5f, 10.4f}, {90, 50}, 200, 100, CaptureRegion{11, 10, 80, 40}},
      {"s 2", 2, {10.5f, 10.4f}, {90, 50}, 400, 200, CaptureRegion{21, 21, 159, 79}},
      {"box beyond the canvas", 1, {-20, -10}, {300, 300}, 200, 100, CaptureRegion{0, 0, 200, 100}},
      {"clipped to the capture",
       1,
       {10.5f, 10.4f},
       {90, 50},
       50,
       30,
       CaptureRegion{11, 10, 39, 20}},
      {"NaN corner ignored", 1, {nan, 10}, {90, 50}, 200, 100, CaptureRegion{0, 10, 90, 40}},
      {"document off screen", 1, {250, 0}, {300, 50}, 200, 100, std::nullopt},
      {"origin beyond the capture", 1, {10.5f, 10.4f}, {90, 50}, 10, 100, std::nullopt},
      {"empty canvas", 1, {0, 0}, {0, 0}, 200, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureView v = view_at(c.s);
    v.box_min = c.box_min;
    v.box_max = c.box_max;
    EXPECT_EQ(capture_region(v, c.cap_w, c.cap_h), c.want);
  }
}

TEST(CaptureRegion, SeedInsideOnly) {
  struct Case {
    float s;
    Vec2 point;
    std::optional<CaptureSeed> want;
  };
  const Case cases[] = {
      {1, {11.2f, 10.0f}, CaptureSeed{0, 0}},  {1, {10.4f, 10.0f}, std::nullopt},
      {1, {90.4f, 12.0f}, CaptureSeed{79, 2}}, {1, {90.5f, 12.0f}, std::nullopt},
      {2, {10.6f, 10.6f}, CaptureSeed{0, 0}},  {2, {89.7f, 49.7f}, CaptureSeed{158, 78}},
      {2, {5.0f, 20.0f}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s << " " << c.point.x << "," << c.point.y);
    const CaptureView v = view_at(c.s);
    const auto region = capture_region(v, 400, 200);
    ASSERT_TRUE(region);
    EXPECT_EQ(capture_seed(v, *region, c.point), c.want);
  }
}

// A window picture: grey backdrop, a white page over the document box and a
// black vertical line at screen column `line_x` (points), s = 1.
struct Scene {
  CaptureView view;
  ScreenCapture capture;
};

Scene page_with_line(float zoom, int line_x, int line_w, float corner = 10) {
  Scene sc;
  CaptureView& v = sc.view;
  v.canvas_min = {0, 0};
  v.canvas_max = {200, 100};
  v.pan = {corner, corner};
  v.zoom = zoom;
  v.document_size = {40, 20};
  v.box_min = {corner, corner};
  v.box_max = {corner + 40 * zoom, corner + 20 * zoom};
  sc.capture = {200, 100, std::vector<uint8_t>(200 * 100 * 4)};
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      uint8_t* p = sc.capture.rgba.data() + (size_t(y) * 200 + x) * 4;
      const bool page = x >= v.box_min.x && x < v.box_max.x && y >= v.box_min.y && y < v.box_max.y;
      const bool line = page && x >= line_x && x < line_x + line_w;
      const uint8_t c = line ? 0 : page ? 250 : 60;
      p[0] = p[1] = p[2] = c;
      p[3] = 255;
    }
  }
  return sc;
}

size_t fill_count(const Scene& sc, Vec2 click) {
  const auto region = capture_region(sc.view, sc.capture.width, sc.capture.height);
  if (!region) return 0;
  const auto seed = capture_seed(sc.view, *region, click);
  if (!seed) return 0;
  const std::vector<DocPixel> px =
      fill_pixels(sc.view, *region, crop_capture(sc.capture, *region), *seed);
  for (const DocPixel p : px) {
    EXPECT_TRUE(p.x >= 0 && p.x < 40 && p.y >= 0 && p.y < 20) << p.x << "," << p.y;
  }
  return px.size();
}

TEST(CaptureFill, CountsDocumentPixelsAtEveryZoom) {
  struct Case {
    const char* name;
    float zoom;
    int line_x, line_w;
    Vec2 click;
    size_t want;
    float corner = 10;
  };
  const Case cases[] = {
      // Zoom 2: doc column 20 covers screen 50–51; the left half is 20 × 20
      // document pixels although it is 80 × 40 screen pixels.
      {"zoom 2 left of the line", 2, 50, 2, {20, 20}, 400},
      {"zoom 2 right of the line", 2, 50, 2, {70, 40}, 380},
      // Zoom 1: every centre lies on a half; the last column and row count.
      {"zoom 1 whole page", 1, 0, 0, {15, 15}, 800},
      // Zoom 0.5: doc columns 20 and 21 share screen column 20.
      {"zoom 0.5 left of the line", 0.5f, 20, 1, {12, 12}, 20 * 20},
      {"zoom 0.5 on the line", 0.5f, 20, 1, {20, 15}, 2 * 20},
      {"backdrop beside the page", 2, 50, 2, {5, 5}, 0},
      {"backdrop below the page", 2, 50, 2, {20, 80}, 0},
      // The page's edges between screen pixels: its edge rows and columns,
      // whose centres lie in pixels the page only partly covers, fill too.
      {"zoom 0.62 off the pixel grid", 0.62f, 0, 0, {15, 15}, 800, 10.6f},
      {"zoom 0.5 off the pixel grid, left of the line", 0.5f, 20, 1, {12, 12}, 19 * 20, 10.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fill_count(page_with_line(c.zoom, c.line_x, c.line_w, c.corner), c.click), c.want);
  }
}

TEST(CaptureFill, ToleranceIs36OnEachChannel) {
  // One row: the seed, then 36 and 37 away on a single channel.
  std::vector<uint8_t> crop = {100, 100, 100, 255, 136, 100, 100, 255, 136, 100, 137, 255};
  CaptureView v;
  v.canvas_max = {3, 1};
  v.box_max = {3, 1};
  v.document_size = {3, 1};
  const std::vector<DocPixel> px = fill_pixels(v, {0, 0, 3, 1}, crop, {0, 0});
  EXPECT_EQ(px, (std::vector<DocPixel>{{0, 0}, {1, 0}}));
}

std::vector<uint8_t> grey_row(std::initializer_list<uint8_t> values) {
  std::vector<uint8_t> crop;
  for (uint8_t v : values) crop.insert(crop.end(), {v, v, v, 255});
  return crop;
}

TEST(CutoutCoverage, GlobalFallOffAndContiguousEdge) {
  struct Case {
    const char* name;
    std::vector<uint8_t> crop;
    uint8_t tolerance;
    bool global;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {"global", grey_row({100, 100, 120, 130, 150, 100}), 20, true, {255, 255, 255, 128, 0, 255}},
      // The seed's area and its soft edge only: the far pixel of the same
      // colour stays.
      {"contiguous",
       grey_row({100, 100, 120, 130, 150, 100}),
       20,
       false,
       {255, 255, 255, 128, 0, 0}},
      // Tolerance 0 selects the exact colour; the fall-off uses t = 1.
      {"tolerance 0 global", grey_row({100, 101, 102, 100}), 0, true, {255, 255, 0, 255}},
      {"tolerance 0 contiguous",
       grey_row({100, 100, 101, 100, 102}),
       0,
       false,
       {255, 255, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t w = static_cast<uint32_t>(c.want.size());
    EXPECT_EQ(cutout_coverage(c.crop, w, 1, {0, 0}, c.tolerance, c.global), c.want);
  }
}

TEST(CutoutCoverage, ContiguousEdgeTouchesDiagonally) {
  // 3 × 3: the seed's centre pixel alone matches; its diagonal neighbour at
  // 30 away takes the global fall-off, a pixel two steps off takes nothing.
  std::vector<uint8_t> crop(3 * 3 * 4, 0);
  for (size_t i = 0; i < 9; ++i) crop[i * 4 + 3] = 255;
  crop[4 * 4] = 100;  // centre seed: R 100, the rest R 0 (d = 100)
  crop[0] = 130;      // top-left corner: d = 30
  std::vector<uint8_t> cov = cutout_coverage(crop, 3, 3, {1, 1}, 20, false);
  EXPECT_EQ(cov[4], 255);
  EXPECT_EQ(cov[0], 128);
  EXPECT_EQ(cov[1], 0);
}

TEST(CutoutCoverage, RefineEdgesPushesTexturedPlaces) {
  // 12 × 12: flat grey on the left, a 0/255 checkerboard on the right.
  const uint32_t n = 12;
  std::vector<uint8_t> crop(n * n * 4);
  for (uint32_t y = 0; y < n; ++y) {
    for (uint32_t x = 0; x < n; ++x) {
      const uint8_t c = x < 6 ? 128 : ((x + y) % 2 ? 255 : 0);
      uint8_t* p = crop.data() + (y * n + x) * 4;
      p[0] = p[1] = p[2] = c;
      p[3] = 255;
    }
  }
  for (const uint8_t a : {uint8_t{100}, uint8_t{200}}) {
    SCOPED_TRACE(int{a});
    std::vector<uint8_t> cov(n * n, a);
    refine_coverage_edges(crop, n, n, cov);
    EXPECT_EQ(cov[6 * n + 1], a);                  // flat: k = 0
    EXPECT_EQ(cov[6 * n + 9], a < 128 ? 0 : 255);  // fully textured: k = 1
  }
  EXPECT_EQ(wanted_mask_values({0, 200, 255}, false), (std::vector<uint8_t>{255, 55, 0}));
  EXPECT_EQ(wanted_mask_values({0, 200, 255}, true), (std::vector<uint8_t>{0, 200, 255}));
}

}  // namespace
}  // namespace morv
