/*
 * Checks the text engine against FreeType itself: expected advances, offsets and coverage mostly
 * come from a reference that renders the same font file at the same size. The fixture's tests go
 * from a TextItem through text_layout_job, which may register a family on the way, to a shared
 * layout whose glyphs point into the engine's atlas. The plain tests call the engine directly and
 * cover what outlasts one layout: eviction, pinning and kept layouts. Their order of calls
 * matters, because end_frame decides what to evict by the sizes used since the previous call.
 */
#include "render/text/text_engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "fixture_font_database.hpp"
#include "freetype_reference.hpp"
#include "render/text/text_layout_job.hpp"

namespace morv {
namespace {

using test::dejavu;
using test::FreeTypeReference;

// The line height is a multiple of the size: 20 px text gets rows of 20 * 1.25 = 25 px, the figure
// the tests below expect.
TextItem text(std::string s, float size) {
  return TextItem{.text = std::move(s), .size = size, .line_height = 1.25f};
}

// Copies a glyph's rectangle out of the atlas row by row, with u1 and v1 exclusive, so a glyph
// without ink gives an empty vector. The glyph must come from a layout of the atlas's current
// epoch, since its coordinates mean nothing after an eviction.
std::vector<unsigned char> texels(const TextEngine& engine, const LayoutGlyph& g) {
  std::vector<unsigned char> out;
  const auto coverage = engine.atlas_coverage();
  for (uint32_t v = g.v0; v < g.v1; ++v) {
    for (uint32_t u = g.u0; u < g.u1; ++u) out.push_back(coverage[v * engine.atlas_width() + u]);
  }
  return out;
}

class TextEngineTest : public testing::Test {
 protected:
  // The body runs once both members are built, so the registry is ready although it is declared
  // after the engine.
  TextEngineTest() { engine.set_fonts(registry.definitions()); }

  std::shared_ptr<const TextLayout> lay(const TextItem& item, float scale = 1) {
    return text_layout_job(engine, registry, item, scale);
  }

