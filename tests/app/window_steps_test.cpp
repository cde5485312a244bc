// The steps the template, element library and selection refine windows run
// after their bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/elements/selection_refine.hpp"
#include "app/files/element_library.hpp"
#include "app/files/starter_templates.hpp"
#include "base/i18n.hpp"
#include "model/raster.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

// The language is shared by the whole test program, so a test that changes it must put it back.
// Doing so in a destructor covers the early return of a failed ASSERT too. It goes back to French,
// the starting language, not to whatever was set before.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// One starter element as the test reads it back: a stroke (rectangle or
// stamp) or a text, in the order of their ids.
struct Placed {
  // For strokes this is derived from the number of points, not read from the document.
  std::string what;  // the text, or "rect" / "banner"
  Vec2 pos;          // text position, or the stroke's first point
  float size = 0;    // text size; 0 for strokes
  Rgba color{};
  bool operator==(const Placed&) const = default;
};

// Strokes and texts sit in separate lists of the layer, so the order in which they were added can
// only be recovered by merging them on their ids. This relies on ids growing with each addition.
// Only the first layer is read, and at() throws if there is none.
std::vector<std::pair<uint64_t, Placed>> placed(const Document& doc) {
  std::vector<std::pair<uint64_t, Placed>> out;
  const Layer& layer = doc.layers.at(0);
  for (const Stroke& s : layer.strokes) {
    // Five points mean a rectangle, and any other count is taken for the banner stamp. The first
    // point is read without a check, so a stroke must not be empty.
    out.push_back({s.id, {s.points.size() == 5 ? "rect" : "banner", s.points[0].pos, 0, s.color}});
  }
  for (const TextItem& t : layer.texts) out.push_back({t.id, {t.text, t.pos, t.size, t.color}});
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return out;
}

