// The SVG reader's grammar: lengths, transforms, colours, the style cascade,
// references and viewports, and path data, checked on the tree it builds.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "io/svg/svg_parse.hpp"
#include "io/svg/svg_path_data.hpp"
#include "io/svg/svg_shapes.hpp"
#include "io/svg/svg_style.hpp"
#include "model/image_size.hpp"

namespace morv::svg {
namespace {

Tree parse(const std::string& text) {
  Result<Tree> tree = parse_svg({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  EXPECT_TRUE(tree) << (tree ? "" : tree.error());
  return tree ? std::move(*tree) : Tree{};
}

std::string doc(const std::string& body, const std::string& root_attrs = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
         "width='200' height='100' " +
         root_attrs + ">" + body + "</svg>";
}

// Every path of the tree, depth first.
void collect(const Group& group, std::vector<const Path*>& out) {
  for (const Node& node : group.children) {
    if (const auto* g = std::get_if<Group>(&node.value)) collect(*g, out);
    if (const auto* p = std::get_if<Path>(&node.value)) out.push_back(p);
  }
}
std::vector<const Path*> paths(const Tree& tree) {
  std::vector<const Path*> out;
  collect(tree.root, out);
  return out;
}

TEST(SvgGrammar, LengthUnits) {
  struct Case {
    const char* text;
    LengthAxis axis;
    double want;
  };
  const LengthContext ctx{200.0, 100.0, 10.0};
  const Case cases[] = {
      {"12", LengthAxis::X, 12.0},          {"12px", LengthAxis::X, 12.0},
      {"3pt", LengthAxis::X, 4.0},          {"1pc", LengthAxis::X, 16.0},
      {"25.4mm", LengthAxis::X, 96.0},      {"2.54cm", LengthAxis::X, 96.0},
      {"0.5in", LengthAxis::X, 48.0},       {"2em", LengthAxis::X, 20.0},
      {"2ex", LengthAxis::X, 10.0},         {"50%", LengthAxis::X, 100.0},
      {"50%", LengthAxis::Y, 50.0},         {"1e1", LengthAxis::X, 10.0},
      {"100%", LengthAxis::Other, std::hypot(200.0, 100.0) / std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse_length(c.text, ctx, c.axis);
    ASSERT_TRUE(v);
    EXPECT_NEAR(*v, c.want, 1e-9);
  }
  EXPECT_FALSE(parse_length("12furlongs", ctx, LengthAxis::X));
  EXPECT_FALSE(parse_length("", ctx, LengthAxis::X));
}

TEST(SvgGrammar, TransformKinds) {
  struct Case {
    const char* text;
    Transform want;
  };
  const double t30 = std::tan(30.0 * M_PI / 180.0);
  const Case cases[] = {
      {"matrix(1 2 3 4 5 6)", {1, 2, 3, 4, 5, 6}},
      {"translate(5)", {1, 0, 0, 1, 5, 0}},
      {"translate(5,-7)", {1, 0, 0, 1, 5, -7}},
      {"scale(2)", {2, 0, 0, 2, 0, 0}},
      {"scale(2 3)", {2, 0, 0, 3, 0, 0}},
      {"rotate(90)", {0, 1, -1, 0, 0, 0}},
      // About (10, 0): the origin goes to (10, -10).
      {"rotate(90 10 0)", {0, 1, -1, 0, 10, -10}},
      {"skewX(30)", {1, 0, t30, 1, 0, 0}},
      {"skewY(30)", {1, t30, 0, 1, 0, 0}},
      // A list applies right to left: scale first, then translate.
      {"translate(10 0) scale(2)", {2, 0, 0, 2, 10, 0}},
      {"translate(10,0),scale(2)", {2, 0, 0, 2, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = parse_transform(c.text);
    ASSERT_TRUE(t);
    const double got[6] = {t->sx, t->ky, t->kx, t->sy, t->tx, t->ty};
    const double want[6] = {c.want.sx, c.want.ky, c.want.kx, c.want.sy, c.want.tx, c.want.ty};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
  }
  EXPECT_FALSE(parse_transform("wobble(3)"));
  EXPECT_FALSE(parse_transform("scale(1 2 3)"));
}

TEST(SvgGrammar, ColourForms) {
  struct Case {
    const char* text;
    PaintSpec::Kind kind;
    Rgb want;
  };
  using K = PaintSpec::Kind;
  const Case cases[] = {
      {"#f80", K::Color, {255, 136, 0}},
      {"#1a2B3c", K::Color, {0x1a, 0x2b, 0x3c}},
      {"rgb(10, 20, 30)", K::Color, {10, 20, 30}},
      {"rgb(100%, 50%, 0%)", K::Color, {255, 128, 0}},
      {"rgba(10,20,30,0.5)", K::Color, {10, 20, 30}},
      {"RGB(300, -5, 7)", K::Color, {255, 0, 7}},
      {"cornflowerblue", K::Color, {0x64, 0x95, 0xed}},
      {"YellowGreen", K::Color, {0x9a, 0xcd, 0x32}},
      {"grey", K::Color, {128, 128, 128}},
      {"currentColor", K::CurrentColor, {}},
      {"none", K::None, {}},
      {"url(#gradient) red", K::Other, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = parse_paint(c.text);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->kind, c.kind);
    if (c.kind == K::Color) {
      EXPECT_EQ(p->color, c.want);
    }
  }
  EXPECT_FALSE(parse_paint("#12"));
  EXPECT_FALSE(parse_paint("notacolour"));
}

TEST(SvgGrammar, StyleCascade) {
  Tree tree = parse(doc(
      "<style type='text/css'>.c { fill: #00ff00 } rect { fill: #0000ff } #i { stroke: red }"
      "</style>"
      // style attribute over presentation attribute
      "<rect width='1' height='1' fill='red' style='fill:#123456'/>"
      // class rule over type rule and over the presentation attribute
      "<rect class='a c' width='1' height='1' fill='red'/>"
      // type rule alone; id rule
      "<rect id='i' width='1' height='1'/>"
      // inherited fill, stroke width and currentColor through a group
      "<g fill='currentColor' color='#010203' stroke='black' stroke-width='3'>"
      "<path d='M0 0 L1 1'/></g>"
      // a switch draws its first child that needs no extension
      "<switch><g requiredExtensions='http://ns.example/x'><path d='M5 5 L1 1'/></g>"
      "<path d='M0 0 L1 1' fill='none'/><path d='M0 0 L1 1'/></switch>"
      // display:none drops the subtree; hidden parent with a visible child
      "<g style='display:none'><path d='M0 0 L1 1'/></g>"
      "<g visibility='hidden'><path d='M0 0 L1 1'/>"
      "<path visibility='visible' d='M0 0 L2 2'/></g>"));
  auto ps = paths(tree);
  ASSERT_EQ(ps.size(), 7u);
  EXPECT_EQ(ps[0]->fill->paint.color, (Rgb{0x12, 0x34, 0x56}));
  EXPECT_EQ(ps[1]->fill->paint.color, (Rgb{0, 255, 0}));
  EXPECT_EQ(ps[2]->fill->paint.color, (Rgb{0, 0, 255}));
  ASSERT_TRUE(ps[2]->stroke);
  EXPECT_EQ(ps[2]->stroke->paint.color, (Rgb{255, 0, 0}));
  EXPECT_EQ(ps[3]->fill->paint.color, (Rgb{1, 2, 3}));
  EXPECT_EQ(ps[3]->stroke->width, 3.0f);
  EXPECT_FALSE(ps[4]->fill);  // the switch's first child without extensions
  EXPECT_FALSE(ps[5]->visible);
  EXPECT_TRUE(ps[6]->visible);
}

// Declarations as a style attribute writes them: spaces around names and
// values, capitals in names, "!important", empty and broken declarations,
// colons inside a value.
TEST(SvgGrammar, StyleDeclarations) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> want;
  };
  const Case cases[] = {
      {" fill : red ; stroke:blue", {{"fill", "red"}, {"stroke", "blue"}}},
      {"FILL-Opacity: .5;;", {{"fill-opacity", ".5"}}},
      {"fill: red !important; stroke : blue ! important ", {{"fill", "red"}, {"stroke", "blue"}}},
      {"no colon; :novalue; font: a:b!c:d; x:", {{"font", "a:b"}, {"x", ""}}},
      {"fill:#ffffff;fill-opacity:1;fill-rule:nonzero;stroke:none",
       {{"fill", "#ffffff"}, {"fill-opacity", "1"}, {"fill-rule", "nonzero"}, {"stroke", "none"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_declarations(c.text), c.want);
  }
}

// Element starts are counted over the whole text before it is parsed, up
// to the bound exactly: here inside metadata, which the walk never enters,
// with names of three lengths so that they fall at every offset, and among
// end tags and comments, which start no element.
TEST(SvgGrammar, ElementStartsCountedToTheBound) {
  auto text_with = [](uint64_t starts) {
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'><metadata>";
    const char* const names[] = {"<a/>", "<ab></ab>", "<abc/><!-- < -->"};
    for (uint64_t i = 2; i < starts; ++i) text += names[i % 3];
    return text + "</metadata></svg>";
  };
  for (uint64_t starts : {kMaxSvgElements, kMaxSvgElements + 1}) {
    SCOPED_TRACE(starts);
    const std::string text = text_with(starts);
    Result<Tree> tree = parse_svg({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (starts <= kMaxSvgElements) {
      EXPECT_TRUE(tree) << tree.error();
    } else {
      ASSERT_FALSE(tree);
      EXPECT_EQ(tree.error(), error_too_many_elements());
    }
  }
}

// A byte outside UTF-8 is refused wherever it falls: in the blocks read
// sixteen bytes at a time, in the bytes after the last block, or last; a
// well-formed character in a drawing's text is read.
TEST(SvgGrammar, BytesOutsideUtf8RefusedAtEveryOffset) {
  const std::string accented = doc("<text>caf\xc3\xa9</text>");
  Result<Tree> tree =
      parse_svg({reinterpret_cast<const uint8_t*>(accented.data()), accented.size()});
  EXPECT_TRUE(tree) << tree.error();
  const std::string text = doc("<text>cafe</text>");
  for (size_t at = 0; at <= text.size(); ++at) {
    SCOPED_TRACE(at);
    std::string bad = text;
    bad.insert(at, 1, '\xff');
    Result<Tree> refused = parse_svg({reinterpret_cast<const uint8_t*>(bad.data()), bad.size()});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), error_not_utf8());
  }
}

TEST(SvgGrammar, UseSymbolAndNestedViewport) {
  Tree tree = parse(doc(
      "<defs><symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol>"
      "<path id='p' d='M1 1 L2 2'/></defs>"
      "<use xlink:href='#s' x='100' y='0' width='20' height='20'/>"
      "<use href='#p' transform='translate(5 0)'/>"
      "<svg x='10' y='10' width='50' height='50' viewBox='0 0 100 100'>"
      "<rect width='100' height='50%'/></svg>",
      "viewBox='0 0 400 200'"));
  auto ps = paths(tree);
  ASSERT_EQ(ps.size(), 3u);
  // Root: the view box halves everything. Symbol: 10 units → 20 px → 10 px.
  Vec2 corner = ps[0]->transform.apply(10, 10);
  EXPECT_NEAR(corner.x, 60.0f, 1e-4);
  EXPECT_NEAR(corner.y, 10.0f, 1e-4);
  Vec2 p = ps[1]->transform.apply(1, 1);
  EXPECT_NEAR(p.x, 3.0f, 1e-4);
  EXPECT_NEAR(p.y, 0.5f, 1e-4);
  // The nested viewport: (100, 100) of its box lands at (10+50, 10+50)/2.
  Vec2 q = ps[2]->transform.apply(100, 100);
  EXPECT_NEAR(q.x, 30.0f, 1e-4);
  EXPECT_NEAR(q.y, 30.0f, 1e-4);
  // Its percentages refer to its own view box.
  EXPECT_NEAR(ps[2]->segments[2].p[0].y, 50.0f, 1e-4);
}

// Segment kinds and end points, in user space, as one string.
std::string describe(const std::vector<Segment>& segments) {
  std::string out;
  for (const Segment& s : segments) {
    const char kinds[] = "MLQCZ";
    out += kinds[static_cast<int>(s.kind)];
    if (s.kind == SegmentKind::Close) continue;
    const int end = s.kind == SegmentKind::Cubic ? 2 : s.kind == SegmentKind::Quad ? 1 : 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g,%g ", std::round(s.p[end].x * 1000) / 1000,
                  std::round(s.p[end].y * 1000) / 1000);
    out += buf;
  }
  return out;
}

TEST(SvgGrammar, PathData) {
  struct Case {
    const char* data;
    const char* want;
  };
  const Case cases[] = {
      {"M10 10 l5 0 h5 v5 H0 V0 z", "M10,10 L15,10 L20,10 L20,15 L0,15 L0,0 Z"},
      // Implicit repeats: pairs after a move are lines, relative after m.
      {"m1 1 2 2 3 3", "M1,1 L3,3 L6,6 "},
      {"M0 0 L1 1 2 2", "M0,0 L1,1 L2,2 "},
      // Smooth curves reflect the previous control point.
      {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", "M0,0 C10,0 C20,0 "},
      {"M0 0 Q5 5 10 0 T20 0", "M0,0 Q10,0 Q20,0 "},
      // Numbers: "1.5.5" is 1.5 then .5; exponents; signs as separators.
      {"M1.5.5L1e-3-2", "M1.5,0.5 L0.001,-2 "},
      // A relative command after a close starts from the sub-path's start.
      {"M10 10 L20 10 z l5 5", "M10,10 L20,10 ZL15,15 "},
      // An error keeps what came before it.
      {"M0 0 L10 10 L5 x", "M0,0 L10,10 "},
      {"L5 5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    bool truncated = false;
    EXPECT_EQ(describe(parse_path_data(c.data, 1000, truncated)), c.want);
  }
}

// Every number reads as the correctly rounded double of its text, bit for
// bit (the sign of zero included), whether it is short enough for the quick
// reading or not: generated decimals of 1 to 20 digits around the 15-digit
// edge, with and without signs, points and exponents.
TEST(SvgGrammar, NumbersAreCorrectlyRounded) {
  std::mt19937 rng(57);
  std::vector<std::string> texts = {"0", "-0", "+.5", "-0.0", "0.1", "9007199254740993",
                                    "123456789012345", "1234567890123456", "999999999999999.9",
                                    "0.000000000000001", "7e-1", "1E+2"};
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + int(rng() % 20);
    std::string t = rng() % 3 == 0 ? "-" : rng() % 5 == 0 ? "+" : "";
    const int point = int(rng() % uint32_t(digits + 2)) - 1;  // −1: none
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += char('0' + rng() % 10);
    }
    if (rng() % 10 == 0) t += "e" + std::to_string(int(rng() % 40) - 20);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    const std::vector<double> read = parse_number_list(t);
    ASSERT_EQ(read.size(), 1u) << t;
    const std::string_view digits = t[0] == '+' ? std::string_view(t).substr(1) : t;
    double want = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), want);
    EXPECT_EQ(std::bit_cast<uint64_t>(read[0]), std::bit_cast<uint64_t>(want)) << t;
  }
}

TEST(SvgGrammar, Arcs) {
  bool truncated = false;
  // Flags without separators, then a half circle from (0,0) to (20,0).
  auto flags = parse_path_data("M0 0 a1 1 0 01 10 10", 100, truncated);
  ASSERT_GE(flags.size(), 2u);
  EXPECT_EQ(flags.back().p[2], (Vec2{10.0f, 10.0f}));
  auto half = parse_path_data("M0 0 A10 10 0 0 1 20 0", 100, truncated);
  ASSERT_EQ(half.size(), 3u);  // a move and two quarter-circle cubics
  EXPECT_EQ(half[2].p[2], (Vec2{20.0f, 0.0f}));
  // The middle of a clockwise half circle above the chord (y down).
  EXPECT_NEAR(half[1].p[2].x, 10.0f, 1e-4);
  EXPECT_NEAR(half[1].p[2].y, -10.0f, 1e-4);
  // Radii too small are scaled up to reach the end point.
  auto small = parse_path_data("M0 0 A1 1 0 0 0 20 0", 100, truncated);
  EXPECT_NEAR(small[1].p[2].y, 10.0f, 1e-4);
  // A zero radius is a straight line.
  EXPECT_EQ(describe(parse_path_data("M0 0 A0 5 0 0 0 20 0", 100, truncated)), "M0,0 L20,0 ");
}

// A rectangle's corner radii on a 40 x 20 rectangle at (0,0): the top edge
// starts at rx and the right edge ends ry above the bottom.
TEST(SvgGrammar, RectCornerRadii) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::optional<double> rx, ry;
    float want_rx, want_ry;  // 0 for square corners
  } cases[] = {
      {"none", {}, {}, 0, 0},
      {"rx serves both", 4.0, {}, 4, 4},
      {"ry serves both", {}, 3.0, 3, 3},
      {"both", 4.0, 3.0, 4, 3},
      {"negative rx is not given", -1.0, 3.0, 3, 3},
      {"NaN ry is not given", 4.0, kNan, 4, 4},
      {"both refused", -1.0, kNan, 0, 0},
      {"limited to half the side", 30.0, {}, 20, 10},
      {"zero is square", 0.0, 5.0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Segment> out = rect_outline(0, 0, 40, 20, c.rx, c.ry);
    if (c.want_rx == 0) {
      EXPECT_EQ(out.size(), 5u);
      continue;
    }
    ASSERT_GT(out.size(), 5u);
    EXPECT_EQ(out[0].p[0], (Vec2{c.want_rx, 0.0f}));
    EXPECT_EQ(out[3].p[0], (Vec2{40.0f, 20.0f - c.want_ry}));
  }
}

}  // namespace
}  // namespace morv::svg
