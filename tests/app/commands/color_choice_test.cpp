// The colour decisions: the hexadecimal text, brush kinds, the palette and
// the dominant colours of an image.
#include "app/commands/color_choice.hpp"

#include <gtest/gtest.h>

#include "prefs/settings_store.hpp"
#include "support/project_home.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

TEST(HexColor, ParsesThreeSixAndEightDigitsAndRefusesTheRest) {
  struct Case {
    std::string_view text;
    std::optional<Rgba> want;
  };
  // Outer blanks are trimmed first and then the leading # signs, so a blank after the # is
  // refused. In the short form each digit is doubled: f80 is read as ff8800, which makes green 136
  // and not the 128 of ff8000.
  const Case cases[] = {
      {"#ff8000", Rgba{255, 128, 0, 255}},
      {"ff8000", Rgba{255, 128, 0, 255}},
      {"##FF8000", Rgba{255, 128, 0, 255}},
      {"  #ff8000 \t", Rgba{255, 128, 0, 255}},
      {"#f80", Rgba{255, 136, 0, 255}},
      {"#FF800080", Rgba{255, 128, 0, 128}},
      {"#00000000", Rgba{0, 0, 0, 0}},
      {"#ff80", std::nullopt},
      {"#ff800g", std::nullopt},
      {"# ff8000", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_hex_color(c.text), c.want);
  }
  // The second argument is the position of the first digit: from 1, "x7f" gives 0x7f, which is
  // 127. A pair is refused when either digit is not hexadecimal or the text ends too soon.
  EXPECT_EQ(parse_hex_pair("x7f", 1), 127);
  EXPECT_EQ(parse_hex_pair("7g", 0), std::nullopt);
  EXPECT_EQ(parse_hex_pair("7", 0), std::nullopt);

  // Alpha is left out only when it is 255. A fully transparent colour must keep its 00, since six
  // digits are read back as opaque.
  EXPECT_EQ(canonical_hex_text({20, 20, 30, 255}), "#14141E");
  EXPECT_EQ(canonical_hex_text({255, 128, 0, 128}), "#FF800080");
  EXPECT_EQ(canonical_hex_text({255, 128, 0, 0}), "#FF800000");
}

TEST(BrushKinds, SetPressureAndAlphaAndKeepTheColour) {
  struct Case {
    size_t index;
    std::string_view fr, en;
    float pressure;
    uint8_t alpha;
  };
  const Case cases[] = {{0, "Pinceau", "Brush", 0.8f, 255},
                        {1, "Marqueur", "Marker", 0.1f, 150},
                        {2, "Calligraphie", "Calligraphy", 1.0f, 255},
                        {3, "Aérographe", "Airbrush", 0.25f, 90}};
  // Stops the test if a kind was added or removed without its row here, and keeps the loop from
  // indexing past the end of kBrushKinds.
  ASSERT_EQ(kBrushKinds.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.en);
    App app;
    // Neither this alpha of 40 nor the pressure of 0.5 below appears in the table, so a value the
    // kind failed to set would show.
    app.current_color = {1, 2, 3, 40};
    app.pressure_strength = 0.5f;
    const BrushKind& kind = kBrushKinds[c.index];
    EXPECT_EQ(kind.fr, c.fr);
    EXPECT_EQ(kind.en, c.en);
    apply_brush_kind(app, kind);
    EXPECT_EQ(app.pressure_strength, c.pressure);
    EXPECT_EQ(app.current_color, (Rgba{1, 2, 3, c.alpha}));
  }
}