TEST(StarterTemplates, ContentPositionsSizesColoursAndUndoOrder) {
  LanguageGuard guard;
  const float w = 1080.0f, h = 1080.0f;
  // On the 1080 page the stamp is centred at (302.4, 810) with size 345.6. It is filled and has no
  // stroke width, and the loop below expects the same of the background rectangle.
  const Stroke banner = build_stamp_stroke(StampShape::Banner, {0.28f * w, 0.75f * h}, 0.32f * w,
                                           {234, 88, 12, 255}, 0.0f, true);
  const Rgba white{255, 255, 255, 255};
  struct Case {
    std::string name;
    Language language;
    StarterTemplate kind;
    Size2u size;
    std::vector<Placed> want;
  };
  // Each list is in creation order, background first. Placed compares floats exactly, so positions
  // and sizes are written as the same float products and not as rounded decimals: 0.08f * w is
  // about 86.4 and 0.09f * h about 97.2.
  const std::vector<Case> cases{
      {"promo fr",
       Language::Fr,
       StarterTemplate::InstagramPromoPost,
       {1080, 1080},
       {{"rect", {0, 0}, 0, {30, 41, 59, 255}},
        {"Votre titre ici", {0.08f * w, 0.28f * h}, 0.09f * h, white},
        {"Sous-titre ou accroche", {0.08f * w, 0.44f * h}, 0.04f * h, {214, 219, 230, 255}},
        {"banner", banner.points[0].pos, 0, {234, 88, 12, 255}},
        {"PROMO", {0.19f * w, 0.72f * h}, 0.035f * h, white}}},
      {"promo en",
       Language::En,
       StarterTemplate::InstagramPromoPost,
       {1080, 1080},
       {{"rect", {0, 0}, 0, {30, 41, 59, 255}},
        {"Your title here", {0.08f * w, 0.28f * h}, 0.09f * h, white},
        {"Subtitle or tagline", {0.08f * w, 0.44f * h}, 0.04f * h, {214, 219, 230, 255}},
        {"banner", banner.points[0].pos, 0, {234, 88, 12, 255}},
        {"PROMO", {0.19f * w, 0.72f * h}, 0.035f * h, white}}},
      {"banner fr",
       Language::Fr,
       StarterTemplate::FacebookBanner,
       {1200, 630},
       {{"rect", {0, 0}, 0, {15, 76, 129, 255}},
        {"Nom de la marque", {0.06f * 1200.0f, 0.28f * 630.0f}, 0.16f * 630.0f, white},
        {"Votre slogan ici",
         {0.06f * 1200.0f, 0.58f * 630.0f},
         0.07f * 630.0f,
         {212, 226, 240, 255}}}},
      {"banner en",
       Language::En,
       StarterTemplate::FacebookBanner,
       {1200, 630},
       {{"rect", {0, 0}, 0, {15, 76, 129, 255}},
        {"Brand name", {0.06f * 1200.0f, 0.28f * 630.0f}, 0.16f * 630.0f, white},
        {"Your tagline here",
         {0.06f * 1200.0f, 0.58f * 630.0f},
         0.07f * 630.0f,
         {212, 226, 240, 255}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_language(c.language);
    App app;
    // A known entry, so that any template colour pushed into the list would show up.
    app.recent_colors = {{1, 2, 3}};
    // Gives the history one edit before the load. If loading kept it, the promo post would end
    // with six undo entries instead of five.
    app.history.push_edit(app.document, AddStroke{app.document.layers[0].id,
                                                  Stroke{.id = 99, .points = {{{5, 5}, 1}}}});
    const TemplateSize size = starter_template_size(c.kind);
    load_starter_template(app, c.kind, size.width, size.height);
    EXPECT_EQ(app.document.size, c.size);
    ASSERT_EQ(app.document.layers.size(), 1u);
    EXPECT_EQ(app.status.message, tr("Modèle chargé avec du contenu à personnaliser.",
                                     "Template loaded with content to customize."));
    EXPECT_FALSE(app.status.error);
    EXPECT_EQ(app.recent_colors, (std::vector<Rgb>{{1, 2, 3}})) << "template colours stay out";
    // This has to be an ASSERT: the undo loop at the end takes one step per element and makes
    // sense only if the counts agree.
    ASSERT_EQ(app.history.undo_list.size(), c.want.size()) << "one edit each, old history gone";

    // Serves twice: first compared with the expected list, then shortened step by step as the
    // expected state after each undo.
    std::vector<std::pair<uint64_t, Placed>> got = placed(app.document);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].second, c.want[i]);
    }
    for (const Stroke& s : app.document.layers[0].strokes) {
      EXPECT_TRUE(s.fill);
      EXPECT_EQ(s.base_width, 0.0f);
      // Placed holds only the first point of a stroke, so the full outline of the banner is
      // compared here.
      if (s.points.size() != 5) {
        EXPECT_EQ(s.points, banner.points);
        EXPECT_EQ(s.color, banner.color);
      }
    }
    for (const TextItem& t : app.document.layers[0].texts) {
      EXPECT_TRUE(t.bold);
      EXPECT_EQ(t.line_height, 1.25f);
    }
    // Undo takes the elements back newest first.
    while (!got.empty()) {
      // For the promo post the first undo must remove "PROMO" and leave four elements, and the
      // fifth must leave an empty layer. Ids are compared too, so the remaining elements must keep
      // theirs.
      app.undo();
      got.pop_back();
      EXPECT_EQ(placed(app.document), got);
    }
  }
}

