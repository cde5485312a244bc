/*
 * Feeds made-up pointer frames through the canvas router, or calls the painting functions
 * directly, and checks the pixels, undo list and revision that follow. A press starts a raster
 * stroke, drag frames extend it, and the tiles it touches are saved as they were; the commit, on
 * release or on a later frame, turns them into a single PaintTiles edit. Most checks read the
 * first layer's raster or mask and then undo to compare. The tests also cover what redirects or
 * limits a stroke: mask editing, transparency lock, pixel selection, a held Alt key, and a change
 * of tool, layer or document in mid-stroke.
 */
#include "app/gestures/raster_painting.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/layers/mask_edit_mode.hpp"
#include "app/gestures/clone_retouch.hpp"
#include "base/i18n.hpp"
#include "platform/gui/repaint.hpp"

namespace morv {
namespace {

using test::click_frame;
using test::drag_frame;
using test::input_at;
using test::press_frame;
using test::release_frame;

// Puts French back when a test ends, even when an ASSERT leaves it early. The language is global,
// and the first test below expects a French label without setting one.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

// The default view leaves positions as they are: a click at (200, 200) sets the clone source to
// (200, 200), so frame positions can be read as document pixels.
const ViewTransform kView;

// Alpha sits in the top byte of a packed pixel. A pixel that was never painted reads as 0, also at
// negative coordinates.
uint8_t alpha_at(const Raster& r, int32_t x, int32_t y) { return r.get_pixel(x, y) >> 24; }

// Opaque pixels of one colour over the box [x0, x1) × [y0, y1).
void fill_box(Raster& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t packed) {
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) r.set_pixel(x, y, packed);
  }
}

// Press at the first point, one drag frame per further point, release at the last.
void drag_path(App& app, const std::vector<Vec2>& points, FrameInput input = {}) {
  // The list must not be empty. With a single point, the press and the release fall on the same
  // spot and make one dab. Every frame gets the same input, so a test that needs the clock to move
  // has to route its frames itself.
  route_canvas_pointer(app, press_frame(points.front()), input, kView);
  for (size_t i = 1; i < points.size(); ++i) {
    route_canvas_pointer(app, drag_frame(points[i]), input, kView);
  }
  route_canvas_pointer(app, release_frame(points.back()), input, kView);
}

// The list must not be empty and its last edit must be a PaintTiles, or std::get throws. The
// reference points into the undo list, so don't keep it across an undo or another commit.
const PaintTiles& last_paint(const App& app) {
  return std::get<PaintTiles>(app.history.undo_list.back());
}

TEST(PixelBrush, AStrokeOfManyFramesIsOneEditAndEveryDabOrSegmentRaisesTheRevision) {
  LanguageReset reset;
  App app;
  app.tool = Tool::PixelBrush;
  // The press alone already dabs, which gives revision 1. The five drags then end at x = 310 with
  // revision 6.
  route_canvas_pointer(app, press_frame({10, 10}), {}, kView);
  EXPECT_EQ(app.history.revision, 1u);
  for (int i = 1; i <= 5; ++i) {
    route_canvas_pointer(app, drag_frame({10.0f + 60.0f * i, 10}), {}, kView);
    EXPECT_EQ(app.history.revision, 1u + i);
  }
  EXPECT_TRUE(app.history.undo_list.empty()) << "nothing is pushed before the release";
  route_canvas_pointer(app, release_frame({310, 10}), {}, kView);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_EQ(last_paint(app).kind, PaintKind::PixelBrush);
  // The label is worked out when asked for, not stored with the edit: the same edit reads in
  // French here and in English after the switch.
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Pinceau pixel");
  set_current_language(Language::En);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Pixel brush");
  // x = 200 lies between the frames at 190 and 250, so this also shows that a segment is filled
  // along its length.
  EXPECT_GT(alpha_at(app.document.layers[0].raster, 200, 10), 0);

  // A second commit in a later frame finds nothing.
  route_canvas_pointer(app, test::hover_frame({310, 10}), {}, kView);
  EXPECT_EQ(app.history.undo_list.size(), 1u);

  app.undo();
  // Empty, not just transparent: undo also removes the tiles that the stroke had brought into
  // being.
  EXPECT_TRUE(app.document.layers[0].raster.empty());
}

