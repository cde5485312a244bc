// Image resize and the dialog window that hosts it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/jobs/long_job.hpp"
#include "app/app.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/commands/document/resize_dialog.hpp"
#include "base/i18n.hpp"
#include "support/headless_imgui.hpp"

namespace morv {
namespace {

// 1000 × 500 with one of everything that has a size or a place.
Document scaled_sample() {
  Document doc;
  doc.size = {1000, 500};
  Layer l("L", 1);
  Stroke s;
  s.id = 1;
  s.points = {{{100, 50}, 4}};
  s.base_width = 4;
  // The stops are left empty; only the gradient's two points take part in the scaling.
  s.gradient = Gradient{GradientKind::Linear, {10, 20}, {30, 40}, {}};
  s.anchors = PenPath{{Anchor{{100, 50}, {90, 50}, {110, 60}}}, false};
  l.strokes = {s};
  TextItem t;
  t.id = 2;
  t.pos = {200, 100};
  t.text = "a";
  // Chosen small enough that scaling takes it below 1, to reach the lower bound on text size.
  t.size = 1.2f;
  t.letter_spacing = 2;
  t.outline_w = 2;
  t.shadow = TextShadow{{4, 4}, {}};
  t.arc = TextArc{10, 0, false};
  l.texts = {t};
  ImageItem im;
  im.id = 3;
  im.pos = {10, 20};
  im.size = {100, 50};
  l.images = {im};
  l.styles = {LayerStyle{LayerStyle::DropShadow{{}, {4, 4}, 2}},
              LayerStyle{LayerStyle::Stroke{{}, 2}}, LayerStyle{LayerStyle::Glow{{}, 2, false}}};
  l.fill = LayerFill{LayerFill::Radial{Gradient{GradientKind::Radial, {100, 100}, {200, 100}, {}}}};
  doc.layers = {l};
  // The same layer as in the document's own list, so one set of checks serves both lists.
  doc.frames = {AnimationFrame{{l}, 100}};
  doc.guides = {{true, 100}, {false, 50}};
  return doc;
}

// Only the width is halved, so the factors are 0.5 across and 1 down, and a mix-up of the axes
// shows. Places and image sizes take the factor of their axis; lengths without a direction, such
// as stroke widths, blurs and radii, take the square root of the product, about 0.707.
TEST(ResizeImage, ScalesEveryPlaceAndSizeOfEveryLayerList) {
  App app;
  app.document = scaled_sample();
  const Document before = app.document;
  resize_image(app, 500, 500);
  finish_long_job(app);
  const float s = std::sqrt(0.5f);
  EXPECT_EQ(app.document.size, (Size2u{500, 500}));
  for (const auto* layers : {&app.document.layers, &app.document.frames[0].layers}) {
    const Layer& l = (*layers)[0];
    const Stroke& st = l.strokes[0];
    EXPECT_EQ(st.points[0].pos, (Vec2{50, 50}));
    EXPECT_FLOAT_EQ(st.points[0].width, 4 * s);
    EXPECT_FLOAT_EQ(st.base_width, 4 * s);
    EXPECT_EQ(st.gradient->to, (Vec2{15, 40}));
    // Curve handles are points on the page too: (110, 60) becomes (55, 60).
    EXPECT_EQ(st.anchors->anchors[0].h_out, (Vec2{55, 60}));
    const TextItem& t = l.texts[0];
    EXPECT_EQ(t.pos, (Vec2{100, 100}));
    // 1.2 × 0.707 would be about 0.85; the size is held at 1.
    EXPECT_EQ(t.size, 1.0f);
    EXPECT_FLOAT_EQ(t.letter_spacing, 2 * s);
    EXPECT_FLOAT_EQ(t.outline_w, 2 * s);
    EXPECT_EQ(t.shadow->offset, (Vec2{2, 4}));
    EXPECT_FLOAT_EQ(t.arc->radius, 10 * s);
    EXPECT_EQ(l.images[0].pos, (Vec2{5, 20}));
    EXPECT_EQ(l.images[0].size, (Vec2{50, 50}));
    const auto& shadow = std::get<LayerStyle::DropShadow>(l.styles[0].value);
    EXPECT_EQ(shadow.offset, (Vec2{2, 4}));
    EXPECT_FLOAT_EQ(shadow.blur, 2 * s);
    EXPECT_FLOAT_EQ(std::get<LayerStyle::Stroke>(l.styles[1].value).width, 2 * s);
    EXPECT_FLOAT_EQ(std::get<LayerStyle::Glow>(l.styles[2].value).blur, 2 * s);
    EXPECT_EQ(std::get<LayerFill::Radial>(l.fill->value).gradient.to, (Vec2{100, 100}));
    // A layer without pixels or mask must come out without them, not with empty ones made by the
    // resampling.
    EXPECT_TRUE(l.raster.empty());
    EXPECT_FALSE(l.mask);
  }
  // Both end at 50 for different reasons: the first goes from 100 by the width's factor, the
  // second stays as the height does.
  EXPECT_EQ(app.document.guides[0].pos, 50);
  EXPECT_EQ(app.document.guides[1].pos, 50);
  EXPECT_EQ(app.status.message, "Image redimensionnée : 500×500");
  EXPECT_EQ(std::get<Snapshot>(app.history.undo_list.back()).label, "Redimensionner l'image");
  // The whole resize is one step, so a single undo restores layers, frames and guides together.
  app.undo();
  EXPECT_EQ(app.document, before);
}

// A width of 0 is raised to 1 and a height of 20000 lowered to 16384. Asking for the size the
// document already has adds no undo step.
TEST(ResizeImage, SizesAreHeldAndTheCurrentSizeDoesNothing) {
  struct Case {
    uint32_t w, h;
    Size2u want;
  };
  for (const Case c : {Case{0, 20000, {1, 16384}}, Case{1000, 500, {1000, 500}}}) {
    App app;
    app.document = scaled_sample();
    resize_image(app, c.w, c.h);
    finish_long_job(app);
    EXPECT_EQ(app.document.size, c.want);
    EXPECT_EQ(app.history.undo_list.size(), c.want == (Size2u{1000, 500}) ? 0u : 1u);
  }
  set_current_language(Language::En);
  App app;
  app.document = scaled_sample();
  resize_image(app, 500, 500);
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Image resized : 500×500");
  set_current_language(Language::Fr);
}

// Run once at double and once at half size, so both enlarging and reducing are covered. The edge
// at x = 384 must land at 768 and at 192, the left side of the painted box at 512 and at 128.
TEST(ResizeImage, RastersAndMasksAreResampledInPlace) {
  // A raster box at (256, 0), one tile: opaque on its left half. The mask
  // hides x < 384 (value 0) and shows the rest.
  struct Case {
    uint32_t w;
    int32_t box_x, box_w, edge;
  };
  for (const Case c : {Case{2000, 512, 512, 768}, Case{500, 128, 128, 192}}) {
    SCOPED_TRACE(c.w);
    App app;
    app.document.size = {1000, 500};
    Layer l("L", 1);
    l.mask = Raster{};
    for (int32_t y = 0; y < 256; ++y) {
      for (int32_t x = 256; x < 512; ++x) {
        if (x < 384) l.raster.set_pixel(x, y, pack_rgba(200, 10, 10, 255));
        // Written over the whole tile with full alpha: the mask's value is in the colour, so
        // hidden and shown pixels are equally opaque.
        l.mask->set_pixel(x, y, x < 384 ? pack_rgba(0, 0, 0, 255) : pack_rgba(255, 255, 255, 255));
      }
    }
    app.document.layers = {l};
    // Half the width as height keeps the 2 to 1 ratio, so both axes have the same factor.
    resize_image(app, c.w, c.w / 2);
    finish_long_job(app);
    const Layer& out = app.document.layers[0];
    const auto box = out.raster.to_rgba();
    ASSERT_TRUE(box);
    // Clearing the low eight bits rounds down to the start of a 256 px tile, since the box covers
    // whole tiles: 512 stays, 128 becomes 0.
    EXPECT_EQ(box->origin_x, c.box_x & ~255);
    // The low byte is one colour channel, enough for a grey mask; the shift by 24 further down
    // reads the alpha.
    const auto mask_value = [&](int32_t x) { return out.mask->get_pixel(x, 2) & 0xff; };
    // The mask edge stays on the same pixel edge, soft over one pixel each side.
    EXPECT_EQ(mask_value(c.edge - 2), 0u);
    EXPECT_EQ(mask_value(c.edge + 1), 255u);
    // The two pixels beside the edge share the transition evenly. A sum other than 255 would mean
    // that the edge had moved by a part of a pixel.
    EXPECT_EQ(mask_value(c.edge - 1) + mask_value(c.edge), 255u);
    EXPECT_EQ(out.mask->get_pixel(c.edge + 1, 2) >> 24, 255u);
    // Paint keeps its colour up to its edge.
    EXPECT_EQ(out.raster.get_pixel(c.box_x, 2), pack_rgba(200, 10, 10, 255));
    const uint32_t rim = out.raster.get_pixel(c.edge - 1, 2);
    // Only the alpha may soften at the rim. The mask of 0xffffff leaves it out, and the colour
    // must be exact: blending with the transparent side's black would darken it.
    EXPECT_EQ(rim & 0xffffff, pack_rgba(200, 10, 10, 0));
    EXPECT_EQ(out.raster.get_pixel(c.edge + 1, 2), 0u);
  }
}

// Runs one frame for each way the window can end, with the fields edited to 40 × 20 in all of
// them. Without apply the document keeps 100 × 50; with it, both modes bring the document to the
// new size.
TEST(ResizeDialog, WindowLifeAndApply) {
  testing::HeadlessImGui gui;
  struct Case {
    const char* name;
    ResizeDialogMode mode;
    bool apply, cancel;
    bool want_open;
    Size2u want_size;
  };
  const Case cases[] = {
      {"edit only", ResizeDialogMode::ResizeImage, false, false, true, {100, 50}},
      {"cancel", ResizeDialogMode::CanvasSize, false, true, false, {100, 50}},
      {"apply resize", ResizeDialogMode::ResizeImage, true, false, false, {40, 20}},
      {"apply canvas", ResizeDialogMode::CanvasSize, true, false, false, {40, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.document.size = {100, 50};
    app.resize_dialog = ResizeDialogState{100, 50, 1, 1, c.mode, true};
    // Starts as true, so the check after the frame also fails if the callback never ran.
    bool held_in_app = true;
    gui.frame([&] {
      app.widget_trace.begin_frame();
      run_resize_dialog(app, [&](ResizeDialogFields& f) {
        // While the fields are being drawn the app no longer holds the dialog's state; it is put
        // back afterwards only if the window stays open. Code called from the callback must use
        // f.state, not app.resize_dialog.
        held_in_app = app.resize_dialog.has_value();
        EXPECT_EQ(f.document_width, 100u);
        f.state.width = 40;
        f.state.height = 20;
        f.apply = c.apply;
        f.cancel = c.cancel;
      });
    });
    EXPECT_FALSE(held_in_app);
    const char* title =
        c.mode == ResizeDialogMode::CanvasSize ? "Taille du canevas" : "Redimensionner l'image";
    EXPECT_TRUE(app.widget_trace.find(title) != nullptr);
    EXPECT_EQ(app.resize_dialog.has_value(), c.want_open);
    if (c.want_open) {
      // The edit made on the state outside the app has to come back with it, ready for the next
      // frame.
      EXPECT_EQ(app.resize_dialog->width, 40u);
    }
    finish_long_job(app);
    EXPECT_EQ(app.document.size, c.want_size);
  }
  App app;
  // With no dialog state there is nothing to show: the callback must not be called and no state
  // may appear.
  gui.frame([&] { run_resize_dialog(app, [](ResizeDialogFields&) { FAIL(); }); });
  EXPECT_FALSE(app.resize_dialog);
}


// The scaled size is worked out from the tile box and not from the painted pixels: 768 × 16384 /
// 600 = 20971.5, rounded up to 20972. Each case puts the large raster in another place, so that
// none is left out of the check made before anything changes.
TEST(ResizeImage, RefusedWholeWhenAnyScaledRasterPassesTheLimit) {
  // 600 × 600 painted corner to corner: a 768 px tile box, which at 16384²
  // would need 20972² pixels, past the embedded-pixel limit. Resampling it
  // gives nothing, so the resize must not go ahead and empty the layer.
  struct Case {
    const char* name;
    // Where the painted raster goes, in a document that has the place.
    Raster* (*place)(Document&);
  };
  const Case cases[] = {
      {"layer raster", [](Document& d) { return &d.layers[0].raster; }},
      {"mask", [](Document& d) { return d.layers[1].mask ? &*d.layers[1].mask : nullptr; }},
      {"frame layer", [](Document& d) { return &d.frames[0].layers[0].raster; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_language(Language::En);
    App app;
    app.document.size = {600, 600};
    app.document.layers = {Layer("A", 1), Layer("B", 2)};
    app.document.layers[1].mask = Raster{};
    // A small raster elsewhere that would fit: the whole resize is refused
    // all the same.
    app.document.layers[1].raster.set_pixel(3, 3, pack_rgba(1, 2, 3, 255));
    app.document.frames = {AnimationFrame{{Layer("F", 3)}, 100}};
    Raster* painted = c.place(app.document);
    ASSERT_TRUE(painted);
    // Two pixels suffice: columns 0 and 599 lie in the first and third 256 px tiles, which makes
    // the box 768 px on each side.
    painted->set_pixel(0, 0, pack_rgba(10, 200, 10, 255));
    painted->set_pixel(599, 599, pack_rgba(10, 200, 10, 255));
    const Document before = app.document;
    resize_image(app, 16384, 16384);
    finish_long_job(app);
    EXPECT_EQ(app.document, before);
    EXPECT_TRUE(app.history.undo_list.empty());
    EXPECT_TRUE(app.status.error);
    EXPECT_EQ(app.status.message, "image too large (20972×20972, max 16896×16896)");
    // Within the limit the same document resizes, its painted pixels kept.
    resize_image(app, 1200, 1200);
    finish_long_job(app);
    EXPECT_EQ(app.document.size, (Size2u{1200, 1200}));
    EXPECT_FALSE(app.status.error);
    // One step in total: the refused resize left none behind.
    EXPECT_EQ(app.history.undo_list.size(), 1u);
    painted = c.place(app.document);
    // Fetched anew from the resized document; for the mask case this also shows that the layer
    // still has its mask.
    ASSERT_TRUE(painted);
    EXPECT_FALSE(painted->empty());
    set_current_language(Language::Fr);
  }
}

}  // namespace
}  // namespace morv