  TextEngine engine;
  FontRegistry registry{std::make_unique<test::FixtureFontDatabase>()};
};

TEST_F(TextEngineTest, GlyphsFollowFreeTypeMetricsAndBitmaps) {
  // FreeType sizes are in 1/64 px, so 20 px is passed as 1280.
  const FreeTypeReference ref(dejavu("DejaVuSans.ttf"), 20 * 64);
  const auto layout = lay(text("Hg", 20));
  ASSERT_EQ(layout->rows.size(), 1u);
  const auto& glyphs = layout->rows[0].glyphs;
  ASSERT_EQ(glyphs.size(), 2u);
  const float ascender = ref.ascender();
  EXPECT_FLOAT_EQ(layout->ascender, ascender);
  float pen = 0;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto expected = ref.glyph(U"Hg"[i]);
    const LayoutGlyph& g = glyphs[i];
    EXPECT_EQ(g.pos, (Vec2{pen, 0}));
    EXPECT_EQ(g.advance, expected.advance);
    // FreeType measures a bitmap's top upwards from the baseline, the layout downwards from the
    // row's top. With an ascender of 19 and a top of 15, the quad would start 4 px down.
    EXPECT_EQ(g.offset, (Vec2{float(expected.left), ascender - float(expected.top)}));
    EXPECT_EQ(g.size, (Vec2{float(expected.w), float(expected.h)}));
    EXPECT_EQ(g.u1 - g.u0, int(expected.w));
    EXPECT_EQ(g.v1 - g.v0, int(expected.h));
    EXPECT_EQ(texels(engine, g), expected.coverage);
    pen += expected.advance;
  }
  // The box is as wide as the sum of the advances, not the ink, and one 25 px row high.
  EXPECT_EQ(layout->rect, (TextBox{0, 0, pen, 25}));
  EXPECT_EQ(layout->font_px, 20);
  EXPECT_EQ(layout->line_height, 25);
}

TEST_F(TextEngineTest, RowsBreakAtLineFeedsOnly) {
  const auto two = lay(text("a\nb", 20));
  ASSERT_EQ(two->rows.size(), 2u);
  EXPECT_EQ(two->rows[1].top, 25);
  EXPECT_EQ(two->rows[1].glyphs[0].pos, (Vec2{0, 25}));
  EXPECT_EQ(two->rect.y1, 50);

  // The carriage return leaves no glyph: the first row holds the "a" alone.
  EXPECT_EQ(lay(text("a\r\nb", 20))->rows[0].glyphs.size(), 1u);
  EXPECT_EQ(lay(text("a\n", 20))->rows.size(), 2u) << "the empty last row is kept";

  // An empty text is laid out as a single space, so its row still has a glyph with an advance but
  // no size and no texels.
  const auto empty = lay(text("", 20));
  ASSERT_EQ(empty->rows.size(), 1u);
  ASSERT_EQ(empty->rows[0].glyphs.size(), 1u);
  const LayoutGlyph& space = empty->rows[0].glyphs[0];
  EXPECT_EQ(space.ch, U' ');
  EXPECT_GT(space.advance, 0);
  EXPECT_EQ(space.size, (Vec2{0, 0}));
  EXPECT_EQ(space.u0, space.u1);
}

TEST_F(TextEngineTest, AlignmentWithinTheMeasuredWidthPlusTwo) {
  TextItem item = text("Hello", 20);
  const auto left = lay(item);
  const float w = left->rect.x1;
  struct Case {
    TextAlign align;
    float shift;
  };
  // Rows are aligned in a box 2 px wider than the text, so centring moves them by 1 and right
  // alignment by 2. The reported width leaves the spare 2 px out.
  for (const Case& c : {Case{TextAlign::Center, 1.0f}, Case{TextAlign::Right, 2.0f}}) {
    SCOPED_TRACE(static_cast<int>(c.align));
    item.align = c.align;
    const auto aligned = lay(item);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(aligned->rows[0].glyphs[i].pos.x, left->rows[0].glyphs[i].pos.x + c.shift);
    }
    EXPECT_EQ(aligned->rect.x1 - aligned->rect.x0, w);
  }

  item = text("ab\nabcd", 20);
  item.align = TextAlign::Right;
  const auto rows = lay(item);
  // The longest row sets the box, so it is moved by just the spare 2 px; the shorter one goes
  // further until both right edges meet.
  EXPECT_EQ(rows->rows[1].left, 2.0f);
  EXPECT_EQ(rows->rows[0].left + rows->rows[0].width, rows->rows[1].left + rows->rows[1].width);
}

TEST_F(TextEngineTest, SizesSpacingAndScale) {
  TextItem item = text("abcd", 10);
  const auto plain = lay(item, 2);
  EXPECT_EQ(plain->font_px, 20);
  item.letter_spacing = 3;
  const auto spaced = lay(item, 2);
  // Spacing is scaled like the size and follows each glyph, the last included: 3 * 2 = 6 px, four
  // times, makes 24. The second glyph has one gap before it and moves by 6.
  EXPECT_EQ(spaced->rect.x1, plain->rect.x1 + 24);
  EXPECT_EQ(spaced->rows[0].glyphs[1].pos.x, plain->rows[0].glyphs[1].pos.x + 6);

  item.letter_spacing = -50;
  EXPECT_EQ(lay(item)->rows[0].width, 0) << "a row is never narrower than nothing";

  EXPECT_EQ(lay(text("x", 0.1f))->font_px, 1);
  // NaN compares false with everything, so an ordinary clamp can let it through; it has to end at
  // the 1 px minimum as well.
  EXPECT_EQ(lay(text("x", std::nanf("")))->font_px, 1);
  TextItem flat = text("x", 10);
  flat.line_height = 0.1f;
  EXPECT_EQ(lay(flat)->line_height, 5) << "line height counts at least half the size";

  // Past the raster limit glyphs are rasterised smaller and their quads scaled.
  const auto huge = lay(text("H", 2048));
  const LayoutGlyph& g = huge->rows[0].glyphs[0];
  const FreeTypeReference ref(dejavu("DejaVuSans.ttf"), 512 * 64);
  const auto at512 = ref.glyph(U'H');
  EXPECT_FLOAT_EQ(g.advance, at512.advance * 4);
  EXPECT_FLOAT_EQ(g.size.x, float(at512.w) * 4);
  // The atlas rectangle keeps its width at 512 px; only the advance and the quad grow by 2048 /
  // 512 = 4.
  EXPECT_EQ(g.u1 - g.u0, int(at512.w));
}

