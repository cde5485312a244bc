// The SVG and vector PDF exports as independent readers draw them
// (rsvg-convert, pdftoppm): elements stacked in the canvas's drawing order,
// and pictures too long for one XML attribute written so that the file opens;
// what the canvas hides is not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "io/base64.hpp"
#include "io/picture_encode.hpp"
#include "io/svg_export.hpp"
#include "io/pdf_vector.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

ImageItem picture(const testing::Picture& p, Vec2 pos, Vec2 size, double z) {
  ImageItem item;
  item.id = 10 + static_cast<uint64_t>(z);
  item.pos = pos;
  item.size = size;
  item.z = z;
  item.pixels = make_pixels(p.width, p.height, p.rgba);
  const auto png = encode_image(p.width, p.height, p.rgba, ExportFormat::Png, 0);
  EXPECT_TRUE(png);
  if (png) item.png = base64_encode(*png);
  return item;
}

testing::Picture solid(uint32_t w, uint32_t h, Rgba c) {
  testing::Picture p{w, h, {}};
  for (size_t i = 0; i < size_t{w} * h; ++i) p.rgba.insert(p.rgba.end(), c.begin(), c.end());
  return p;
}

TextItem text(uint64_t id, Vec2 pos, double z) {
  TextItem t;
  t.id = id;
  t.text = "HH";
  t.pos = pos;
  t.size = 40;
  t.color = {0, 0, 0, 255};
  t.z = z;
  return t;
}

// Dark pixels (any channel under 100) inside [x0, x1) × [y0, y1).
int dark_pixels(const testing::Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1 && y < int(p.height); ++y) {
    for (int x = x0; x < x1 && x < int(p.width); ++x) {
      const uint8_t* px = &p.rgba[(size_t(y) * p.width + size_t(x)) * 4];
      n += px[0] < 100 && px[1] < 100 && px[2] < 100;
    }
  }
  return n;
}