TEST(PixelBrush, AZeroLengthSegmentStillDabsItsEnd) {
  App app;
  app.tool = Tool::PixelBrush;
  // The painting functions work on a stroke already begun, so a test that bypasses the router has
  // to begin it first.
  begin_raster_stroke(app, Tool::PixelBrush, PaintKind::PixelBrush);
  // Both ends are the same point, so the segment has no length to space dabs along; its end must
  // still get exactly one, hence full alpha and revision 1.
  paint_pixel_segment(app, {50, 50}, {50, 50}, false);
  EXPECT_EQ(alpha_at(app.document.layers[0].raster, 50, 50), 255);
  EXPECT_EQ(app.history.revision, 1u);
}

TEST(PixelBrush, ADabIsNoWiderThanTheDocument) {
  App app;
  app.document.size = {8, 6};
  app.tool = Tool::PixelBrush;
  app.brush_width = 40.0f;
  // The brush asks for a radius of 20 but gets 4. Around (4, 3) that reaches from x = 0 to 8; the
  // centres of pixels 9 and -2 are both 5.5 away and stay clear.
  drag_path(app, {{4, 3}});
  const Raster& raster = app.document.layers[0].raster;
  EXPECT_GT(alpha_at(raster, 0, 3), 0);
  EXPECT_GT(alpha_at(raster, 7, 3), 0);
  EXPECT_EQ(alpha_at(raster, 9, 3), 0) << "a radius of 4, half the longer side";
  EXPECT_EQ(alpha_at(raster, -2, 3), 0);
}

TEST(PixelEraser, OverTransparentPixelsPushesNothing) {
  App app;
  app.tool = Tool::PixelEraser;
  drag_path(app, {{10, 10}, {200, 120}, {300, 40}});
  // Erasing what is already transparent changes no tile, so the commit has nothing to push and no
  // blank tile may stay behind in the raster.
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_TRUE(app.document.layers[0].raster.empty());
}

TEST(PixelBrush, MaskModeOnALayerWithoutMaskCreatesItAndUndoKeepsItEmpty) {
  App app;
  app.tool = Tool::PixelBrush;
  set_mask_edit_mode(app, true);
  drag_path(app, {{10, 10}, {100, 10}});
  const Layer& layer = app.document.layers[0];
  ASSERT_TRUE(layer.mask);
  EXPECT_GT(alpha_at(*layer.mask, 50, 10), 0);
  EXPECT_TRUE(layer.raster.empty()) << "the pixels are left alone";
  EXPECT_EQ(last_paint(app).target, PaintTarget::Mask);
  app.undo();
  // Undo takes back the painted pixels but not the mask itself, which stays on the layer with
  // nothing in it.
  ASSERT_TRUE(app.document.layers[0].mask);
  EXPECT_TRUE(app.document.layers[0].mask->empty());
}