TEST_F(TextEngineTest, MissingCharactersFallBackToProportionalThenTheBox) {
  const FreeTypeReference sans(dejavu("DejaVuSans.ttf"), 20 * 64);
  const FreeTypeReference serif(dejavu("DejaVuSerif.ttf"), 20 * 64);
  // Guards on the fonts themselves: the fallback is exercised only if the sans face has this
  // character and the serif face lacks it.
  ASSERT_TRUE(sans.has(U'\u2654'));
  ASSERT_FALSE(serif.has(U'\u2654'));
  TextItem item = text("H\u2654\uE000", 20);
  item.font_family = "DejaVu Serif";
  const auto layout = lay(item);
  const auto& glyphs = layout->rows[0].glyphs;
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].advance, serif.glyph(U'H').advance);
  EXPECT_EQ(glyphs[1].advance, sans.glyph(U'\u2654').advance);
  EXPECT_EQ(glyphs[1].ch, U'\u2654');
  const auto box = serif.glyph(U'\uE000');  // glyph 0: the face's missing-glyph box
  // With no face to supply the character, the box comes from the family the item names, not from
  // the proportional fallback.
  EXPECT_EQ(glyphs[2].advance, box.advance);
  EXPECT_GT(glyphs[2].size.x, 0);
}

TEST_F(TextEngineTest, UnregisteredFamiliesRegisterOnDemandOrFallBack) {
  const FreeTypeReference serif(dejavu("DejaVuSerif.ttf"), 20 * 64);
  TextItem item = text("Hi", 20);
  item.font_family = "DejaVu Serif";
  item.italic = true;  // registers the base name, lays out through its italic list
  // Makes sure the family is still unknown, so that the layout below is what registers it.
  ASSERT_FALSE(registry.is_registered("DejaVu Serif"));
  const auto named = lay(item);
  EXPECT_TRUE(registry.is_registered("DejaVu Serif"));
  EXPECT_EQ(named->rows[0].glyphs[0].advance, serif.glyph(U'H').advance);

  const auto proportional = lay(text("Hi", 20));
  item.font_family = "No Such Family";
  const auto missing = lay(item);
  EXPECT_FALSE(registry.is_registered("No Such Family"));
  EXPECT_EQ(missing->rows, proportional->rows);
  // Shows that the two faces differ in this advance; without that, equal rows for the missing
  // family would not prove which face drew them.
  EXPECT_NE(named->rows[0].glyphs[0].advance, proportional->rows[0].glyphs[0].advance);
}

// Whether some row of a glyph's bitmap is much fainter than an inked row
// above it and one below it: the gap between the dot of an "i" and its stem,
// which anti-aliasing leaves as a faint row at small sizes.
bool dot_stands_apart(const std::vector<unsigned char>& coverage, unsigned w) {
  std::vector<int> rows;  // the darkest texel of each row
  // `w` must not be 0, or the loop would never advance. Empty coverage leaves no rows, and the
  // answer is false.
  for (size_t at = 0; at + w <= coverage.size(); at += w) {
    rows.push_back(*std::max_element(coverage.begin() + long(at), coverage.begin() + long(at + w)));
  }
  for (size_t b = 1; b + 1 < rows.size(); ++b) {
    const int above = *std::max_element(rows.begin(), rows.begin() + long(b));
    const int below = *std::max_element(rows.begin() + long(b) + 1, rows.end());
    // The gap must be under 60% of the fainter of the two peaks. Rows of 200, 60 and 255 pass, as
    // 600 < 1200; with 130 in the middle they do not, as 1300 is more than 1200.
    if (10 * rows[b] < 6 * std::min(above, below)) return true;
  }
  return false;
}