// The document's SVG and vector PDF on a white page as the readers draw
// them, one pixel a document pixel: (name, picture) for each.
std::vector<std::pair<std::string, testing::Picture>> drawn_by_readers(
    const testing::TempDir& dir, const Document& d) {
  const std::string svg = build_svg_text(d, {255, 255, 255});
  testing::write_bytes(dir / "page.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
  EXPECT_TRUE(testing::run_tool("rsvg-convert", {"-o", dir / "svg.png", dir / "page.svg"}).ok);
  testing::write_bytes(dir / "page.pdf", build_vector_pdf(d, {255, 255, 255}, 90));
  EXPECT_TRUE(testing::run_tool("pdftoppm",
                                {"-png", "-r", "72", "-singlefile", dir / "page.pdf", dir / "pdf"})
                  .ok);
  return {{"SVG", testing::magick_read(dir / "svg.png")},
          {"PDF", testing::magick_read(dir / "pdf.png")}};
}

TEST(VectorExportOrder, TextsUnderAndOverAPictureStayThere) {
  testing::TempDir dir;
  Document d;
  d.size = {240, 80};
  d.layers.emplace_back("Calque", 1);
  Layer& l = d.layers[0];
  // A blue picture over the left text, under the right one; the texts come
  // first in their own list, as they do once typed before the picture came.
  l.texts = {text(1, {10, 10}, 1), text(2, {130, 10}, 3)};
  l.images = {picture(solid(8, 8, {40, 90, 220, 255}), {0, 0}, {240, 80}, 2)};

  for (const auto& [name, drawn] : drawn_by_readers(dir, d)) {
    SCOPED_TRACE(name);
    ASSERT_EQ(drawn.width, 240u);
    EXPECT_EQ(dark_pixels(drawn, 0, 0, 120, 80), 0) << "the text under the picture is hidden";
    EXPECT_GT(dark_pixels(drawn, 120, 0, 240, 80), 100) << "the text over it shows";
  }
}

// The elements an adjustment or fill layer still holds (kept from files
// written before they were refused) do not show on the canvas, so neither
// file draws them; the same box on an ordinary layer shows.
TEST(VectorExportOrder, ElementsTheCanvasHidesAreNotWritten) {
  testing::TempDir dir;
  Document d;
  d.size = {180, 40};
  const auto box = [](uint64_t id, float x) {
    Stroke s{.id = id, .color = {0, 0, 0, 255}, .base_width = 1.0f, .fill = true};
    for (Vec2 p : {Vec2{x, 0}, Vec2{x + 40, 0}, Vec2{x + 40, 40}, Vec2{x, 40}, Vec2{x, 0}}) {
      s.points.push_back({p, 1.0f});
    }
    return s;
  };
  d.layers = {Layer("Réglage", 1), Layer("Remplissage", 2), Layer("Calque", 3)};
  d.layers[0].adjustment = Adjustment::Preset{AdjustmentPreset::Invert};
  d.layers[1].fill = LayerFill{};
  for (size_t i = 0; i < 3; ++i) d.layers[i].strokes = {box(i + 1, 60.0f * float(i))};
  for (const auto& [name, drawn] : drawn_by_readers(dir, d)) {
    SCOPED_TRACE(name);
    ASSERT_EQ(drawn.width, 180u);
    EXPECT_EQ(dark_pixels(drawn, 0, 0, 50, 40), 0) << "the adjustment layer's box";
    EXPECT_EQ(dark_pixels(drawn, 60, 0, 110, 40), 0) << "the fill layer's box";
    EXPECT_GT(dark_pixels(drawn, 120, 0, 160, 40), 1000) << "the ordinary layer's box";
  }
}

// A photo-like picture whose PNG is far past 10 MB: soft gradients under
// a little noise, as a camera gives.
testing::Picture photo(uint32_t w, uint32_t h, uint8_t alpha) {
  testing::Picture p = testing::smooth_picture(w, h);
  uint32_t seed = 12345;
  for (size_t i = 0; i < p.rgba.size(); ++i) {
    if (i % 4 == 3) {
      p.rgba[i] = alpha;
      continue;
    }
    seed = seed * 1664525u + 1013904223u;
    p.rgba[i] = static_cast<uint8_t>(std::clamp(int(p.rgba[i]) + int(seed >> 29) - 4, 0, 255));
  }
  return p;
}

TEST(VectorExportPictures, LargePhotosAreWrittenSoThatTheFileOpens) {
  testing::TempDir dir;
  const testing::Picture opaque = photo(4000, 3000, 255);
  struct Case {
    const char* name;
    Size2u page;
    uint8_t alpha;
    int resized, as_jpeg, left_out;
  };
  const Case cases[] = {
      {"drawn smaller: its PNG at the drawn size", {1000, 750}, 255, 1, 0, 0},
      {"drawn at full size, opaque: JPEG", {4000, 3000}, 255, 0, 1, 0},
      {"drawn at full size, translucent: left out", {4000, 3000}, 200, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d;
    d.size = c.page;
    d.layers.emplace_back("Calque", 1);
    const testing::Picture p = c.alpha == 255 ? opaque : photo(4000, 3000, c.alpha);
    d.layers[0].images = {
        picture(p, {0, 0}, {float(c.page.width), float(c.page.height)}, 1)};
    ASSERT_GT(d.layers[0].images[0].png.size(), 10'000'000u);
    SvgExportReport report;
    const std::string svg = build_svg_text(d, {255, 255, 255}, &report);
    EXPECT_EQ(report.resized, c.resized);
    EXPECT_EQ(report.as_jpeg, c.as_jpeg);
    EXPECT_EQ(report.left_out, c.left_out);
    EXPECT_LT(svg.size(), 10'000'000u);
    testing::write_bytes(dir / "photo.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
    const auto rendered =
        testing::run_tool("rsvg-convert", {"-w", "400", "-o", dir / "photo.png", dir / "photo.svg"});
    ASSERT_TRUE(rendered.ok) << rendered.err;
    const testing::Picture drawn = testing::magick_read(dir / "photo.png");
    ASSERT_EQ(drawn.width, 400u);
    // The middle of the page shows the photo (or the white page without it).
    const size_t mid = (size_t{drawn.height / 2} * drawn.width + drawn.width / 2) * 4;
    const size_t src = (size_t{1500} * 4000 + 2000) * 4;
    for (int ch = 0; ch < 3; ++ch) {
      const int want = c.left_out ? 255 : opaque.rgba[src + size_t(ch)];
      EXPECT_NEAR(drawn.rgba[mid + size_t(ch)], want, 12) << "channel " << ch;
    }
  }
}

}  // namespace
}  // namespace morv