// While a mask is edited, on an ordinary layer as on any other, the Brush
// and the Eraser paint it as the Pixel brush and the Pixel eraser do: a
// stroke the drag crosses stays, and no stroke is added.
TEST(MaskEditing, TheBrushAndEraserPaintTheMaskAsThePixelToolsDo) {
  struct Case {
    Tool tool;
    PaintKind kind;
    // Also tells the rows apart: 0 marks an eraser, which needs an opaque mask to start from.
    uint8_t alpha_after;
  };
  const Case cases[] = {
      {Tool::PixelBrush, PaintKind::PixelBrush, 255},
      {Tool::Brush, PaintKind::PixelBrush, 255},
      {Tool::PixelEraser, PaintKind::PixelEraser, 0},
      {Tool::Eraser, PaintKind::PixelEraser, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    App app;
    app.tool = c.tool;
    app.hardness = 1.0f;
    Layer& layer = app.document.layers[0];
    Stroke crossed{.id = 7, .color = {0, 0, 0, 255}, .base_width = 4.0f};
    // A vertical line at x = 50, from y = 0 to 40. The drag along y = 20 crosses it at (50, 20),
    // the very pixel of the mask checked afterwards.
    crossed.points = {{{50, 0}, 1.0f}, {{50, 40}, 1.0f}};
    layer.strokes = {crossed};
    layer.mask.emplace();
    // The erasers find a mask painted opaque, the brushes an empty one.
    if (c.alpha_after == 0) fill_box(*layer.mask, 0, 0, 120, 40, 0xffffffffu);
    set_mask_edit_mode(app, true);
    drag_path(app, {{10, 20}, {100, 20}});
    EXPECT_EQ(alpha_at(*layer.mask, 50, 20), c.alpha_after);
    EXPECT_EQ(layer.strokes, std::vector<Stroke>{crossed});
    EXPECT_TRUE(layer.raster.empty()) << "the pixels are left alone";
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    EXPECT_EQ(last_paint(app).target, PaintTarget::Mask);
    EXPECT_EQ(last_paint(app).kind, c.kind);
  }
}

TEST(PixelBrush, TransparencyLockKeepsAlphaAndChangesColourOnly) {
  App app;
  app.tool = Tool::PixelBrush;
  app.hardness = 1.0f;
  app.current_color = {200, 0, 0, 255};
  Layer& layer = app.document.layers[0];
  layer.lock_alpha = true;
  // The box ends at x = 100 while the drag runs on to 180, so a single stroke covers both opaque
  // pixels and empty ones.
  fill_box(layer.raster, 0, 0, 100, 60, pack_rgba(0, 0, 255, 255));
  drag_path(app, {{20, 30}, {180, 30}});
  struct Case {
    int32_t x;
    uint32_t expected;
  };
  for (const Case& c : {Case{50, pack_rgba(200, 0, 0, 255)}, Case{150, 0u}}) {
    SCOPED_TRACE(c.x);
    const uint32_t px = layer.raster.get_pixel(c.x, 30);
    EXPECT_EQ(px >> 24, c.expected >> 24) << "alpha unchanged";
    // Colour is compared only where there is alpha. At x = 50 the blue turns into the exact brush
    // colour, as both the colour and the dab are fully opaque; at x = 150 only the alpha of 0
    // matters.
    if (c.expected >> 24) {
      EXPECT_EQ(px, c.expected) << "colour painted";
    }
  }
}

TEST(PixelTools, TheSelectionClipsOnlyPixelBrushAndEraser) {
  struct Case {
    Tool tool;
    bool clipped;
  };
  for (const Case& c : {Case{Tool::PixelBrush, true}, Case{Tool::PixelEraser, true},
                        Case{Tool::CloneStamp, false}, Case{Tool::Dodge, false}}) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    App app;
    app.tool = c.tool;
    app.hardness = 1.0f;
    app.brush_width = 20.0f;
    app.eraser_size = 20.0f;
    app.current_color = {255, 0, 0, 255};
    Layer& layer = app.document.layers[0];
    // A gradient, so that clone (offset 20 to the right) and dodge change pixels.
    for (int32_t y = 0; y < 100; ++y) {
      for (int32_t x = 0; x < 300; ++x) layer.raster.set_pixel(x, y, pack_rgba(x / 2, 60, 60, 255));
    }
    // Kept to compare with, since the stroke changes the layer's raster in place.
    const Raster original = layer.raster;
    // The drag starts at (50, 50), so every clone reads 20 pixels to the right: x = 80 takes its
    // red from x = 100 and goes from 40 to 50.
    app.clone_source = Vec2{70, 50};
    app.pixel_selection_mask.emplace();
    // The selection stops at x = 100, so the drag from 50 to 200 leaves it halfway: x = 80 is
    // inside, x = 150 outside.
    fill_box(*app.pixel_selection_mask, 0, 0, 100, 100, pack_rgba(255, 255, 255, 255));
    drag_path(app, {{50, 50}, {200, 50}});
    EXPECT_NE(layer.raster.get_pixel(80, 50), original.get_pixel(80, 50)) << "inside";
    // Checks both ways: the outside pixel must be unchanged for the clipped tools and must have
    // changed for the others.
    EXPECT_EQ(layer.raster.get_pixel(150, 50) == original.get_pixel(150, 50), c.clipped)
        << "outside";
  }
}