TEST_F(TextEngineTest, BoldTextIsTheFamilysBoldFaceWithItsOwnAdvances) {
  struct Case {
    TextFont font;
    std::optional<std::string> family;
    const char* bold_file;
  };
  const Case cases[] = {{TextFont::Proportional, std::nullopt, "DejaVuSans-Bold.ttf"},
                        {TextFont::Monospace, std::nullopt, "DejaVuSansMono-Bold.ttf"},
                        {TextFont::Proportional, "DejaVu Serif", "DejaVuSerif-Bold.ttf"}};
  // The same text as the item's, one element per expected glyph, so both can be walked with one
  // index.
  const std::u32string chars = U"illicit tItle fig";
  for (const Case& c : cases) {
    for (const float size : {10.0f, 12.0f, 24.0f, 48.0f}) {
      SCOPED_TRACE(::testing::Message() << c.bold_file << " at " << size << " px");
      TextItem item = text("illicit tItle fig", size);
      item.font = c.font;
      item.font_family = c.family;
      item.bold = true;
      const FreeTypeReference ref(dejavu(c.bold_file), int(std::lround(size * 64)));
      const auto layout = lay(item);
      ASSERT_EQ(layout->rows.size(), 1u);
      ASSERT_EQ(layout->rows[0].glyphs.size(), chars.size());
      EXPECT_FLOAT_EQ(layout->ascender, ref.ascender());
      float pen = 0;
      for (size_t i = 0; i < chars.size(); ++i) {
        SCOPED_TRACE(i);
        const auto expected = ref.glyph(chars[i]);
        const LayoutGlyph& g = layout->rows[0].glyphs[i];
        EXPECT_EQ(g.pos.x, pen);
        EXPECT_EQ(g.advance, expected.advance);
        EXPECT_EQ(texels(engine, g), expected.coverage);
        // A space has no bitmap, so its offset and size are not compared; its advance and its
        // empty coverage still are.
        if (expected.w > 0) {
          EXPECT_EQ(g.offset,
                    (Vec2{float(expected.left), layout->ascender - float(expected.top)}));
          EXPECT_EQ(g.size, (Vec2{float(expected.w), float(expected.h)}));
        }
        pen += expected.advance;
      }
      EXPECT_EQ(layout->rect.x1, pen);
    }
  }
}

TEST_F(TextEngineTest, AFamilyWithoutBoldIsThickenedThinlyAndKeepsItsAdvances) {
  const FreeTypeReference plain(dejavu("DejaVuSerif.ttf"), 12 * 64);
  TextItem item = text("illicit", 12);
  item.font_family = "Fixture Slanted";
  item.bold = true;
  const auto layout = lay(item);
  // The amount the engine is asked to thicken by, in FreeType's 1/64 px. It must be above 0, or
  // the thickened reference would equal the plain one and the test would prove nothing.
  const long thickening26 = std::lround(text_bold_px(item) * 64);
  ASSERT_GT(thickening26, 0);
  float pen = 0;
  for (const LayoutGlyph& g : layout->rows[0].glyphs) {
    SCOPED_TRACE(static_cast<char>(g.ch));
    const auto expected = plain.glyph(g.ch, thickening26);
    EXPECT_EQ(g.pos.x, pen);
    // The advance is that of the outline before thickening, while the coverage below is that of
    // the thickened one.
    EXPECT_EQ(g.advance, plain.glyph(g.ch).advance);
    EXPECT_EQ(texels(engine, g), expected.coverage);
    pen += g.advance;
  }
  const LayoutGlyph& i = layout->rows[0].glyphs[0];
  EXPECT_TRUE(dot_stands_apart(texels(engine, i), i.u1 - i.u0));
  // A counterexample for the helper: 0.8 * 64 rounds to 51 units, and at that thickness it has to
  // report no gap, so its true answers here carry weight.
  const auto overdrawn = plain.glyph(U'i', std::lround(0.8 * 64));
  EXPECT_FALSE(dot_stands_apart(overdrawn.coverage, overdrawn.w))
      << "a thickening of 0.8 px on every side closes the gap";

  // The bold face's own "i" at the same size keeps it too.
  item.font_family.reset();
  const auto bold = lay(item);
  const LayoutGlyph& bold_i = bold->rows[0].glyphs[0];
  EXPECT_TRUE(dot_stands_apart(texels(engine, bold_i), bold_i.u1 - bold_i.u0));
}

