/*
 * Checks the estimated box of a text item, the font family chosen for it, the passes that draw its
 * effects and the placement of characters on an arc. The expected sizes come from character counts
 * and fixed factors, not from real font metrics, so the tests need no font. A small helper builds
 * the items, and each test then changes the fields it is about.
 */
#include "model/text_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace morv {
namespace {

// Places the item at (10, 10), which is why the expected boxes start at 10, with a line height of
// 1.2.
TextItem item(std::string text, float size) {
  return TextItem{.pos = {10, 10}, .text = std::move(text), .size = size, .line_height = 1.2f};
}

TEST(TextItemSize, EstimatesFromCharacterCounts) {
  // The longest line has 3 characters: 3 * 20 * 0.55 = 33 wide, up to 43. Two lines of 20 * 1.2
  // make 48 high, down to 58.
  EXPECT_EQ(text_item_size(item("ab\ncde", 20)), (TextBox{10, 10, 43, 58}));

  TextItem mono = item("ab\ncde", 20);
  mono.font = TextFont::Monospace;
  mono.font_family = "DejaVu Serif";  // family, bold and italic play no part
  mono.bold = true;
  // Monospace uses a wider factor: 3 * 20 * 0.62 = 37.2.
  EXPECT_FLOAT_EQ(text_item_size(mono).x1 - 10, 37.2f);

  struct Case {
    const char* name;
    std::string text;
    float line_height, letter_spacing, outline_w;
    TextBox expected;
  };
  // All rows use size 20. Spacing counts between characters, so "abcd" with 2 gains 3 * 2 = 6 and
  // ends at 60 instead of 54. An outline of 3 moves each side out by 3, from 10..30 to 7..33.
  const Case cases[] = {
      {"empty: one line, width = size", "", 1.2f, 0, 0, {10, 10, 30, 34}},
      {"short line height counts as 0.5", "", 0.1f, 0, 0, {10, 10, 30, 20}},
      {"final line feed is not a line", "a\n", 1, 0, 0, {10, 10, 30, 30}},
      {"CR LF", "a\r\nb", 1, 0, 0, {10, 10, 30, 50}},
      {"negative spacing counts as 0", "abcd", 1, -5, 0, {10, 10, 54, 30}},
      {"spacing between characters", "abcd", 1, 2, 0, {10, 10, 60, 30}},
      {"characters, not bytes", "ééé", 1, 0, 0, {10, 10, 43, 30}},
      {"outline widens every side", "", 1, 0, 3, {7, 7, 33, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextItem t = item(c.text, 20);
    t.line_height = c.line_height;
    t.letter_spacing = c.letter_spacing;
    t.outline_w = c.outline_w;
    const TextBox box = text_item_size(t);
    EXPECT_FLOAT_EQ(box.x0, c.expected.x0);
    EXPECT_FLOAT_EQ(box.y0, c.expected.y0);
    EXPECT_FLOAT_EQ(box.x1, c.expected.x1);
    EXPECT_FLOAT_EQ(box.y1, c.expected.y1);
  }

  TextItem on_arc = item("anything\nat all", 30);
  on_arc.arc = TextArc{.radius = 0.5f};
  // On an arc the box is a square centred on the position, and the text does not matter. Its half
  // side of 16 matches the radius raised to 1 plus half the size of 30.
  EXPECT_EQ(text_item_size(on_arc), (TextBox{-6, -6, 26, 26}));
}

TEST(TextFontFamily, NamedWithItalicSuffixOrGeneric) {
  TextItem t = item("x", 10);
  t.italic = true;
  // Italic has no effect on the generic families; it just adds a suffix to a named one. Bold adds
  // no suffix.
  EXPECT_EQ(text_font_family(t), FontFamily(TextFont::Proportional));
  t.font = TextFont::Monospace;
  EXPECT_EQ(text_font_family(t), FontFamily(TextFont::Monospace));
  t.font_family = "Name";
  EXPECT_EQ(text_font_family(t), FontFamily(std::string("Name#italic")));
  t.italic = false;
  t.bold = true;
  EXPECT_EQ(text_font_family(t), FontFamily(std::string("Name")));
}

TEST(TextEffectOffsets, PassesInDrawingOrder) {
  TextItem t = item("x", 10);
  t.color = {1, 2, 3, 255};
  // An outline of 0.4 is still ignored; above it, eight outline passes join the one for the text
  // itself.
  t.outline_w = 0.4f;
  EXPECT_EQ(text_effect_offsets(t), (std::vector<DrawPass>{{{0, 0}, t.color}}));
  t.outline_w = 0.41f;
  EXPECT_EQ(text_effect_offsets(t).size(), 9u);

  t.bold = true;
  EXPECT_EQ(text_effect_offsets(t).size(), 9u) << "bold thickens the glyphs, adds no pass";
  t.size = 10;
  // Size 10 gives 0.3, and size 40 gives 1.0 where growth in proportion would give 1.2.
  EXPECT_EQ(text_bold_px(t), 0.3f);
  t.size = 40;
  EXPECT_EQ(text_bold_px(t), 1.0f);
  t.bold = false;
  EXPECT_EQ(text_bold_px(t), 0.0f);

  t.outline_w = 2;
  t.outline_color = {9, 9, 9, 255};
  t.shadow = TextShadow{{3, 4}, {7, 7, 7, 128}};
  const auto passes = text_effect_offsets(t);
  ASSERT_EQ(passes.size(), 10u);
  // Later passes paint over earlier ones, so the shadow comes first, the eight outline copies next
  // and the text last.
  EXPECT_EQ(passes[0], (DrawPass{{3, 4}, {7, 7, 7, 128}}));
  // Scaled by the cosine of 45 degrees, the diagonal copies lie at distance 2 like those along the
  // axes.
  const float d = 0.70710677f * 2;
  const Vec2 outline[] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {d, d}, {d, -d}, {-d, d}, {-d, -d}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(passes[1 + i], (DrawPass{outline[i], t.outline_color}));
  EXPECT_EQ(passes[9], (DrawPass{{0, 0}, t.color}));
}

TEST(LayoutTextOnArc, SpreadsCharactersAboutTheStartAngle) {
  TextItem t = item("abc", 10);
  const float quarter = 1.5707964f;
  const float base = -90.0f * 0.017453292f;

  const auto up = layout_text_on_arc(t, TextArc{.radius = 100, .start_angle_deg = -90});
  ASSERT_EQ(up.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Neighbours are 10 * 0.6 / 100 = 0.06 radians apart, and the middle character sits exactly on
    // the start angle.
    const float theta = base + 0.06f * static_cast<float>(i - 1);
    EXPECT_EQ(up[i].ch, U"abc"[i]);
    EXPECT_NEAR(up[i].pos.x, 100 * std::cos(theta), 1e-4);
    EXPECT_NEAR(up[i].pos.y, 100 * std::sin(theta), 1e-4);
    EXPECT_NEAR(up[i].rotation, 0.06f * static_cast<float>(i - 1), 1e-6);
  }

  const auto down =
      layout_text_on_arc(t, TextArc{.radius = 100, .start_angle_deg = -90, .flip = true});
  for (int i = 0; i < 3; ++i) {
    // Flipping runs the angles the other way and turns each character by a quarter turn less than
    // its angle instead of more.
    const float theta = base - 0.06f * static_cast<float>(i - 1);
    EXPECT_NEAR(down[i].pos.x, 100 * std::cos(theta), 1e-4);
    EXPECT_NEAR(down[i].rotation, theta - quarter, 1e-6);
  }

  const auto tight = layout_text_on_arc(t, TextArc{.radius = 0.5f});
  // The position keeps the true radius of 0.5 while the angles use 1: the step is 10 * 0.6 / 1 =
  // 6.0, where 0.5 would give 12.
  EXPECT_NEAR(std::hypot(tight[0].pos.x, tight[0].pos.y), 0.5f, 1e-6);
  EXPECT_NEAR(tight[2].rotation - tight[1].rotation, 6.0f, 1e-5) << "angles use radius 1";

  // No characters means an empty result, not one placeholder glyph.
  EXPECT_TRUE(layout_text_on_arc(item("", 10), TextArc{.radius = 10}).empty());
}

}  // namespace
}  // namespace morv