TEST(PixelBrush, ACustomStampReplacesTheBrushDabButNeverTheEraser) {
  auto square = std::make_shared<BrushStamp>(BrushStamp{2, 2, {255, 255, 255, 255}});
  for (bool eraser : {false, true}) {
    SCOPED_TRACE(eraser);
    App app;
    app.brush_stamp = square;
    app.brush_width = 20.0f;
    app.eraser_size = 20.0f;
    app.hardness = 1.0f;
    Layer& layer = app.document.layers[0];
    fill_box(layer.raster, 0, 0, 100, 100, pack_rgba(0, 0, 255, 255));
    const uint32_t before = layer.raster.get_pixel(42, 42);
    begin_raster_stroke(app, Tool::PixelBrush, PaintKind::PixelBrush);
    // The last argument decides between painting and erasing, whatever tool the stroke was begun
    // with. Pixel (42, 42) is 7.5 from the centre on each axis, about 10.6 in all: beyond the
    // round dab's radius of 10, but within the square, which reaches from 40 to 60.
    paint_pixel_dab(app, {50, 50}, eraser);
    // A corner of the 20 × 20 square, outside the round dab.
    EXPECT_EQ(layer.raster.get_pixel(42, 42) != before, !eraser);
  }
}

TEST(CloneStamp, AltClickSetsTheSourceAndEachDragStartsCopyingThere) {
  LanguageReset reset;
  set_current_language(Language::En);
  App app;
  app.tool = Tool::CloneStamp;
  app.hardness = 1.0f;
  app.brush_width = 10.0f;
  Layer& layer = app.document.layers[0];
  fill_box(layer.raster, 0, 0, 300, 300, pack_rgba(255, 255, 255, 255));
  fill_box(layer.raster, 195, 195, 206, 206, pack_rgba(0, 200, 0, 255));  // around (200, 200)

  FrameInput alt;
  alt.keys.alt = true;
  route_canvas_pointer(app, click_frame({200, 200}), alt, kView);
  EXPECT_EQ(app.clone_source, (Vec2{200, 200}));
  EXPECT_EQ(app.status.message, "Stamp source set (drag to paint).");
  EXPECT_EQ(app.history.revision, 0u) << "nothing painted";

  // The second start shows that the offset is taken anew for each drag. With the first drag's
  // offset of (150, 150), a start at (100, 60) would read (250, 210), which is white, instead of
  // the green around the source.
  for (Vec2 start : {Vec2{50, 50}, Vec2{100, 60}}) {
    SCOPED_TRACE(start.x);
    drag_path(app, {start, start + Vec2{1, 0}});
    EXPECT_EQ(layer.raster.get_pixel(start.x, start.y), pack_rgba(0, 200, 0, 255));
    EXPECT_EQ(edit_label(app.history.undo_list.back()), "Clone stamp");
  }

  // A frame with Alt held does nothing, not even the commit of the stroke.
  const size_t edits = app.history.undo_list.size();
  route_canvas_pointer(app, press_frame({150, 150}), {}, kView);
  const uint64_t revision = app.history.revision;
  route_canvas_pointer(app, drag_frame({160, 150}), alt, kView);
  route_canvas_pointer(app, release_frame({160, 150}), alt, kView);
  EXPECT_EQ(app.history.revision, revision);
  EXPECT_EQ(app.history.undo_list.size(), edits);
  // The release came with Alt held, so the stroke is still pending. The first frame without Alt
  // commits it, although the button is already up.
  route_canvas_pointer(app, test::hover_frame({160, 150}), {}, kView);
  EXPECT_EQ(app.history.undo_list.size(), edits + 1);
}