TEST(TextEngine, WithoutFontsLaysOutEmptyGlyphs) {
  TextEngine engine;
  const auto layout = engine.layout({.text = "ab", .font_px = 10, .line_height = 12});
  ASSERT_EQ(layout->rows.size(), 1u);
  EXPECT_EQ(layout->rows[0].glyphs.size(), 2u);
  // Without a face the glyphs have no advance, so the box is 0 wide, but the row keeps its
  // requested height of 12.
  EXPECT_EQ(layout->rect, (TextBox{0, 0, 0, 12}));
}

TEST(TextEngine, PinnedAtlasKeepsGlyphsAndEvictionKeepsRecentSizes) {
  FontRegistry registry(std::make_unique<test::FixtureFontDatabase>());
  TextEngine engine(64);
  engine.set_fonts(registry.definitions());
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  engine.layout({.text = alphabet, .font_px = 80, .line_height = 100});
  EXPECT_GT(engine.atlas_height(), 64u);
  EXPECT_FALSE(engine.end_frame()) << "over budget, but the only size is in use";
  // Laid out again after end_frame, so that 80 px counts as used in the new frame too and the
  // coordinates taken from it are current.
  const auto first = engine.layout({.text = alphabet, .font_px = 80, .line_height = 100});
  const LayoutGlyph a = first->rows[0].glyphs[0];
  const auto a_texels = texels(engine, a);
  {
    AtlasPin pin(engine);
    // The version changes when glyphs are added, the epoch when an eviction makes older
    // coordinates invalid. While pinned, the first may move but the second must not.
    const auto version = engine.atlas_version();
    engine.layout({.text = alphabet, .font_px = 90, .line_height = 100});
    EXPECT_NE(engine.atlas_version(), version) << "new glyphs are still added while pinned";
    EXPECT_FALSE(engine.end_frame());
    EXPECT_EQ(engine.atlas_epoch(), first->atlas_epoch);
    EXPECT_EQ(texels(engine, a), a_texels);
  }
  // The only layout since the last end_frame, and the pin is gone: 80 and 90 px are now unused and
  // can be evicted.
  const auto recent = engine.layout({.text = "Hg", .font_px = 20, .line_height = 25});
  EXPECT_TRUE(engine.end_frame());
  EXPECT_NE(engine.atlas_epoch(), recent->atlas_epoch);
  EXPECT_EQ(engine.atlas_height(), 256u) << "only the recent size is left";

  const auto version = engine.atlas_version();
  const auto again = engine.layout({.text = "Hg", .font_px = 20, .line_height = 25});
  EXPECT_EQ(engine.atlas_version(), version) << "the recent size was kept, not rasterised again";
  const FreeTypeReference ref(dejavu("DejaVuSans.ttf"), 20 * 64);
  // Compared with FreeType once more, because the glyph's texels had to survive the eviction
  // around them.
  EXPECT_EQ(texels(engine, again->rows[0].glyphs[1]), ref.glyph(U'g').coverage);
  EXPECT_EQ(again->atlas_epoch, engine.atlas_epoch());
}