TEST(Palette, AddsOnceRemovesByCheckedIndexAndSavesEveryChange) {
  ProjectHome home;
  App& app = home.app;
  EXPECT_TRUE(add_palette_color(app, {1, 2, 3}));
  EXPECT_FALSE(add_palette_color(app, {1, 2, 3}));
  EXPECT_TRUE(add_palette_color(app, {4, 5, 6}));
  EXPECT_EQ(app.palette, (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(testing::written_settings(app).palette, app.palette);
  // An index past the end is ignored: with two colours, 7 removes nothing.
  remove_palette_color(app, 7);
  EXPECT_EQ(app.palette.size(), 2u);
  remove_palette_color(app, 0);
  EXPECT_EQ(app.palette, (std::vector<Rgb>{{4, 5, 6}}));
  EXPECT_EQ(testing::written_settings(app).palette, app.palette) << "read back at the next start";
}

// Copies the colours as they come, without checking that there are w * h of them. The last check
// on dominant colours uses this to make a buffer that is too short.
PixelBuffer pixels(uint32_t w, uint32_t h, const std::vector<Rgba>& colours) {
  PixelBuffer p;
  p.width = w;
  p.height = h;
  for (const Rgba& c : colours) p.bytes.insert(p.bytes.end(), c.begin(), c.end());
  return p;
}

// In the first case the pixel with alpha 9 counts as much as an opaque one, which gives 110 its
// majority of two to one. In the second, the means are 8.5, 8.5 and 9, rounded down to 8, 8, 9.
TEST(DominantColors, BucketsMeansDistanceAndLimit) {
  // Two flat colours 10 apart and in different cells: one colour, the
  // more frequent one.
  EXPECT_EQ(dominant_colors(pixels(3, 1, {{100, 100, 100, 255}, {110, 100, 100, 9},
                                          {110, 100, 100, 255}})),
            (std::vector<Rgb>{{110, 100, 100}}));
  // One cell: the mean, rounded down; transparent pixels do not count.
  EXPECT_EQ(dominant_colors(pixels(3, 1, {{8, 8, 8, 255}, {9, 9, 10, 255}, {200, 0, 0, 0}})),
            (std::vector<Rgb>{{8, 8, 9}}));
  // Equal counts keep the order of the cells.
  EXPECT_EQ(dominant_colors(pixels(2, 1, {{200, 0, 0, 255}, {0, 0, 200, 255}})),
            (std::vector<Rgb>{{0, 0, 200}, {200, 0, 0}}));
  // Eleven reds from 0 to 250 in steps of 25, one pixel each. They are too far apart to be merged
  // as 100 and 110 were, so the 8 that come back show the limit on the result.
  std::vector<Rgba> many;
  for (int i = 0; i < 11; ++i) many.push_back({static_cast<uint8_t>(i * 25), 0, 0, 255});
  EXPECT_EQ(dominant_colors(pixels(11, 1, many)).size(), 8u);
  EXPECT_TRUE(dominant_colors(pixels(1, 1, {{1, 1, 1, 0}})).empty());
  PixelBuffer short_buffer = pixels(2, 2, {{1, 1, 1, 255}});
  EXPECT_TRUE(dominant_colors(short_buffer).empty()) << "bytes that do not match the size";
}

TEST(ExtractPaletteColors, NeedsOneSelectedImageAndCountsWhatIsAppended) {
  ProjectHome home;
  App& app = home.app;
  Layer& layer = app.document.layers[app.document.active_layer];
  auto image = [](uint64_t id, std::vector<Rgba> colours) {
    const uint32_t n = static_cast<uint32_t>(colours.size());
    PixelBuffer p = pixels(n, 1, colours);
    return ImageItem{.id = id, .size = {1, 1}, .pixels = make_pixels(n, 1, std::move(p.bytes))};
  };
  // Image 1 is fully transparent and has no colour to give, image 2 has two distinct ones, and id
  // 3 is a stroke, so selecting it does not count as selecting an image.
  layer.images = {image(1, {{0, 0, 0, 0}}), image(2, {{10, 200, 30, 255}, {200, 10, 30, 255}})};
  layer.strokes = {Stroke{.id = 3, .points = {{{0, 0}, 1}}}};

  struct Case {
    Language language;
    std::vector<uint64_t> selected;
    std::string_view status;
    size_t palette_size;
  };
  // The palette is carried from row to row, so the order matters: the last row adds nothing only
  // because the one before it already added both colours.
  const Case cases[] = {
      {Language::Fr, {}, "Sélectionne d'abord une image.", 0},
      {Language::En, {3}, "Select an image first.", 0},
      {Language::En, {1, 2}, "Select an image first.", 0},
      {Language::Fr, {1}, "Aucune couleur extraite (image entièrement transparente ?).", 0},
      {Language::En, {1}, "No color extracted (fully transparent image?).", 0},
      {Language::Fr, {2}, "2 couleurs ajoutées à la palette.", 2},
      // Only colours already there: none added, nothing changes.
      {Language::En, {2}, "0 colors added to the palette.", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    set_current_language(c.language);
    app.selection.clear();
    for (uint64_t id : c.selected) app.selection.insert(id);
    // Set beforehand so that each row shows the command clearing the error mark, including the
    // rows where it only gives a hint.
    app.status.error = true;
    extract_palette_colors(app);
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_FALSE(app.status.error);
    EXPECT_EQ(app.palette.size(), c.palette_size);
  }
  EXPECT_EQ(testing::written_settings(app).palette, app.palette);
}

}  // namespace
}  // namespace morv