TEST(CloneStamp, ADragWithoutSourceAsksForOneAndSamplesInPlace) {
  LanguageReset reset;
  set_current_language(Language::En);
  for (Tool tool : {Tool::CloneStamp, Tool::HealingBrush}) {
    App app;
    app.tool = tool;
    fill_box(app.document.layers[0].raster, 0, 0, 100, 100, pack_rgba(10, 20, 30, 255));
    drag_path(app, {{20, 20}, {60, 20}});
    EXPECT_EQ(app.status.message, "Alt+click to set the stamp source.");
    // Without a source each pixel is copied onto itself, so the stroke runs but changes nothing
    // and the commit pushes no edit.
    EXPECT_EQ(app.document.layers[0].raster.get_pixel(40, 20), pack_rgba(10, 20, 30, 255));
    EXPECT_TRUE(app.history.undo_list.empty()) << "offset 0 changes nothing";
  }
}

TEST(RetouchBrushes, ModeMPushesPaintKindMPlusSix) {
  for (int m = 0; m < 6; ++m) {
    SCOPED_TRACE(m);
    App app;
    // Relies on six retouch tools following Dodge in the enum, Dodge included, in the same order
    // as their paint kinds, which start at 6. Reordering either enum breaks this.
    app.tool = static_cast<Tool>(static_cast<int>(Tool::Dodge) + m);
    app.retouch_strength = 1.0f;
    Layer& layer = app.document.layers[0];
    for (int32_t y = 0; y < 100; ++y) {
      for (int32_t x = 0; x < 100; ++x) {
        // Neighbouring pixels differ, which blurring and sharpening need in order to change
        // anything, and red and green stay between 20 and 219, which leaves room to lighten and to
        // darken.
        layer.raster.set_pixel(x, y, pack_rgba((x * 7) % 200 + 20, (y * 5) % 150 + 40, 90, 255));
      }
    }
    set_mask_edit_mode(app, true);
    drag_path(app, {{30, 30}, {60, 40}, {70, 70}});
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    EXPECT_EQ(static_cast<int>(last_paint(app).kind), m + 6);
    EXPECT_EQ(last_paint(app).target, PaintTarget::Raster) << "mask mode ignored";
    // Mask mode was on and the layer had no mask: a retouch stroke must not create one either.
    EXPECT_FALSE(layer.mask);
  }
}

TEST(Airbrush, DabsOnTheInputClockAndAsksForFramesWhileHeld) {
  LanguageReset reset;
  set_current_language(Language::En);
  App app;
  app.tool = Tool::Airbrush;
  app.hardness = 1.0f;
  app.current_color = {0, 0, 0, 90};
  CanvasResponse held = drag_frame({50, 50});

  CanvasResponse nowhere = held;
  nowhere.interact_pos.reset();
  nowhere.hover_pos.reset();
  // Repaint requests are shared by the whole program. Any left from before must be gone, or the
  // wait measured below could be theirs.
  request_repaint();
  clear_due_repaints();
  route_canvas_pointer(app, nowhere, input_at(0.0), kView);
  EXPECT_EQ(app.history.revision, 0u);
  EXPECT_GT(seconds_until_repaint(), 1.0) << "no position: no repaint request";

  struct Step {
    double time;
    uint64_t revision;
  };
  // The pointer never moves, so time alone brings the dabs. 1.02 comes 20 ms after the first dab,
  // too soon; 1.035 comes 35 ms after it and dabs. 1.05 is then 15 ms later and does nothing,
  // while 1.07 is 35 ms later and dabs again.
  for (const Step& s :
       {Step{1.0, 1}, Step{1.02, 1}, Step{1.035, 2}, Step{1.05, 2}, Step{1.07, 3}}) {
    SCOPED_TRACE(s.time);
    route_canvas_pointer(app, held, input_at(s.time), kView);
    EXPECT_EQ(app.history.revision, s.revision);
    // Holds on frames without a dab too: with a still pointer no other event would wake the canvas
    // for the next one.
    EXPECT_LE(seconds_until_repaint(), 0.031);
    if (s.time == 1.0) {
      // One dab lays down much less than the colour's own alpha of 90; holding the button builds
      // it up.
      EXPECT_EQ(alpha_at(app.document.layers[0].raster, 50, 50), 23);
    }
  }
  EXPECT_TRUE(app.history.undo_list.empty());
  // No release frame was routed: a frame with the button up is enough to commit. The edit carries
  // the Pixel brush's label, as the airbrush has no paint kind of its own.
  route_canvas_pointer(app, test::hover_frame({50, 50}), input_at(1.1), kView);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Pixel brush");

  App locked;
  locked.tool = Tool::Airbrush;
  locked.document.layers[0].locked = true;
  route_canvas_pointer(locked, held, input_at(0.0), kView);
  EXPECT_EQ(locked.status.message, "Layer locked: unlock it to edit.");
  EXPECT_TRUE(locked.document.layers[0].raster.empty());
}