// The expected size is 0.35 of the page's shorter side, but at least 20. A 1280 × 800 page gives
// 0.35 × 800 = 280 and a 300 × 900 page gives 105, while a 40 × 40 page would give 14 and is
// raised to 20.
TEST(ElementLibrary, AddsTheShapeCentredInTheCurrentStyle) {
  LanguageGuard guard;
  struct Case {
    std::string name;
    Language language;
    StampShape shape;
    Size2u doc;
    bool fill_flag;
    Vec2 centre;
    float size;
    // Differs from fill_flag only for the checkmark, which stays unfilled even with the flag on.
    bool filled;
    std::string status;
  };
  const std::vector<Case> cases{
      {"heart",
       Language::Fr,
       StampShape::Heart,
       {1280, 800},
       true,
       {640, 400},
       280,
       true,
       "Élément « Cœur » ajouté."},
      {"cloud en",
       Language::En,
       StampShape::Cloud,
       {1280, 800},
       false,
       {640, 400},
       280,
       false,
       "Element « Cloud » added."},
      {"tiny page",
       Language::En,
       StampShape::Heart,
       {40, 40},
       true,
       {20, 20},
       20,
       true,
       "Element « Heart » added."},
      {"checkmark never filled",
       Language::Fr,
       StampShape::Checkmark,
       {300, 900},
       true,
       {150, 450},
       0.35f * 300.0f,
       false,
       "Élément « Coche » ajouté."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_language(c.language);
    App app;
    app.document.size = c.doc;
    app.current_color = {200, 10, 30, 255};
    app.brush_width = 9.0f;
    app.shape_fill = c.fill_flag;
    app.recent_colors = {{1, 2, 3}};
    add_library_element(app, c.shape);
    const std::vector<Stroke>& strokes = app.document.layers[0].strokes;
    ASSERT_EQ(strokes.size(), 1u);
    // Only the points of this stroke are used. The fill is checked against the case's own value,
    // so the checkmark rule does not depend on what the builder returns.
    const Stroke want =
        build_stamp_stroke(c.shape, c.centre, c.size, {200, 10, 30, 255}, 9.0f, c.fill_flag);
    EXPECT_EQ(strokes[0].points, want.points);
    EXPECT_EQ(strokes[0].color, (Rgba{200, 10, 30, 255}));
    EXPECT_EQ(strokes[0].base_width, 9.0f);
    EXPECT_EQ(strokes[0].fill, c.filled);
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_FALSE(app.status.error);
    // Unlike a template, a library element counts as using the current colour, which goes in front
    // of the older entry.
    EXPECT_EQ(app.recent_colors, (std::vector<Rgb>{{200, 10, 30}, {1, 2, 3}}));
    app.undo();
    EXPECT_TRUE(app.document.layers[0].strokes.empty());
  }
}

// Needs a mask to be present, and reads it at the document's size, one byte per pixel, row after
// row. A mask of another width has to be read with its own size instead.
std::vector<uint8_t> mask_bytes(const App& app) {
  return mask_to_bytes(*app.pixel_selection_mask, app.document.size.width,
                       app.document.size.height);
}

// A 20 × 12 page with columns 8–11 selected on every row.
void select_band(App& app) {
  app.document.size = {20, 12};
  std::vector<uint8_t> band(20 * 12, 0);
  // Row y starts at byte y * 20, so for row 5 the bytes 108 to 111 are set.
  for (size_t y = 0; y < 12; ++y) std::fill_n(band.begin() + y * 20 + 8, 4, 255);
  app.pixel_selection_mask = mask_from_bytes(band, 20, 12);
}

// The left edge of the band starts at column 8 and shows the radius really used. Radius 2.5 rounds
// to 3 and gives 8 − 3 = 5, while 2.4 rounds to 2 and gives 6. NaN and negative radii act as 0,
// and a huge one stops at the page edge, column 0.
TEST(SelectionRefine, RadiusRoundsAndEachKindReports) {
  LanguageGuard guard;
  struct Case {
    std::string name;
    RefineKind kind;
    float radius;
    int first_selected;  // first selected column of a row after the refine
    std::string status;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {"dilate 2.5 acts as 3", RefineKind::Dilate, 2.5f, 5, "Sélection dilatée."},
      {"dilate 2.4 acts as 2", RefineKind::Dilate, 2.4f, 6, "Sélection dilatée."},
      {"dilate NaN is a copy", RefineKind::Dilate, nan, 8, "Sélection dilatée."},
      {"dilate huge reaches all", RefineKind::Dilate, 1e30f, 0, "Sélection dilatée."},
      {"contract 1", RefineKind::Contract, 1.0f, 9, "Sélection contractée."},
      {"contract -3 is a copy", RefineKind::Contract, -3.0f, 8, "Sélection contractée."},
      {"feather 1", RefineKind::Feather, 1.0f, 7, "Contour de la sélection adouci."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    select_band(app);
    app.refine_kind = c.kind;
    // The kind is passed in as well as stored in the app. The test without a mask leaves the
    // stored one alone and still gets a message for the kind it passes.
    refine_selection_mask(app, c.kind, c.radius);
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_FALSE(app.status.error);
    EXPECT_TRUE(app.history.undo_list.empty()) << "not an edit";
    const std::vector<uint8_t> bytes = mask_bytes(app);
    // Row 5 lies five rows below the top and six above the bottom, so the small radii measure the
    // left edge of the band and not an effect of the page's top or bottom.
    const auto row = bytes.begin() + 5 * 20;
    // Any value above zero counts as selected, because feathering leaves partly selected pixels at
    // the edge. A row with nothing selected would give 20.
    EXPECT_EQ(std::find_if(row, row + 20, [](uint8_t v) { return v != 0; }) - row,
              c.first_selected);
  }
}

// A missing mask is reported as an ordinary status, not as an error, and no mask is created. The
// wording depends on both the kind and the language.
TEST(SelectionRefine, WithoutAMaskNamesTheOperation) {
  LanguageGuard guard;
  struct Case {
    Language language;
    RefineKind kind;
    std::string status;
  };
  const Case cases[] = {
      {Language::Fr, RefineKind::Feather,
       "Aucune sélection par région (rectangle/ellipse/lasso) à adoucir."},
      {Language::Fr, RefineKind::Dilate,
       "Aucune sélection par région (rectangle/ellipse/lasso) à dilater."},
      {Language::Fr, RefineKind::Contract,
       "Aucune sélection par région (rectangle/ellipse/lasso) à contracter."},
      {Language::En, RefineKind::Feather,
       "No region selection (rectangle/ellipse/lasso) to feather."},
      {Language::En, RefineKind::Dilate,
       "No region selection (rectangle/ellipse/lasso) to dilate."},
      {Language::En, RefineKind::Contract,
       "No region selection (rectangle/ellipse/lasso) to contract."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    set_current_language(c.language);
    App app;
    refine_selection_mask(app, c.kind, 4.0f);
    EXPECT_EQ(app.status.message, c.status);
    EXPECT_FALSE(app.status.error);
    EXPECT_FALSE(app.pixel_selection_mask.has_value());
  }
}

// The mask is 30 wide and the page only 10, so growing it and cutting it at the page edge can be
// told apart.
TEST(SelectionRefine, MaskContentOutsideTheDocumentIsDropped) {
  App app;
  app.document.size = {10, 10};
  std::vector<uint8_t> wide(30 * 10, 0);
  // Selects columns 4 to 23, which runs well past the last page column, 9.
  for (size_t y = 0; y < 10; ++y) std::fill_n(wide.begin() + y * 30 + 4, 20, 255);
  app.pixel_selection_mask = mask_from_bytes(wide, 30, 10);
  refine_selection_mask(app, RefineKind::Dilate, 1.0f);
  // Grown by one inside the page; nothing is left past its right edge.
  std::vector<uint8_t> want(30 * 10, 0);
  // Growing by one gives columns 3 to 24, and the page keeps 3 to 9, which is seven columns.
  for (size_t y = 0; y < 10; ++y) std::fill_n(want.begin() + y * 30 + 3, 7, 255);
  // Read at the mask's own width of 30, so that columns 10 to 29 are compared as well and must be
  // zero.
  EXPECT_EQ(mask_to_bytes(*app.pixel_selection_mask, 30, 10), want);
}

}  // namespace
}  // namespace morv