// A layout asked to be kept comes back for an equal request while someone
// holds it and the fonts and the atlas stay; a request that differs in any
// field is laid out anew.
TEST(TextEngine, KeptLayoutsLastWhileHeldAndTheFontsAndAtlasStay) {
  FontRegistry registry(std::make_unique<test::FixtureFontDatabase>());
  TextEngine engine(64);
  engine.set_fonts(registry.definitions());
  const TextLayoutRequest request{.text = "Kept\ntext", .font_px = 20, .line_height = 25};
  const auto held = engine.layout(request, true);
  EXPECT_GT(engine.kept_layout_bytes(), 0u);
  // Compares pointers: the very same layout object has to come back, not an equal copy.
  EXPECT_EQ(engine.layout(request, true), held);
  EXPECT_EQ(engine.layouts_made(), 1u);
  EXPECT_NE(engine.layout(request), held) << "a layout not asked to be kept is made anew";

  struct Case {
    const char* name;
    std::function<void(TextLayoutRequest&)> change;
  };
  // Each case changes one field of a fresh copy of the request. The size moves by the smallest
  // possible float step, so the comparison has to be exact.
  const Case cases[] = {
      {"text", [](auto& r) { r.text += "!"; }},
      {"family", [](auto& r) { r.family = TextFont::Monospace; }},
      {"size", [](auto& r) { r.font_px = std::nextafter(r.font_px, 100.0f); }},
      {"spacing", [](auto& r) { r.letter_spacing = 1; }},
      {"line height", [](auto& r) { r.line_height = 26; }},
      {"bold", [](auto& r) { r.bold = true; }},
      {"synthetic bold", [](auto& r) { r.synthetic_bold_px = 1; }},
      {"align", [](auto& r) { r.align = TextAlign::Right; }},
      {"align width", [](auto& r) { r.align_width = 300.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayoutRequest other = request;
    c.change(other);
    const uint64_t made = engine.layouts_made();
    // `held` is still alive, so a new layout cannot share its address by chance. The returned one
    // is released at once, which leaves it for drop_unheld_layouts to remove.
    EXPECT_NE(engine.layout(other, true), held);
    EXPECT_EQ(engine.layouts_made(), made + 1);
  }
  // Measures what this one layout costs in an engine that keeps nothing else; `kept` holds it
  // while the bytes are counted.
  const uint64_t one = [&] {
    TextEngine alone(64);
    alone.set_fonts(registry.definitions());
    const auto kept = alone.layout(request, true);
    return alone.kept_layout_bytes();
  }();
  engine.drop_unheld_layouts();
  EXPECT_EQ(engine.kept_layout_bytes(), one) << "only the held layout is left";
  EXPECT_EQ(engine.layout(request, true), held);

  engine.set_fonts(registry.definitions());
  EXPECT_EQ(engine.layout(request, true), held) << "the same fonts again";
  FontDefinitions more = registry.definitions();
  // The added family is empty and the request does not use it, yet any difference in the
  // definitions is enough to have the layout made again.
  more.families[FontFamily(std::string("Elsewhere"))] = {};
  engine.set_fonts(more);
  const uint64_t made = engine.layouts_made();
  const auto after_fonts = engine.layout(request, true);
  EXPECT_NE(after_fonts, held);
  EXPECT_EQ(engine.layouts_made(), made + 1);

  // Handing a kept layout back keeps its size in use, so the atlas keeps
  // its glyphs; once the size is evicted, the layout is made again.
  TextEngine small(64);
  small.set_fonts(registry.definitions());
  const TextLayoutRequest big{.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", .font_px = 80,
                              .line_height = 100};
  const auto large = small.layout(big, true);
  EXPECT_FALSE(small.end_frame());
  // Nothing is laid out here, but handing the layout back must still mark 80 px as used in this
  // frame, or the end_frame below would evict it.
  EXPECT_EQ(small.layout(big, true), large);
  EXPECT_FALSE(small.end_frame()) << "the kept layout's size was in use";
  small.layout({.text = "Hg", .font_px = 20, .line_height = 25});
  EXPECT_TRUE(small.end_frame());
  // Eviction drops the kept layout even though `large` still holds it, since its atlas coordinates
  // are out of date. The 20 px layout was never asked to be kept.
  EXPECT_EQ(small.kept_layout_bytes(), 0u);
  const auto relaid = small.layout(big, true);
  EXPECT_NE(relaid, large);
  EXPECT_EQ(relaid->atlas_epoch, small.atlas_epoch());
}

}  // namespace
}  // namespace morv
