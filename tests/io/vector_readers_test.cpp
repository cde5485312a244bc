// The SVG and vector PDF files as readers that are not ours see them:
// rsvg-convert and poppler render them, pdfinfo and pdftotext read the PDF,
// and probed pixels must show the page colour, the strokes (opaque and
// translucent), the filled shape, the image and, through its transparent
// corner, the page again.
#include <gtest/gtest.h>

#include <string>

#include "io/embedded_pixels.hpp"
#include "io/svg_export.hpp"
#include "model/image.hpp"
#include "io/pdf_vector.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

using testing::Picture;

constexpr Rgb kPage{250, 250, 252};

Stroke line(Vec2 a, Vec2 b, Rgba colour, float width) {
  Stroke s;
  s.points = {{a, width}, {b, width}};
  s.color = colour;
  s.base_width = width;
  return s;
}

// 120 × 80: a red line across the top, a half-transparent blue line down the
// middle, a green square, a magenta picture with a transparent 8 × 8 corner,
// and two texts, one with accents and one outside the PDF fonts' set.
Document sample() {
  Document d;
  d.size = {120, 80};
  Layer& l = d.layers.emplace_back("Calque", 1);
  l.strokes.push_back(line({10, 20}, {110, 20}, {255, 0, 0, 255}, 8));
  l.strokes.push_back(line({60, 30}, {60, 75}, {0, 0, 255, 128}, 10));
  Stroke square;
  square.points = {{{10, 40}, 1}, {{40, 40}, 1}, {{40, 70}, 1}, {{10, 70}, 1}};
  square.color = {0, 160, 0, 255};
  square.fill = true;
  l.strokes.push_back(square);
  std::vector<uint8_t> px(30 * 30 * 4);
  for (uint32_t y = 0; y < 30; ++y) {
    for (uint32_t x = 0; x < 30; ++x) {
      uint8_t* p = px.data() + (y * 30 + x) * 4;
      if (x >= 8 || y >= 8) {
        p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
      }
    }
  }
  ImageItem image;
  image.pos = {80, 40};
  image.size = {30, 30};
  image.pixels = make_pixels(30, 30, std::move(px));
  l.images.push_back(image);
  TextItem accents;
  accents.text = "é à ç €";
  accents.pos = {4, 0};
  accents.size = 10;
  TextItem foreign = accents;
  foreign.text = "漢";
  foreign.pos = {90, 0};
  l.texts = {accents, foreign};
  return d;
}

struct Probe {
  const char* what;
  uint32_t x, y;
  int r, g, b;
};

// The translucent blue covers the page half: 0.502 × 0 + 0.498 × 250.
constexpr Probe kProbes[] = {
    {"page", 5, 77, 250, 250, 252},         {"opaque stroke", 60, 20, 255, 0, 0},
    {"translucent stroke", 60, 50, 125, 125, 253}, {"filled shape", 25, 55, 0, 160, 0},
    {"image", 100, 60, 255, 0, 255},        {"transparent corner", 82, 42, 250, 250, 252},
};

// Runs of spaces as one: the readers align their columns, and pdftotext
// guesses word gaps from glyph distances.
std::string squeezed(const std::string& text, bool drop_spaces = false) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (drop_spaces || (!out.empty() && out.back() == ' '))) continue;
    out += c;
  }
  return out;
}

void expect_probes(const Picture& picture, int tolerance) {
  ASSERT_EQ(picture.width, 120u);
  ASSERT_EQ(picture.height, 80u);
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(p.what);
    const uint8_t* px = picture.rgba.data() + (size_t{p.y} * picture.width + p.x) * 4;
    EXPECT_NEAR(px[0], p.r, tolerance);
    EXPECT_NEAR(px[1], p.g, tolerance);
    EXPECT_NEAR(px[2], p.b, tolerance);
  }
}

TEST(VectorReaders, RsvgRendersTheSvg) {
  Document d = sample();
  ASSERT_TRUE(encode_document_pixels(d));
  const std::string svg = build_svg_text(d, kPage);
  testing::TempDir dir;
  testing::write_bytes(dir / "page.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
  const auto run = testing::run_tool("rsvg-convert", {"-o", dir / "page.png", dir / "page.svg"});
  ASSERT_TRUE(run.ok) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  expect_probes(testing::magick_read(dir / "page.png"), 4);
}

TEST(VectorReaders, PopplerReadsAndRendersThePdf) {
  testing::TempDir dir;
  testing::write_bytes(dir / "page.pdf", build_vector_pdf(sample(), kPage, 90));

  const auto info = testing::run_tool("pdfinfo", {dir / "page.pdf"});
  ASSERT_TRUE(info.ok) << info.err;
  EXPECT_TRUE(info.err.empty()) << info.err;
  EXPECT_NE(squeezed(info.out).find("Pages: 1\n"), std::string::npos) << info.out;
  EXPECT_NE(squeezed(info.out).find("Page size: 120 x 80 pts"), std::string::npos) << info.out;

  const auto render = testing::run_tool(
      "pdftoppm", {"-r", "72", "-png", "-singlefile", dir / "page.pdf", dir / "page"});
  ASSERT_TRUE(render.ok) << render.err;
  EXPECT_TRUE(render.err.empty()) << render.err;
  // The picture went through JPEG: a little more room there.
  expect_probes(testing::magick_read(dir / "page.png"), 12);

  const auto text = testing::run_tool("pdftotext", {dir / "page.pdf", "-"});
  ASSERT_TRUE(text.ok) << text.err;
  EXPECT_NE(squeezed(text.out, true).find("éàç€"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("?"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace morv
