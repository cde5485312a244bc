// import_svg_bytes: how shapes and texts become strokes and text items, the
// document it builds, the reader's refusals and its bounds on hostile input.
#include "io/svg_import.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/i18n.hpp"
#include "io/svg/svg_parse.hpp"
#include "model/image_size.hpp"
#include "support/image_tools.hpp"
#include "support/reader_inputs.hpp"

namespace morv {
namespace {

Result<Document> import_text(const std::string& text) {
  return import_svg_bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::string doc(const std::string& body, const std::string& size = "width='200' height='100'") {
  return "<svg xmlns='http://www.w3.org/2000/svg' " + size + ">" + body + "</svg>";
}

Layer only_layer(const Result<Document>& document) {
  EXPECT_TRUE(document) << (document ? "" : document.error());
  return document ? document->layers.at(0) : Layer{};
}

// Gzip of head, `repeat` times `middle`, then tail, without holding the
// whole text.
std::string gzip(const std::string& head, const std::string& middle = "", size_t repeat = 0,
                 const std::string& tail = "") {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out;
  char buffer[1 << 16];
  auto feed = [&](const std::string& part, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
    z.avail_in = static_cast<uInt>(part.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  for (size_t i = 0; i < repeat; ++i) feed(middle, Z_NO_FLUSH);
  feed(tail, Z_FINISH);
  deflateEnd(&z);
  return out;
}

class SvgImport : public ::testing::Test {
 protected:
  void SetUp() override { set_current_language(Language::En); }
  void TearDown() override { set_current_language(Language::Fr); }
};

TEST_F(SvgImport, DocumentAndSize) {
  auto document = import_text(doc("", "width='100.4' height='0.3'"));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->size, (Size2u{100, 1}));
  ASSERT_EQ(document->layers.size(), 1u);
  const Layer& layer = document->layers[0];
  EXPECT_EQ(layer.name, "Layer 1");
  EXPECT_EQ(layer.id, 1u);
  EXPECT_EQ(document->active_layer, 0u);
  EXPECT_EQ(document->next_layer_id, 2u);
  EXPECT_EQ(document->next_z, 1.0);
  set_current_language(Language::Fr);
  EXPECT_EQ(only_layer(import_text(doc(""))).name, "Calque 1");

  // The size guard's message alone.
  auto huge = import_text(doc("", "width='20000' height='10'"));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), check_image_size(20000, 10).error());
  // The view box gives the size when width and height are missing.
  EXPECT_EQ(import_text(doc("", "viewBox='0 0 30 40'"))->size, (Size2u{30, 40}));
  EXPECT_EQ(import_text(doc("", "width='60' viewBox='0 0 30 40'"))->size, (Size2u{60, 80}));
}

TEST_F(SvgImport, ShapesBecomeStrokes) {
  const Layer layer = only_layer(import_text(doc(
      "<rect x='10' y='10' width='50' height='20' fill='red' stroke='black' stroke-width='2'/>"
      "<line x1='0' y1='0' x2='100' y2='0' stroke='blue' stroke-width='0.2'/>"
      "<path d='M0 50 L50 50 L100 50' fill='lime'/>"
      "<defs><linearGradient id='g'/></defs><circle cx='50' cy='50' r='20' fill='url(#g)'/>")));
  ASSERT_EQ(layer.strokes.size(), 4u);
  const Stroke& rect = layer.strokes[0];
  EXPECT_TRUE(rect.fill);
  EXPECT_EQ(rect.color, (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(rect.base_width, 1.0f);
  EXPECT_EQ(rect.points.size(), 4u);  // a filled shape's close adds nothing
  const Stroke& line = layer.strokes[1];
  EXPECT_FALSE(line.fill);
  EXPECT_EQ(line.points.size(), 2u);
  EXPECT_EQ(line.base_width, 0.5f);
  EXPECT_EQ(line.color, (Rgba{0, 0, 255, 255}));
  EXPECT_TRUE(layer.strokes[2].fill);  // flat, but without a stroke
  EXPECT_EQ(layer.strokes[3].color, (Rgba{128, 128, 128, 255}));
  EXPECT_TRUE(layer.strokes[3].fill);
  for (size_t i = 0; i < layer.strokes.size(); ++i) {
    const Stroke& s = layer.strokes[i];
    EXPECT_EQ(s.id, i + 1);
    EXPECT_EQ(s.z, 0.0);
    EXPECT_EQ(s.tool, StrokeTool::Brush);
    EXPECT_FALSE(s.smooth) << "the points are the shape's corners and curve samples";
    EXPECT_FALSE(s.gradient);
    EXPECT_FALSE(s.anchors);
    for (const StrokePoint& p : s.points) EXPECT_EQ(p.width, s.base_width);
  }
}

TEST_F(SvgImport, CurveSamplingAndOpacity) {
  struct Case {
    const char* body;
    size_t points;
    uint8_t alpha;
  };
  const Case cases[] = {
      // 2 units away: 2 samples after the start; 1000 away: 160.
      {"<path d='M0 0 C0 1 2 1 2 0' stroke='red' fill='none'/>", 3, 255},
      {"<path d='M0 0 C0 10 1000 10 1000 0' stroke='red' fill='none'/>", 161, 255},
      {"<g opacity='0.5'><g opacity='0.5'><path d='M0 0 H10 V10 z' fill-opacity='1'/></g></g>", 3,
       64},
      {"<path d='M0 0 H10 V10 z' fill-opacity='0.5' opacity='0.5'/>", 3, 64},
      {"<path d='M0 0 H10' stroke='red' stroke-opacity='0.2'/>", 2, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Layer layer = only_layer(import_text(doc(c.body)));
    ASSERT_EQ(layer.strokes.size(), 1u);
    EXPECT_EQ(layer.strokes[0].points.size(), c.points);
    EXPECT_EQ(layer.strokes[0].color[3], c.alpha);
  }
}

// The samples of a curve, from their definition: one per 4 units of the
// length of 16 chords (points at t = k / 16 in float, each as the sampler
// computes a point, chords summed in double), 2 to 160.
double chords_length(const std::array<Vec2, 4>& p, bool cubic) {
  const Vec2 end = cubic ? p[3] : p[2];
  double length = 0.0;
  Vec2 last = p[0];
  for (int k = 1; k <= 16; ++k) {
    const float t = static_cast<float>(k) / 16.0f, u = 1.0f - t;
    auto at = [&](float Vec2::*axis) {
      if (!cubic) return u * u * (p[0].*axis) + 2.0f * u * t * (p[1].*axis) + t * t * (end.*axis);
      return u * u * u * (p[0].*axis) + 3.0f * u * u * t * (p[1].*axis) +
             3.0f * u * t * t * (p[2].*axis) + t * t * t * (end.*axis);
    };
    const Vec2 q = k == 16 ? end : Vec2{at(&Vec2::x), at(&Vec2::y)};
    const double dx = static_cast<double>(q.x) - last.x, dy = static_cast<double>(q.y) - last.y;
    length += std::sqrt(dx * dx + dy * dy);
    last = q;
  }
  return length;
}

size_t samples_of(double length) {
  return static_cast<size_t>(std::clamp(std::ceil(std::fmax(length, 1.0) / 4.0), 2.0, 160.0));
}

// Curves scaled so that their chords' length lands within a few millionths
// of a count's edge, where a length summed with less care gives the next
// count, and curves at random sizes: each takes the count of its chords.
TEST_F(SvgImport, CurvesTakeTheCountOfTheirChordsAtEveryEdge) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-50.0, 50.0), nudge(-4e-6, 4e-6);
  std::string body;
  std::vector<size_t> wants;
  for (int i = 0; i < 3000; ++i) {
    const bool cubic = i % 3 != 0;
    std::array<double, 8> c{};
    for (double& v : c) v = std::round(coord(rng) * 64.0) / 64.0;      // exact in float
    if (i % 7 == 0) c[cubic ? 6 : 4] = c[0], c[cubic ? 7 : 5] = c[1];  // back to its start
    // The scale of the transform in document pixels, as the reader maps points.
    auto mapped = [&](double scale) {
      std::array<Vec2, 4> p{};
      for (size_t k = 0; k < 4; ++k) {
        p[k] = {static_cast<float>(scale * c[2 * k] + 0.0 * c[2 * k + 1] + 0.0),
                static_cast<float>(0.0 * c[2 * k] + scale * c[2 * k + 1] + 0.0)};
      }
      return p;
    };
    double scale = std::exp2(static_cast<double>(rng() % 12) - 4.0);
    if (i % 2 == 0) {
      const double edge = 4.0 * static_cast<double>(3 + rng() % 150);
      scale = edge / chords_length(mapped(1.0), cubic) * (1.0 + nudge(rng));
    }
    char path[320];
    const char* form = cubic ? "<path transform='scale(%.17g)' d='M%.17g %.17g C%.17g %.17g "
                               "%.17g %.17g %.17g %.17g'/>"
                             : "<path transform='scale(%.17g)' d='M%.17g %.17g Q%.17g %.17g "
                               "%.17g %.17g'/>";
    std::snprintf(path, sizeof path, form, scale, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    body += path;
    wants.push_back(1 + samples_of(chords_length(mapped(scale), cubic)));
  }
  const Layer layer = only_layer(import_text(doc(body, "width='4000' height='4000'")));
  ASSERT_EQ(layer.strokes.size(), wants.size());
  for (size_t i = 0; i < wants.size(); ++i) {
    EXPECT_EQ(layer.strokes[i].points.size(), wants[i]) << "curve " << i;
  }
}

// A closed shape drawn as one cubic that comes back to its start has a chord
// of 0: sampled along its length it keeps its area, within 1 % of the same
// curve summed in double at ten thousand points.
TEST_F(SvgImport, AOneCurveLoopKeepsItsArea) {
  const Layer layer =
      only_layer(import_text(doc("<path d='M100 10 C190 90 10 90 100 10 z' fill='#c33'/>")));
  ASSERT_EQ(layer.strokes.size(), 1u);
  const Stroke& s = layer.strokes[0];
  EXPECT_TRUE(s.fill);
  auto shoelace = [](auto&& point, size_t n) {
    double twice = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const auto [ax, ay] = point(i);
      const auto [bx, by] = point((i + 1) % n);
      twice += ax * by - bx * ay;
    }
    return std::fabs(twice) / 2.0;
  };
  const double imported = shoelace(
      [&](size_t i) {
        return std::pair{static_cast<double>(s.points[i].pos.x),
                         static_cast<double>(s.points[i].pos.y)};
      },
      s.points.size());
  constexpr size_t kSteps = 10000;
  const double reference = shoelace(
      [](size_t i) {
        const double t = static_cast<double>(i) / kSteps, u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return std::pair{a * 100 + b * 190 + c * 10 + d * 100, a * 10 + b * 90 + c * 90 + d * 10};
      },
      kSteps);
  EXPECT_NEAR(imported, reference, 0.01 * reference);
}

TEST_F(SvgImport, SubPathsStayApart) {
  // Two squares in one filled path: one stroke whose way from the first to
  // the second comes back along the same line, so no sliver joins them.
  const Layer filled = only_layer(
      import_text(doc("<path d='M0 0 H10 V10 H0 z M20 0 H30 V10 H20 z M40 0 H50 V10 z'/>")));
  ASSERT_EQ(filled.strokes.size(), 1u);
  std::vector<Vec2> pts;
  for (const StrokePoint& p : filled.strokes[0].points) pts.push_back(p.pos);
  const std::vector<Vec2> want = {{0, 0},   {10, 0},  {10, 10}, {0, 10},  {0, 0},  {20, 0},
                                  {30, 0},  {30, 10}, {20, 10}, {20, 0},  {0, 0},  {40, 0},
                                  {50, 0},  {50, 10}, {40, 0}};
  EXPECT_EQ(pts, want);

  // Outlines: one stroke per sub-path, closes return to the start, a
  // one-point sub-path ("z m 0 0") draws nothing.
  const Layer outlines = only_layer(import_text(
      doc("<path d='M0 0 H10 V10 H0 z m 0 0 M20 0 H30' fill='none' stroke='black'/>")));
  ASSERT_EQ(outlines.strokes.size(), 2u);
  EXPECT_EQ(outlines.strokes[0].points.size(), 5u);
  EXPECT_EQ(outlines.strokes[0].points.back().pos, (Vec2{0, 0}));
  EXPECT_EQ(outlines.strokes[1].points.size(), 2u);
  EXPECT_EQ(outlines.strokes[0].id, 1u);
  EXPECT_EQ(outlines.strokes[1].id, 2u);
}

// Winding number of a filled stroke's outline about a point.
int winding(const Stroke& s, Vec2 p) {
  int w = 0;
  for (size_t i = 0; i < s.points.size(); ++i) {
    const Vec2 a = s.points[i].pos, b = s.points[(i + 1) % s.points.size()].pos;
    const float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && cross > 0) ++w;
    if (a.y > p.y && b.y <= p.y && cross < 0) --w;
  }
  return w;
}

TEST_F(SvgImport, EvenOddFillsBecomeTheirNonZeroShape) {
  // Two rings turning the same way: even-odd leaves the inner one empty.
  const std::string rings = "d='M0 0 H40 V40 H0 z M10 10 H30 V30 H10 z'";
  struct Case {
    std::string body;
    bool hole;
  };
  const Case cases[] = {
      {"<path " + rings + "/>", false},
      {"<path " + rings + " fill-rule='evenodd'/>", true},
      {"<path " + rings + " style='fill-rule: evenodd'/>", true},
      {"<g fill-rule='evenodd'><path " + rings + "/></g>", true},
      {"<style>.e { fill-rule: evenodd }</style><path class='e' " + rings + "/>", true},
      {"<g fill-rule='evenodd'><path " + rings + " fill-rule='nonzero'/></g>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Layer layer = only_layer(import_text(doc(c.body)));
    ASSERT_EQ(layer.strokes.size(), 1u);
    const Stroke& s = layer.strokes[0];
    EXPECT_TRUE(s.fill);
    EXPECT_NE(winding(s, {5, 5}), 0);
    EXPECT_NE(winding(s, {35, 20}), 0);
    EXPECT_EQ(winding(s, {20, 20}) == 0, c.hole);
    EXPECT_EQ(winding(s, {50, 20}), 0);
  }
}

// Joining an even-odd path runs in one call of the polygon library that no
// cancel reaches: a path whose join would take more than about a second is
// refused before the call, in a moment, and one of a few hundred squares is
// still joined.
TEST_F(SvgImport, EvenOddJoinsTooLongToWaitForAreRefused) {
  const std::string refusal =
      svg::parse_failure("an even-odd filled path overlaps itself too much to be converted");
  for (const auto& [squares, refused] : {std::pair{300, false}, {20'000, true}}) {
    SCOPED_TRACE(squares);
    const Result<Document> document = import_text(testing::overlapping_squares_svg(squares));
    if (refused) {
      ASSERT_FALSE(document);
      EXPECT_EQ(document.error(), refusal);
    } else {
      EXPECT_EQ(only_layer(document).strokes.size(), 1u);
    }
  }
  set_current_language(Language::Fr);
  const Result<Document> french = import_text(testing::overlapping_squares_svg(20'000));
  ASSERT_FALSE(french);
  EXPECT_EQ(french.error(),
            "échec de la lecture des données SVG : un tracé rempli en pair-impair se recoupe trop "
            "pour être converti");
}

TEST_F(SvgImport, AtRulesAreSkippedWithTheirWholeBlock) {
  // Rules inside @media (any query), @supports and nested blocks never apply;
  // a statement at-rule ends at its ';'; the rules after them still do.
  const Layer layer = only_layer(import_text(
      doc("<style>@import url(a.css); rect { fill: #0000ff }"
          "@media (prefers-color-scheme: dark) { rect { fill: #ffffff }"
          " @supports (display: grid) { rect { fill: #ff00ff } } circle { fill: #ffffff } }"
          "@media screen { rect { fill: #ff0000 } }"
          "circle { fill: #00ff00 }</style>"
          "<rect width='10' height='10'/><circle cx='50' cy='50' r='10'/>")));
  ASSERT_EQ(layer.strokes.size(), 2u);
  EXPECT_EQ(layer.strokes[0].color, (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(layer.strokes[1].color, (Rgba{0, 255, 0, 255}));
}

TEST_F(SvgImport, TransformsScaleWidthsAndTexts) {
  const Layer layer = only_layer(import_text(doc(
      "<g transform='scale(4)'><path d='M0 0 H10' stroke='red' stroke-width='0.5'/>"
      "<text x='10' y='20' font-size='5'>A</text></g>",
      "width='200' height='200'")));
  ASSERT_EQ(layer.strokes.size(), 1u);
  EXPECT_EQ(layer.strokes[0].base_width, 2.0f);
  EXPECT_EQ(layer.strokes[0].points[1].pos, (Vec2{40, 0}));
  ASSERT_EQ(layer.texts.size(), 1u);
  EXPECT_EQ(layer.texts[0].size, 20.0f);
  EXPECT_EQ(layer.texts[0].pos, (Vec2{40.0f, 80.0f - 16.0f}));
}

TEST_F(SvgImport, Texts) {
  const Layer layer = only_layer(import_text(doc(
      "<text x='10' y='50' font-size='20' font-weight='700'>Hello</text>"
      "<text>   </text><image width='10' height='10' href='x.png'/>"
      "<text x='0' y='30' fill='#00f' fill-opacity='0.5'>"
      "<tspan font-size='10'>a</tspan> <tspan>b</tspan>\n  c</text>"
      "<text xml:space='preserve' y='5'>  two  spaces</text>"
      "<path d='M0 0 H10 V10 z'/>")));
  ASSERT_EQ(layer.texts.size(), 3u);
  const TextItem& hello = layer.texts[0];
  EXPECT_EQ(hello.text, "Hello");
  EXPECT_TRUE(hello.bold);
  EXPECT_EQ(hello.size, 20.0f);
  EXPECT_EQ(hello.pos, (Vec2{10.0f, 34.0f}));
  EXPECT_EQ(hello.line_height, 1.25f);
  EXPECT_EQ(hello.outline_w, 0.0f);
  EXPECT_EQ(hello.outline_color, (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(hello.font, TextFont::Proportional);
  EXPECT_EQ(hello.align, TextAlign::Left);
  EXPECT_FALSE(hello.font_family);
  EXPECT_EQ(hello.color, (Rgba{0, 0, 0, 255}));
  const TextItem& spans = layer.texts[1];
  EXPECT_EQ(spans.text, "a b c");
  EXPECT_EQ(spans.size, 10.0f);  // the first span's
  EXPECT_FALSE(spans.bold);
  EXPECT_EQ(spans.color, (Rgba{0, 0, 255, 128}));
  EXPECT_EQ(layer.texts[2].text, "  two  spaces");
  // Identifiers run in document order across strokes and texts.
  EXPECT_EQ(hello.id, 1u);
  EXPECT_EQ(spans.id, 2u);
  EXPECT_EQ(layer.texts[2].id, 3u);
  ASSERT_EQ(layer.strokes.size(), 1u);
  EXPECT_EQ(layer.strokes[0].id, 4u);
  EXPECT_EQ(hello.z, 0.0);
}

TEST_F(SvgImport, ReaderRefusals) {
  struct Case {
    std::string bytes;
    std::string want;  // the error's start
  };
  std::string many = "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'>";
  for (int i = 0; i < 1'000'001; ++i) many += "<g/>";
  many += "</svg>";
  const Case cases[] = {
      {doc("<text>\xff\xfe</text>"), std::string(svg::error_not_utf8())},
      {std::string("\x1f\x8b\x08\x00garbage", 11), std::string(svg::error_bad_gzip())},
      {many, std::string(svg::error_too_many_elements())},
      {doc("", "width='0' height='10'"), std::string(svg::error_invalid_size())},
      {doc("", ""), std::string(svg::error_invalid_size())},
      {doc("", "width='1e39' height='10'"), std::string(svg::error_invalid_size())},
      {"<svg><g></svg>", svg::parse_failure("Start-end tags mismatch")},
      {"<html/>", svg::parse_failure("the root element is not svg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    auto document = import_text(c.bytes);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().substr(0, c.want.size()), c.want);
  }
  // Gzip that inflates is read like the plain text.
  auto zipped = import_text(gzip(doc("<rect width='5' height='5'/>")));
  ASSERT_TRUE(zipped) << zipped.error();
  EXPECT_EQ(zipped->layers[0].strokes.size(), 1u);
}

// The refusals follow the interface's language, the XML reader's own
// descriptions included.
TEST_F(SvgImport, RefusalsInFrench) {
  set_current_language(Language::Fr);
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<g>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  const std::pair<std::string, std::string> cases[] = {
      {doc("", "width='0' height='10'"), "le SVG a une taille invalide"},
      {"<svg><g></svg>",
       "échec de la lecture des données SVG : balises ouvrante et fermante différentes"},
      {doc(deep), "échec de la lecture des données SVG : les éléments s'imbriquent sur plus de "},
  };
  for (const auto& [bytes, want] : cases) {
    SCOPED_TRACE(want);
    auto document = import_text(bytes);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().substr(0, want.size()), want);
  }
}

TEST_F(SvgImport, MissingFileGivesTheSystemText) {
  auto document = import_svg("/nonexistent/folder/drawing.svg");
  ASSERT_FALSE(document);
  EXPECT_NE(document.error().find("No such file"), std::string::npos) << document.error();
}

TEST_F(SvgImport, HostileInputIsBounded) {
  const std::string prefix = svg::parse_failure("");
  // Nesting past the bound.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<g>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  auto nested = import_text(doc(deep));
  ASSERT_FALSE(nested);
  EXPECT_NE(nested.error().find(prefix + "the elements nest deeper"), std::string::npos);

  // 300 MiB of spaces in a few hundred kilobytes of gzip: inflation stops at
  // the bound.
  std::string bomb = gzip(doc("<!--").substr(0, doc("<!--").size() - 6),
                          std::string(1u << 20, ' '), 300, "--></svg>");
  EXPECT_LT(bomb.size(), 1u << 20);
  auto inflated = import_text(bomb);
  ASSERT_FALSE(inflated);
  EXPECT_EQ(inflated.error(), prefix + "the decompressed data exceeds 256 MiB");

  // References that multiply each other: ten levels of ten uses.
  std::string chain = "<defs><path id='l0' d='M0 0 H1'/>";
  for (int level = 1; level <= 10; ++level) {
    chain += "<g id='l" + std::to_string(level) + "'>";
    for (int i = 0; i < 10; ++i) chain += "<use href='#l" + std::to_string(level - 1) + "'/>";
    chain += "</g>";
  }
  chain += "</defs><use href='#l10'/>";
  auto multiplied = import_text(doc(chain));
  ASSERT_FALSE(multiplied);
  EXPECT_EQ(multiplied.error(), std::string(svg::error_too_many_elements()));

  // One element of a megabyte used 600 times: reading stops at the bound.
  std::string big = "<defs><path id='p' data-note='" + std::string(1u << 20, 'x') +
                    "' d='M0 0 H1'/></defs>";
  for (int i = 0; i < 600; ++i) big += "<use href='#p'/>";
  auto expanded = import_text(doc(big));
  ASSERT_FALSE(expanded);
  EXPECT_EQ(expanded.error(), prefix + "the references expand the drawing beyond 512 MiB");

  // A reference cycle is skipped; the rest imports.
  const Layer cycle = only_layer(import_text(
      doc("<g id='a'><rect width='1' height='1'/><use href='#b'/></g>"
          "<g id='b'><use href='#a'/></g>")));
  EXPECT_GE(cycle.strokes.size(), 1u);

  // Points past the bound: one cubic samples to 160 points, and 130,000
  // references to it ask for 20.8 million.
  std::string points = "<defs><path id='c' d='M0 0 C0 9 999 9 999 0'/></defs>";
  std::string uses;
  for (int i = 0; i < 1300; ++i) uses += "<use href='#c'/>";
  points += "<g id='h'>" + uses + "</g>";
  for (int i = 0; i < 100; ++i) points += "<use href='#h'/>";
  auto sampled = import_text(doc(points));
  ASSERT_FALSE(sampled);
  EXPECT_EQ(sampled.error().substr(0, prefix.size()), prefix);

  // A path whose points overflow the float range is skipped.
  const Layer overflow = only_layer(import_text(
      doc("<path transform='scale(1e30)' d='M0 0 H1e10 V1e10 z'/><rect width='2' height='2'/>")));
  ASSERT_EQ(overflow.strokes.size(), 1u);
  EXPECT_EQ(overflow.strokes[0].points.size(), 4u);
}

}  // namespace
}  // namespace morv
