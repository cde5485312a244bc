// The SVG text byte for byte, and well-formed for an XML reader that is not
// ours (xmllint) whatever the document holds.
#include "io/svg_export.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/image_tools.hpp"

namespace morv {
namespace {

Document page(uint32_t w, uint32_t h) {
  Document d;
  d.size = {w, h};
  d.layers.emplace_back("Calque", 1);
  return d;
}

Stroke stroke(std::vector<Vec2> points, Rgba colour, bool fill = false) {
  Stroke s;
  for (Vec2 p : points) s.points.push_back({p, 3.0f});
  s.color = colour;
  s.base_width = 3.0f;
  s.fill = fill;
  return s;
}

// Spells out the size three times, so it matches only a document made by page(64, 48).
constexpr const char* kRoot =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"64\" height=\"48\" viewBox=\"0 0 64 48\">\n";

// A hidden layer that has a stroke and a layer at opacity 0 both leave no trace, not even an empty
// group: only the root, the background and the closing tag remain.
TEST(SvgExport, NoVisibleLayerIsThreeLines) {
  Document d = page(64, 48);
  d.layers[0].visible = false;
  d.layers[0].strokes.push_back(stroke({{1, 1}}, {0, 0, 0, 255}));
  d.layers.emplace_back("Transparent", 2);
  d.layers.back().opacity = 0.0f;
  EXPECT_EQ(build_svg_text(d, {250, 250, 252}),
            std::string(kRoot) + "<rect width=\"64\" height=\"48\" fill=\"#fafafc\"/>\n</svg>\n");
}

TEST(SvgExport, WritesEachKindOfElement) {
  Document d = page(64, 48);
  Layer& l = d.layers[0];
  // Above 1 on purpose: the group is expected at opacity 1.000, so the value is clamped.
  l.opacity = 1.5f;
  // Alpha 128 gives 128 / 255 = 0.502. The single point stays a lone move, which the round cap
  // shows as a dot. 10.125 is exact in binary, a tie that two decimals round to the even digit,
  // 10.12. The filled stroke is closed with Z and has no outline.
  l.strokes = {stroke({{1, 2}}, {255, 0, 16, 128}),
               stroke({{0, 0}, {10.125f, 0}, {10, 10}}, {0, 160, 0, 255}, true),
               stroke({{5, 5}, {6, 6}}, {0, 0, 0, 255})};
  // Its colour and points are valid, so the tool alone keeps this stroke out of the expected text.
  l.strokes[2].tool = StrokeTool::Eraser;
  ImageItem with_png;
  with_png.pos = {2, 3};
  with_png.size = {4.5f, 6};
  with_png.png = "iVBORw0KGgo=";
  // The first image has no PNG data and gives no element.
  l.images = {ImageItem{}, with_png};
  TextItem t;
  t.text = "a<b & c>";
  // SVG places text by its baseline, 0.8 of the size below the item's top: 4 + 0.8 * 10 = 12.
  t.pos = {3, 4};
  t.size = 10.0f;
  t.color = {1, 2, 3, 255};
  TextItem empty = t;
  empty.text.clear();
  l.texts = {t, empty};
  EXPECT_EQ(build_svg_text(d, {255, 255, 255}),
            std::string(kRoot) +
                "<rect width=\"64\" height=\"48\" fill=\"#ffffff\"/>\n"
                "<g opacity=\"1.000\">\n"
                "<path d=\"M1.00 2.00 \" fill=\"none\" stroke=\"#ff0010\" stroke-opacity=\"0.502\" "
                "stroke-width=\"3.00\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
                "<path d=\"M0.00 0.00 L10.12 0.00 L10.00 10.00 Z\" fill=\"#00a000\" "
                "fill-opacity=\"1.000\" stroke=\"none\"/>\n"
                "<image x=\"2.00\" y=\"3.00\" width=\"4.50\" height=\"6.00\" "
                "preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,iVBORw0KGgo=\"/>\n"
                "<text x=\"3.00\" y=\"12.00\" font-family=\"sans-serif\" font-size=\"10.00\" "
                "fill=\"#010203\" fill-opacity=\"1.000\">a&lt;b &amp; c&gt;</text>\n"
                "</g>\n</svg>\n");
}

TEST(SvgExport, UnreadableValuesAndCharactersAreLeftOut) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  Document d = page(64, 48);
  Layer& l = d.layers[0];
  // The first stroke loses its NaN point and starts at 2,3; the second has no finite point and
  // disappears.
  l.strokes = {stroke({{nan, 1}, {2, 3}}, {0, 0, 0, 255}), stroke({{inf, 1}}, {0, 0, 0, 255})};
  l.strokes.push_back(stroke({{1, 1}}, {0, 0, 0, 255}));
  l.strokes.back().base_width = inf;
  TextItem t;
  // XML 1.0 forbids both control characters but allows the tab, hence "xy\tz" below.
  t.text = std::string("x\x01y\tz\x1f", 6);
  t.size = 8.0f;
  TextItem far = t;
  far.pos = {0, nan};
  l.texts = {t, far};
  ImageItem img;
  img.png = "AA==";
  img.size = {nan, 1};
  l.images = {img};
  Layer broken("NaN", 2);
  broken.opacity = nan;
  broken.strokes.push_back(stroke({{7, 7}}, {0, 0, 0, 255}));
  // This may reallocate the layers, so l must not be used from here on.
  d.layers.push_back(broken);

  const std::string svg = build_svg_text(d, {0, 0, 0});
  EXPECT_NE(svg.find("<path d=\"M2.00 3.00 \""), std::string::npos);
  // Searching again just past the first path proves there is no second one: the infinite width and
  // the NaN opacity each drop their stroke.
  EXPECT_EQ(svg.find("<path", svg.find("<path") + 1), std::string::npos);
  EXPECT_NE(svg.find(">xy\tz</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  EXPECT_EQ(svg.find("</g>\n<g"), std::string::npos);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);

  testing::TempDir dir;
  testing::write_bytes(dir / "out.svg", std::vector<uint8_t>(svg.begin(), svg.end()));
  const auto lint = testing::run_tool("xmllint", {"--noout", dir / "out.svg"});
  EXPECT_TRUE(lint.ok) << lint.err;
}

}  // namespace
}  // namespace morv
