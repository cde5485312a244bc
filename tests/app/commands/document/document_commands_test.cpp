/*
 * Checks resizing the canvas and flipping the page, which must move strokes, rasters, guides and
 * the layers of animation frames alike. A sample document goes into a fresh App, the command
 * starts the change, and finish_long_job carries it through before anything is read. Results are
 * compared with hand-computed positions, and undo must give back a document equal to the copy
 * taken beforehand. The view and the area selection are followed too, since a change of page size
 * affects both.
 */
#include "app/jobs/long_job.hpp"
#include "app/commands/document/document_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/app.hpp"
#include "app/view_actions.hpp"
#include "base/i18n.hpp"
#include "model/image.hpp"
#include "model/text_geometry.hpp"

namespace morv {
namespace {

Stroke stroke_at(Vec2 p, float width = 4.0f) {
  Stroke s;
  s.id = 1;
  s.points = {{p, width}};
  s.base_width = width;
  return s;
}

// A document of the given size: one layer holding a stroke at (100, 50), a
// frame holding the same layer, and a vertical and a horizontal guide.
Document sample(Size2u size) {
  Document doc;
  doc.size = size;
  Layer layer("L", 1);
  layer.strokes = {stroke_at({100, 50})};
  // The painted pixel and both guides share the stroke's coordinates, so one expected shift serves
  // for all of them.
  layer.raster.set_pixel(100, 50, pack_rgba(1, 2, 3, 255));
  doc.layers = {layer};
  doc.frames = {AnimationFrame{{layer}, 100}, AnimationFrame{{layer}, 100}};
  doc.guides = {{true, 100}, {false, 50}};
  return doc;
}

TEST(ResizeCanvas, ShiftsEveryLayerListAndGuidesByTheAnchor) {
  struct Case {
    uint32_t w, h;
    uint8_t ax, ay;
    Size2u want_size;
    float dx, dy;
  };
  // The anchor sets how much of the growth goes before the content: none for 0, half for 1, all
  // for 2. From 800 to 1000 wide that is 0, 100 or 200, and shrinking to 600 with anchor 2 gives
  // -200. Anchors above 2 act as 2, and sizes are held to 1 to 16384, so 0 × 20000 becomes 1 ×
  // 16384.
  const Case cases[] = {
      {1000, 600, 0, 0, {1000, 600}, 0, 0},     {1000, 600, 1, 1, {1000, 600}, 100, 0},
      {1000, 600, 2, 0, {1000, 600}, 200, 0},   {600, 600, 2, 2, {600, 600}, -200, 0},
      {1000, 700, 9, 9, {1000, 700}, 200, 100}, {0, 20000, 0, 0, {1, 16384}, 0, 0},
  };
  for (const Case& c : cases) {
    // int{} makes the anchor print as a number, since a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << int{c.ax});
    App app;
    app.document = sample({800, 600});
    const Document before = app.document;
    resize_canvas(app, c.w, c.h, c.ax, c.ay);
    finish_long_job(app);
    const Document& d = app.document;
    EXPECT_EQ(d.size, c.want_size);
    for (const auto* layers : {&d.layers, &d.frames[0].layers, &d.frames[1].layers}) {
      // With a shift of -200 the stroke and its pixel land at x = -100. They are still found
      // there: content pushed off the page is moved, not cut.
      EXPECT_EQ((*layers)[0].strokes[0].points[0].pos, (Vec2{100 + c.dx, 50 + c.dy}));
      EXPECT_EQ((*layers)[0].raster.get_pixel(static_cast<int32_t>(100 + c.dx),
                                              static_cast<int32_t>(50 + c.dy)),
                pack_rgba(1, 2, 3, 255));
    }
    EXPECT_EQ(d.guides[0].pos, 100 + c.dx);
    EXPECT_EQ(d.guides[1].pos, 50 + c.dy);
    EXPECT_EQ(app.status.message, "Canevas : " + std::to_string(c.want_size.width) + "×" +
                                      std::to_string(c.want_size.height));
    app.undo();
    EXPECT_EQ(app.document, before);
  }
}

TEST(ResizeCanvas, CurrentSizeDoesNothing) {
  App app;
  app.document = sample({800, 600});
  app.set_status("avant");
  // A centred anchor with no growth would shift by 0 anyway; what counts is that no undo entry
  // appears and the status stays.
  resize_canvas(app, 800, 600, 1, 1);
  finish_long_job(app);
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_EQ(app.status.message, "avant");
  set_current_language(Language::En);
  resize_canvas(app, 801, 600, 1, 1);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Canvas : 801×600");
  set_current_language(Language::Fr);
}

// A change of the page's geometry lets go of the area selected over it, so
// that its shading and its outline never part; undo and redo of a size change
// show the page fitted, as the change itself does. A view with a page in
// sight is kept by other steps.
TEST(ResizeCanvas, AreaSelectionIsDroppedAndUndoRefitsThePage) {
  struct Case {
    const char* name;
    std::function<void(App&)> change;
    // Whether undo changes the page size, which decides if the view is refitted and the area
    // dropped.
    bool resizes;
  };
  const Case cases[] = {
      {"canvas size", [](App& app) { resize_canvas(app, 16384, 16384, 1, 1); finish_long_job(app); }, true},
      {"smaller canvas", [](App& app) { resize_canvas(app, 50, 40, 0, 0); finish_long_job(app); }, true},
      {"flip", [](App& app) { flip_document(app, true); finish_long_job(app); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.document = sample({800, 600});
    app.canvas_rect = {{0, 0}, {600, 600}};
    app.pixel_selection_mask.emplace();
    app.pixel_selection_mask->set_pixel(10, 10, pack_rgba(0, 0, 0, 255));
    c.change(app);
    EXPECT_FALSE(app.pixel_selection_mask);
    // A second App with the same canvas and page size supplies the expected view, so the test does
    // not repeat the fitting arithmetic.
    App fitted;
    fitted.canvas_rect = app.canvas_rect;
    fitted.document.size = app.document.size;
    fit_view_to_canvas(fitted);
    EXPECT_EQ(app.view, fitted.view) << "the change shows the page fitted";

    // The change has cleared the area, so a new one is placed to see what undo does with it.
    // Undoing a flip keeps it, although the flip itself dropped one.
    app.pixel_selection_mask.emplace();
    const CanvasView chosen{7.0f, {-100, -100}, 0.0f};  // the page in sight
    app.view = chosen;
    app.undo();
    fitted.document.size = app.document.size;
    fit_view_to_canvas(fitted);
    EXPECT_EQ(app.view, c.resizes ? fitted.view : chosen);
    EXPECT_EQ(!app.pixel_selection_mask, c.resizes) << "an area of another page size is dropped";
  }
}

Document flip_sample() {
  Document doc = sample({1000, 800});
  Layer& l = doc.layers[0];
  l.strokes[0].gradient = Gradient{GradientKind::Linear, {10, 20}, {30, 40}, {}};
  l.strokes[0].anchors = PenPath{{Anchor{{100, 50}, {90, 50}, {110, 60}}}, false};
  TextItem t;
  t.id = 2;
  t.pos = {100, 100};
  t.text = "abc";
  t.size = 20;
  t.rot = 0.3f;
  l.texts = {t};
  ImageItem im;
  im.id = 3;
  im.pos = {10, 20};
  im.size = {100, 50};
  im.rot = 0.25f;
  // Stands for text that no longer matches once the pixels are mirrored, so a flip must clear it.
  im.png = "stale";
  // Two different pixels side by side, so that a horizontal flip shows in their order.
  im.pixels = make_pixels(2, 1, {1, 1, 1, 255, 2, 2, 2, 255});
  l.images = {im};
  l.fill = LayerFill{LayerFill::Linear{Gradient{GradientKind::Linear, {0, 0}, {1000, 800}, {}}}};
  l.mask = Raster{};
  l.mask->set_pixel(100, 50, pack_rgba(7, 7, 7, 255));
  // Frame 0 gets the full layer, while frame 1 keeps the plain one from sample().
  doc.frames[0].layers = {l};
  return doc;
}

TEST(FlipDocument, MirrorsEverythingAndTwiceIsTheIdentity) {
  App app;
  app.document = flip_sample();
  const Document before = app.document;
  flip_document(app, true);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Retourner horizontalement");
  for (const auto* layers : {&app.document.layers, &app.document.frames[0].layers}) {
    const Layer& l = (*layers)[0];
    // Points mirror as x to 1000 - x, so 100 becomes 900. A pixel covers a whole column, so column
    // 100 goes to 1000 - 1 - 100 = 899. An image is placed by its left edge, so its width counts
    // as well: 1000 - 10 - 100 = 890. Rotations change sign.
    EXPECT_EQ(l.strokes[0].points[0].pos, (Vec2{900, 50}));
    EXPECT_EQ(l.strokes[0].gradient->from, (Vec2{990, 20}));
    EXPECT_EQ(l.strokes[0].anchors->anchors[0].h_out, (Vec2{890, 60}));
    EXPECT_EQ(l.raster.get_pixel(899, 50), pack_rgba(1, 2, 3, 255));
    EXPECT_EQ(l.mask->get_pixel(899, 50), pack_rgba(7, 7, 7, 255));
    EXPECT_EQ(l.images[0].pos, (Vec2{890, 20}));
    EXPECT_EQ(l.images[0].rot, -0.25f);
    EXPECT_TRUE(l.images[0].png.empty());
    EXPECT_EQ(l.images[0].pixels->bytes, (std::vector<uint8_t>{2, 2, 2, 255, 1, 1, 1, 255}));
    EXPECT_EQ(l.texts[0].rot, -0.3f);
    EXPECT_EQ(std::get<LayerFill::Linear>(l.fill->value).gradient.to, (Vec2{0, 800}));
  }
  // The text box mirrors about the page centre: its right edge lands where
  // its left edge was, measured from the other side.
  const TextBox b0 = text_item_size(before.layers[0].texts[0]);
  const TextBox b1 = text_item_size(app.document.layers[0].texts[0]);
  EXPECT_FLOAT_EQ(b1.x1, 1000 - b0.x0);
  // A horizontal flip moves the vertical guide and leaves the horizontal one alone.
  EXPECT_EQ(app.document.guides[0].pos, 900);
  EXPECT_EQ(app.document.guides[1].pos, 50);
  flip_document(app, true);
  finish_long_job(app);
  Document twice = app.document;
  // The pixels came back; only the stored text of the image is gone.
  twice.layers[0].images[0].png = "stale";
  twice.frames[0].layers[0].images[0].png = "stale";
  EXPECT_EQ(twice, before);
  // Undo brings back the stored text too, which flipping a second time cannot.
  app.undo();
  app.undo();
  EXPECT_EQ(app.document, before);
}

TEST(FlipDocument, Vertical) {
  set_current_language(Language::En);
  App app;
  app.document = flip_sample();
  flip_document(app, false);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Flip vertical");
  const Layer& l = app.document.layers[0];
  // The same rules along the height of 800: the image goes to 800 - 20 - 50 = 730, the stroke to
  // 750 and the pixel row to 799 - 50 = 749.
  EXPECT_EQ(l.images[0].pos, (Vec2{10, 730}));
  EXPECT_EQ(l.strokes[0].points[0].pos, (Vec2{100, 750}));
  EXPECT_EQ(l.raster.get_pixel(100, 749), pack_rgba(1, 2, 3, 255));
  EXPECT_EQ(app.document.guides[1].pos, 750);
  EXPECT_EQ(app.document.frames[1].layers[0].strokes[0].points[0].pos, (Vec2{100, 750}));
  set_current_language(Language::Fr);
}

}  // namespace
}  // namespace morv