// Dabs fall every 0.3 radius but tiles used to be saved only one radius
// apart: this diagonal erased in tile (1, 0) without saving it, so undo left
// it erased and the transparency lock skipped it.
TEST(PixelEraser, EveryTileADabChangesIsSavedForUndoAndTheLock) {
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock);
    App app;
    app.tool = Tool::PixelEraser;
    app.eraser_size = 80.0f;
    app.hardness = 1.0f;
    Layer& layer = app.document.layers[0];
    layer.lock_alpha = lock;
    fill_box(layer.raster, 0, 0, 512, 512, pack_rgba(40, 80, 120, 255));
    const Raster original = layer.raster;
    // The line passes about 39 from the tile corner at (256, 256), just within the radius of 40.
    // The dab 60 along it reaches into tile (1, 0), while points 40 apart, at 40 and 80, are some
    // 44 away and miss it.
    drag_path(app, {{185.5f, 240.6f}, {269.5f, 324.6f}});
    if (lock) {
      EXPECT_TRUE(layer.raster == original) << "alpha kept everywhere";
    } else {
      ASSERT_EQ(app.history.undo_list.size(), 1u);
      app.undo();
      EXPECT_TRUE(app.document.layers[0].raster == original) << "undo restores every tile";
    }
  }
}

// A stroke left pending by a tool key or a layer switch is committed to its
// own layer: its saved tiles never become another layer's undo.
TEST(PixelBrush, APendingStrokeIsCommittedOnItsOwnLayerWhenTheToolOrLayerChanges) {
  for (bool layer_switch : {false, true}) {
    SCOPED_TRACE(layer_switch);
    App app;
    app.document.layers.emplace_back("B", 2);
    app.tool = Tool::PixelBrush;
    // Taken after the second layer is added, as growing the list may move the layers.
    Layer* a = &app.document.layers[0];
    fill_box(a->raster, 0, 0, 300, 300, pack_rgba(0, 0, 255, 255));
    route_canvas_pointer(app, press_frame({20, 20}), {}, kView);
    route_canvas_pointer(app, drag_frame({120, 20}), {}, kView);
    if (layer_switch) {
      app.document.active_layer = 1;
    } else {
      app.tool = Tool::SpongeSaturate;
    }
    // There was no release, so the stroke is still pending here. It must be settled before
    // anything paints on the other layer, or its saved tiles would be mixed with that layer's.
    settle_pending_raster_stroke(app);
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    EXPECT_EQ(last_paint(app).layer_id, 1u);
    EXPECT_EQ(last_paint(app).kind, PaintKind::PixelBrush);

    app.document.active_layer = 1;
    app.tool = Tool::PixelBrush;
    drag_path(app, {{20, 200}, {120, 200}});
    ASSERT_EQ(app.history.undo_list.size(), 2u);
    EXPECT_EQ(last_paint(app).layer_id, 2u);
    app.undo();
    app.undo();
    EXPECT_TRUE(app.document.layers[1].raster.empty());
    // The last undo reaches the first stroke, whose path covered (60, 20), and brings the blue
    // back on the layer it was painted on.
    EXPECT_EQ(app.document.layers[0].raster.get_pixel(60, 20), pack_rgba(0, 0, 255, 255));
  }
}

