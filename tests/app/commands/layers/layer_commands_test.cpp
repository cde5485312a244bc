/*
 * Runs whole commands on an App and reads back the document, the history and the status line: new
 * documents, merging down, duplicating, starter content, the fitted view and shape outlines.
 * Merging works through a long job, so those tests call finish_long_job before they look at the
 * result. Layers live in a vector, so references to them are taken after add_layer and read again
 * once a command has changed the list. The language is global state that messages and default
 * layer names depend on; tests that switch it put French back through a guard object.
 */
#include <gtest/gtest.h>

#include "app/jobs/long_job.hpp"
#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "base/i18n.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

// The destructor also runs when an ASSERT leaves the test early, so a switch to English cannot
// leak into tests that expect French text.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

TEST(NewDocument, ClampsTheSizeAndReports) {
  LanguageReset reset;
  App app;
  // Each side is held to 1 to 16384 separately: 0 is raised to 1 and 20000 is lowered to 16384.
  new_document(app, 0, 20000);
  EXPECT_EQ(app.document.size, (Size2u{1, 16384}));
  // The message shows the clamped size, not the requested one. The literal is split after \x97
  // because a hex escape swallows all hex digits that follow it, and 16384 would be read as part
  // of the escape.
  EXPECT_EQ(app.status.message,
            "Nouveau document 1\xC3\x97"
            "16384.");
  EXPECT_EQ(app.document.layers.at(0).name, "Calque 1");
  set_current_language(Language::En);
  new_document_same_size(app);
  EXPECT_EQ(app.status.message, "New document.");
  EXPECT_EQ(app.document.size, (Size2u{1, 16384}));
  // The default name follows the language at the moment the layer is made, which is why the same
  // command gave "Calque 1" above.
  EXPECT_EQ(app.document.layers.at(0).name, "Layer 1");
  EXPECT_EQ(app.history.revision, 0u);
}

TEST(MergeLayerDown, CompositesWithTheUpperOpacityAndUndoes) {
  App app;
  add_layer(app);
  // Taken after add_layer, since growing the vector may move the layers and leave an earlier
  // reference dangling.
  Layer& lower = app.document.layers[0];
  lower.raster.set_pixel(1, 0, pack_rgba(255, 255, 255, 255));
  lower.strokes.push_back(Stroke{.id = 3, .z = 5.0});
  Layer& upper = app.document.layers[1];
  upper.opacity = 0.5f;
  upper.raster.set_pixel(0, 0, pack_rgba(255, 0, 0, 255));
  upper.raster.set_pixel(1, 0, pack_rgba(255, 0, 0, 255));
  const auto before = app.document.layers;

  merge_layer_down(app);
  finish_long_job(app);
  ASSERT_EQ(app.document.layers.size(), 1u);
  const Layer& merged = app.document.layers[0];
  // The lower layer is empty here, so the red stays pure and the opacity goes into alpha: 255 ·
  // 0.5 = 127.5, rounded to 128.
  EXPECT_EQ(merged.raster.get_pixel(0, 0), pack_rgba(255, 0, 0, 128));
  // Half red over opaque white: red stays 255, green and blue become 255 · 0.5 = 127.5, rounded to
  // 128, and alpha stays full.
  EXPECT_EQ(merged.raster.get_pixel(1, 0), pack_rgba(255, 128, 128, 255));
  EXPECT_EQ(merged.strokes.size(), 1u);
  // The upper opacity is already worked into the pixels; keeping 0.5 on the merged layer would
  // apply it twice.
  EXPECT_EQ(merged.opacity, 1.0f);
  EXPECT_EQ(app.document.active_layer, 0u);
  EXPECT_EQ(app.status.message, "Calque fusionné vers le bas.");

  app.history.undo(app.document);
  EXPECT_EQ(app.document.layers, before);
  // Undo brings back the selected index together with the layers, because index 1 does not exist
  // while they are merged.
  EXPECT_EQ(app.document.active_layer, 1u);

  app.document.active_layer = 0;
  // Cleared so that the message of the first merge cannot be mistaken for one from the merge
  // below.
  app.status = {};
  const uint64_t revision = app.history.revision;
  merge_layer_down(app);
  finish_long_job(app);
  EXPECT_EQ(app.history.revision, revision) << "the bottom layer merges into nothing";
  EXPECT_FALSE(app.status.message);
}