// Undo in the middle of a stroke first commits it, so the step takes the
// stroke back; a new document drops the old one's saved tiles.
TEST(PixelBrush, UndoMidStrokeUndoesTheStrokeAndANewDocumentDropsIt) {
  App app;
  app.tool = Tool::PixelBrush;
  route_canvas_pointer(app, press_frame({20, 20}), {}, kView);
  route_canvas_pointer(app, drag_frame({120, 20}), {}, kView);
  app.undo();
  EXPECT_TRUE(app.document.layers[0].raster.empty());
  // One step to redo shows that the stroke was committed and then undone, not just thrown away.
  EXPECT_EQ(app.history.redo_list.size(), 1u);

  route_canvas_pointer(app, press_frame({20, 20}), {}, kView);
  // Makes sure there are saved tiles to drop; otherwise the checks after the new document would
  // pass without proving anything.
  ASSERT_FALSE(app.gesture.stroke_before_tiles.empty());
  (void)install_document(app, Document{});
  EXPECT_TRUE(app.gesture.stroke_before_tiles.empty());
  EXPECT_FALSE(app.gesture.last_dab_point);
}

// Mask editing turned on for layer A must not make the brush grow a mask on B.
TEST(PixelBrush, MaskModeEndsWhenAnotherLayerBecomesActive) {
  App app;
  app.document.layers.emplace_back("B", 2);
  app.tool = Tool::PixelBrush;
  // Turned on while the first layer is active, which ties the mode to that layer; the switch to B
  // has to come after.
  set_mask_edit_mode(app, true);
  app.document.active_layer = 1;
  keep_mask_edit_mode_on_its_layer(app);  // the tool-leave stage
  drag_path(app, {{20, 20}, {120, 20}});
  const Layer& b = app.document.layers[1];
  EXPECT_FALSE(b.mask);
  EXPECT_GT(alpha_at(b.raster, 60, 20), 0);
}

TEST(PixelBrush, AStrokeCopiesOnlyTheTilesItChanges) {
  App app;
  app.tool = Tool::PixelBrush;
  app.brush_width = 40.0f;
  Raster& raster = app.document.layers[0].raster;
  for (int32_t ty = 0; ty < 16; ++ty) {
    for (int32_t tx = 0; tx < 16; ++tx) {
      Tile& tile = raster.tile_for_write({tx, ty});
      for (size_t i = 0; i < kTileBytes; ++i) tile.bytes[i] = static_cast<uint8_t>(i * 7 + tx);
    }
  }
  // The copy shares its tiles with the raster and keeps the old ones alive. Writing to a shared
  // tile therefore needs a new one, and each tile the stroke changes adds exactly one to the live
  // count; the undo edit holds on to the old tile without copying it.
  const Raster copy = raster;
  const int64_t tiles_before = live_tile_count();
  drag_path(app, {{20, 20}, {300, 20}, {600, 20}});  // tiles (0..2, 0)
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  const size_t changed = last_paint(app).changes.size();
  EXPECT_LE(changed, 3u);
  EXPECT_EQ(live_tile_count() - tiles_before, static_cast<int64_t>(changed));
  size_t shared = 0;
  // Compares which tile is held, not its bytes, so a tile copied needlessly with the same content
  // would count as not shared. Of the 256 tiles, all but the changed ones must still be the same.
  for (const auto& [key, tile] : copy.tiles()) shared += raster.shared_tile(key) == tile;
  EXPECT_EQ(shared, 256u - changed);
}

}  // namespace
}  // namespace morv