// The elements keep their places in the stacking order; the refusal when the
// upper layer's settings would no longer reach them is in layer_merge_test.
TEST(MergeLayerDown, AppendsTheUpperElements) {
  App app;
  add_layer(app);
  app.document.layers[0].strokes.push_back(Stroke{.id = 3, .z = 5.0});
  Layer& upper = app.document.layers[1];
  upper.strokes.push_back(Stroke{.id = 9, .z = 2.0});
  upper.texts.push_back(TextItem{.id = 10, .z = 7.0});

  merge_layer_down(app);
  finish_long_job(app);
  ASSERT_EQ(app.document.layers.size(), 1u);
  const Layer& merged = app.document.layers[0];
  ASSERT_EQ(merged.strokes.size(), 2u);
  EXPECT_EQ(merged.strokes[1].id, 9u);
  // The upper stroke comes second in the list although its z of 2 is below the first one's 5. List
  // position does not give the stacking order, so z has to come through unchanged.
  EXPECT_EQ(merged.strokes[1].z, 2.0);
  EXPECT_EQ(merged.texts.at(0).id, 10u);
}

TEST(MergeLayerDown, RefusedWhenItWouldDropUnreadablePixels) {
  // Three flags mark content that is kept as stored, and upper_pixels gives the upper layer a
  // readable pixel. refused_in is the name of the layer the message must blame, or null when the
  // merge succeeds.
  struct Case {
    const char* name;
    bool upper_raster_kept, upper_mask_kept, lower_raster_kept, upper_pixels;
    const char* refused_in;  // none: the merge goes ahead
  };
  const Case cases[] = {
      {"upper pixels kept as stored", true, false, false, false, "Haut"},
      {"upper mask kept as stored", false, true, false, false, "Haut"},
      {"lower pixels replaced by the upper ones", false, false, true, true, "Bas"},
      {"lower pixels untouched: no upper pixels", false, false, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageReset reset;
    App app;
    add_layer(app);
    app.document.layers[0].name = "Bas";
    app.document.layers[1].name = "Haut";
    Layer& lower = app.document.layers[0];
    Layer& upper = app.document.layers[1];
    if (c.lower_raster_kept) lower.undecoded_raster_png = "bm90IGEgUE5H";
    if (c.upper_raster_kept) upper.undecoded_raster_png = "bm90IGEgUE5H";
    if (c.upper_mask_kept) upper.undecoded_mask_png = "###";
    if (c.upper_pixels) upper.raster.set_pixel(0, 0, pack_rgba(255, 0, 0, 255));
    // A copy of the whole document, so that a refusal which touched anything in it, even a
    // counter, would show up.
    const Document before = app.document;
    const uint64_t revision = app.history.revision;
    merge_layer_down(app);
    finish_long_job(app);
    if (!c.refused_in) {
      EXPECT_EQ(app.document.layers.size(), 1u);
      // With no upper pixels to draw, the lower raster need not be replaced, and its stored text
      // must survive the merge unchanged.
      EXPECT_EQ(app.document.layers[0].undecoded_raster_png, "bm90IGEgUE5H");
      continue;
    }
    EXPECT_EQ(app.document, before);
    EXPECT_EQ(app.history.revision, revision);
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(app.status.message, std::string("Impossible de fusionner : pixels illisibles dans « ") +
                                      c.refused_in + " »");
    set_current_language(Language::En);
    // The refusal left both layers in place, so the same merge can be tried again to check the
    // English wording. The guard restores French before the next case.
    merge_layer_down(app);
    finish_long_job(app);
    EXPECT_EQ(app.status.message,
              std::string("Can't merge: unreadable pixels in \u201c") + c.refused_in + "\u201d");
  }
}

TEST(DuplicateLayer, CopiesAboveWithFreshIds) {
  LanguageReset reset;
  App app;
  Layer& layer = app.document.layers[0];
  layer.strokes.push_back(Stroke{.id = 1});
  layer.strokes.push_back(Stroke{.id = 2});
  layer.images.push_back(ImageItem{.id = 3, .z = 4.0});
  layer.texts.push_back(TextItem{.id = 4});
  layer.opacity = 0.3f;
  // The elements above were pushed without a command, so the counter is moved past their ids 1 to
  // 4 by hand; otherwise the copies could receive ids already in use.
  app.next_element_id = 5;
  add_layer(app);  // id 2, active 1
  app.document.active_layer = 0;
  // Read before duplicating, because the copy takes this number.
  const uint64_t next_layer_id = app.document.next_layer_id;
  set_current_language(Language::En);

  duplicate_layer(app);
  ASSERT_EQ(app.document.layers.size(), 3u);
  const Layer& copy = app.document.layers[1];
  EXPECT_EQ(app.document.active_layer, 1u);
  // The original name was made in French and is kept as it is; only the suffix follows the current
  // language.
  EXPECT_EQ(copy.name, "Calque 1 copy");
  EXPECT_EQ(copy.id, next_layer_id);
  // Fresh ids run on from 5 through the lists in turn: strokes 5 and 6, then the text 7, then the
  // image 8.
  EXPECT_EQ(copy.strokes[0].id, 5u);
  EXPECT_EQ(copy.strokes[1].id, 6u);
  EXPECT_EQ(copy.texts[0].id, 7u) << "texts are numbered before images";
  EXPECT_EQ(copy.images[0].id, 8u);
  EXPECT_EQ(copy.images[0].z, 4.0);
  EXPECT_EQ(copy.opacity, 0.3f);
  EXPECT_EQ(app.document.layers[0].strokes[0].id, 1u);
  EXPECT_EQ(app.status.message, "Layer duplicated.");
  app.history.undo(app.document);
  EXPECT_EQ(app.document.layers.size(), 2u);
}

TEST(StarterContent, BackgroundRectAndBoldText) {
  App app;
  // Remembered because content placed by these helpers must not enter the recent colours.
  const auto colors = app.recent_colors;
  add_background_rect(app, 300, 200, {1, 2, 3, 255});
  add_text_at(app, 10, 20, "Titre", 48, {9, 9, 9, 255});
  const Layer& layer = app.document.layers[0];
  ASSERT_EQ(layer.strokes.size(), 1u);
  const Stroke& rect = layer.strokes[0];
  EXPECT_TRUE(rect.fill);
  EXPECT_EQ(rect.base_width, 0.0f);
  // Four corners plus the first one again to close the outline; index 2 is therefore the corner
  // opposite the start.
  EXPECT_EQ(rect.points.size(), 5u);
  EXPECT_EQ(rect.points[2].pos, (Vec2{300, 200}));
  EXPECT_EQ(rect.z, 1.0);
  ASSERT_EQ(layer.texts.size(), 1u);
  EXPECT_TRUE(layer.texts[0].bold);
  // Strokes and texts draw their z from one counter, so the text added second lies above the
  // rectangle.
  EXPECT_EQ(layer.texts[0].z, 2.0);
  EXPECT_EQ(layer.texts[0].line_height, 1.25f);
  EXPECT_EQ(app.recent_colors, colors);
  EXPECT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_FALSE(app.status.message);
}

TEST(FitView, HeldToTheZoomRange) {
  struct Case {
    const char* name;
    ScreenRect canvas;
    Size2u doc;
    float zoom;
    Vec2 pan;
  };
  // The smaller ratio wins and 5 % is left as margin: min(1000 / 2000, 800 / 1000) · 0.95 = 0.475.
  // The page is then centred: (1000 − 950) / 2 = 25 and (800 − 475) / 2 = 162.5. In the second
  // case the fit would be about 0.006, so 0.01 applies and the page, 163.84 wide, overhangs: (100
  // − 163.84) / 2 = −31.92.
  const Case cases[] = {
      {"fits with a margin", {{0, 0}, {1000, 800}}, {2000, 1000}, 0.475f, {25, 162.5f}},
      {"never below the smallest zoom", {{0, 0}, {100, 100}}, {16384, 16384}, 0.01f,
       {-31.92f, -31.92f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    // Set before the commit, because the view is fitted during the commit and needs the canvas
    // size then.
    app.canvas_rect = c.canvas;
    Document doc = make_blank_document(c.doc.width, c.doc.height);
    commit_snapshot_edit(app, std::move(doc), "t");
    EXPECT_FLOAT_EQ(app.view.zoom, c.zoom);
    EXPECT_NEAR(app.view.pan.x, c.pan.x, 1e-3);
    EXPECT_NEAR(app.view.pan.y, c.pan.y, 1e-3);
  }
}

TEST(ShapeStroke, Outlines) {
  struct Case {
    ShapeKind kind;
    uint64_t sides;
    size_t points;
    bool filled;
  };
  // Closed outlines repeat their first point: a rectangle has 4 + 1, an ellipse 64 + 1, a
  // five-pointed star 10 + 1. Polygon sides are held to 3 to 16, so 0 gives 4 points and 40 gives
  // 17. Line and arrow stay unfilled although a fill is asked for.
  const Case cases[] = {
      {ShapeKind::Line, 6, 2, false},     {ShapeKind::Arrow, 6, 5, false},
      {ShapeKind::Rectangle, 6, 5, true}, {ShapeKind::Ellipse, 6, 65, true},
      {ShapeKind::Polygon, 0, 4, true},   {ShapeKind::Polygon, 40, 17, true},
      {ShapeKind::Star, 5, 11, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 100 + static_cast<int>(c.sides));
    const Stroke s = build_shape_stroke(c.kind, {10, 10}, {30, 50}, {1, 2, 3, 4}, 2, true, c.sides);
    EXPECT_EQ(s.points.size(), c.points);
    EXPECT_EQ(s.fill, c.filled);
    EXPECT_FALSE(s.smooth);
    EXPECT_EQ(s.points.front().width, 2.0f);
  }
  // The rectangle keeps the drag's direction; the polygon starts at the top centre.
  const Stroke rect = build_shape_stroke(ShapeKind::Rectangle, {30, 50}, {10, 10}, {}, 1, false, 4);
  // The drag runs from (30, 50) to (10, 10), and the outline first goes along x from its start, so
  // the second point is (10, 50).
  EXPECT_EQ(rect.points[1].pos, (Vec2{10, 50}));
  const Stroke poly = build_shape_stroke(ShapeKind::Polygon, {0, 0}, {20, 20}, {}, 1, false, 4);
  EXPECT_NEAR(poly.points[0].pos.x, 10, 1e-5);
  EXPECT_NEAR(poly.points[0].pos.y, 0, 1e-5);
  // The arrow head is at least 8 long and its wings sit symmetric about the shaft.
  const Stroke arrow = build_shape_stroke(ShapeKind::Arrow, {0, 0}, {10, 0}, {}, 1, false, 0);
  // Points 2 and 4 are the wings. With the head at its minimum of 8 they lie 8 · 0.90044713 ≈ 7.2
  // behind the tip at x = 10, so at about 2.8.
  EXPECT_NEAR(arrow.points[2].pos.x, 10 - 8 * 0.90044713f, 1e-4);
  EXPECT_NEAR(arrow.points[2].pos.y, -arrow.points[4].pos.y, 1e-5);
}

}  // namespace
}  // namespace morv
