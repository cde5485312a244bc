/*
 * Drives the shape, measure, gradient and smudge tools and the context click, and checks what they
 * leave in the gesture state, the document and the undo list. The tool tests feed press, drag and
 * release frames in that order to route_canvas_pointer, which keeps the work in progress in
 * app.gesture. A shape reaches the document at release, while gradients and smudged pixels change
 * it during the drag; either way a drag that changed something ends as one undo entry.
 */
#include "app/gestures/drag_tools.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "app/commands/layers/mask_edit_mode.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

using test::drag_frame;
using test::press_frame;
using test::release_frame;

const ViewTransform kView;

FrameInput shift_input(bool shift = true) {
  FrameInput input;
  input.keys.shift = shift;
  return input;
}

TEST(ShapeTools, ShiftSquaresOrStraightensAfterSnapping) {
  struct Case {
    const char* name;
    Tool tool;
    ShapeKind kind;
    bool snap;
    Vec2 press, pointer;
    Vec2 start, end;
  };
  // Shift takes the longer offset as the side and keeps each axis's sign: from (10, 10) to (-20,
  // 15) the offsets are -30 and 5, so the corner lands on (-20, 40). For a line the shorter offset
  // becomes 0, and a tie goes to horizontal. The last case depends on the order: straightening
  // (30, 35) before snapping would make it vertical and end at (0, 25).
  const Case cases[] = {
      {"square",
       Tool::Rectangle,
       ShapeKind::Rectangle,
       false,
       {10, 10},
       {40, 20},
       {10, 10},
       {40, 40}},
      {"square, other quadrant",
       Tool::Rectangle,
       ShapeKind::Rectangle,
       false,
       {10, 10},
       {-20, 15},
       {10, 10},
       {-20, 40}},
      {"line", Tool::Line, ShapeKind::Line, false, {0, 0}, {30, 30}, {0, 0}, {30, 0}},
      // Snapped first (25, 25), then straightened: horizontal.
      {"snap before shift", Tool::Line, ShapeKind::Line, true, {0, 0}, {30, 35}, {0, 0}, {25, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.tool = c.tool;
    app.snap_to_grid = c.snap;
    route_canvas_pointer(app, press_frame(c.press), shift_input(), kView);
    route_canvas_pointer(app, drag_frame(c.pointer), shift_input(), kView);
    ASSERT_TRUE(app.gesture.pending_shape);
    EXPECT_EQ(
        *app.gesture.pending_shape,
        build_shape_stroke(c.kind, c.start, c.end, app.current_color, app.brush_width, false, 6));
  }
}

// On a step of 25, 37 / 25 = 1.48 rounds to 1 and 12 / 25 = 0.48 to 0, which gives (25, 0).
// Snapping is on in both runs, so the step of 0 alone must leave the press where it was.
TEST(ShapeTools, SnappingMovesThePressOnlyWithAPositiveStep) {
  for (float step : {25.0f, 0.0f}) {
    App app;
    app.tool = Tool::Ellipse;
    app.snap_to_grid = true;
    app.grid_step = step;
    route_canvas_pointer(app, press_frame({37, 12}), {}, kView);
    const Vec2 expected = step > 0 ? Vec2{25, 0} : Vec2{37, 12};
    EXPECT_EQ(app.gesture.shape_start, expected);
  }
}

TEST(ShapeTools, ThePreviewFollowsTheSettingsAndTheReleaseAddsOneStroke) {
  App app;
  app.tool = Tool::Star;
  route_canvas_pointer(app, press_frame({10, 10}), {}, kView);
  route_canvas_pointer(app, drag_frame({50, 50}), {}, kView);
  // Colour and width change between two drag frames. The next frame has to rebuild the preview
  // from the current settings; values captured at the press would fail the checks below.
  app.current_color = {1, 2, 3, 255};
  app.brush_width = 9.0f;
  route_canvas_pointer(app, drag_frame({60, 60}), {}, kView);
  ASSERT_TRUE(app.gesture.pending_shape);
  EXPECT_EQ(app.gesture.pending_shape->color, (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(app.gesture.pending_shape->base_width, 9.0f);
  route_canvas_pointer(app, release_frame({60, 60}), {}, kView);
  EXPECT_FALSE(app.gesture.pending_shape);
  EXPECT_FALSE(app.gesture.shape_start);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<AddStroke>(app.history.undo_list[0]));
  EXPECT_EQ(app.document.layers[0].strokes.size(), 1u);
}

TEST(Measure, KeptAfterReleaseReplacedByADragClearedByEscapeAlsoOnALockedLayer) {
  App app;
  app.tool = Tool::Measure;
  // A measurement is held in the gesture state, not in the layer, so the lock must not block it.
  app.document.layers[0].locked = true;
  route_canvas_pointer(app, press_frame({10, 10}), {}, kView);
  route_canvas_pointer(app, drag_frame({40, 50}), {}, kView);
  route_canvas_pointer(app, release_frame({40, 50}), {}, kView);
  ASSERT_TRUE(app.gesture.measurement);
  EXPECT_EQ(app.gesture.measurement->start, (Vec2{10, 10}));
  EXPECT_EQ(app.gesture.measurement->end, (Vec2{40, 50}));
  // The press alone replaces the old measurement with one of zero length, before any drag frame.
  route_canvas_pointer(app, press_frame({100, 100}), {}, kView);
  EXPECT_EQ(app.gesture.measurement->start, (Vec2{100, 100}));
  EXPECT_EQ(app.gesture.measurement->end, (Vec2{100, 100}));
  FrameInput escape;
  escape.keys.presses.push_back(KeyPress{.key = Key::Escape});
  route_canvas_pointer(app, test::hover_frame({1, 1}), escape, kView);
  EXPECT_FALSE(app.gesture.measurement);
}

Stroke square_stroke(uint64_t id, bool fill) {
  Stroke s = build_shape_stroke(ShapeKind::Rectangle, {0, 0}, {50, 50}, {0, 0, 0, 255}, 2, fill, 6);
  s.id = id;
  return s;
}

TEST(Gradient, SetsTheGradientOfSelectedFilledStrokesAsOneStepAtRelease) {
  App app;
  app.tool = Tool::Gradient;
  app.gradient_kind = GradientKind::Conic;
  app.current_color = {10, 20, 30, 200};
  Layer& layer = app.document.layers[0];
  // One stop and a radial kind, both unlike what the tool would create: a gradient already there
  // keeps its kind and stops and takes just the two ends of the drag.
  Gradient kept{GradientKind::Radial, {0, 0}, {1, 1}, {{0.0f, {1, 1, 1, 255}}}};
  layer.strokes = {square_stroke(1, true), square_stroke(2, true), square_stroke(3, false),
                   square_stroke(4, true)};
  layer.strokes[1].gradient = kept;
  const std::vector<Stroke> before = layer.strokes;
  for (uint64_t id : {1, 2, 3}) app.selection.insert(id);
  for (uint64_t id : {1, 2, 3, 4}) app.stroke_mesh_cache[id] = StrokeMesh{};

  route_canvas_pointer(app, press_frame({5, 5}), {}, kView);
  route_canvas_pointer(app, drag_frame({45, 30}), {}, kView);
  // A filled stroke without a gradient gets the app's kind and two stops, from the current colour
  // to white. White takes the colour's alpha of 200, so the opacity is even across the fill.
  EXPECT_EQ(layer.strokes[0].gradient,
            (Gradient{GradientKind::Conic,
                      {5, 5},
                      {45, 30},
                      {{0.0f, {10, 20, 30, 200}}, {1.0f, {255, 255, 255, 200}}}}));
  kept.from = {5, 5};
  kept.to = {45, 30};
  EXPECT_EQ(layer.strokes[1].gradient, kept);
  EXPECT_FALSE(layer.strokes[2].gradient) << "unfilled";
  EXPECT_FALSE(layer.strokes[3].gradient) << "not selected";
  // The cached meshes of all three selected strokes are dropped, the unfilled one's too; stroke 4,
  // not selected, keeps its own.
  EXPECT_EQ(app.stroke_mesh_cache.size(), 1u);
  EXPECT_TRUE(app.stroke_mesh_cache.contains(4));
  // The strokes have already changed, yet the revision waits for the release, which makes the
  // whole drag one undo step.
  EXPECT_EQ(app.history.revision, 0u);
  route_canvas_pointer(app, release_frame({45, 30}), {}, kView);
  EXPECT_EQ(app.history.revision, 1u);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Dégradé");
  const std::vector<Stroke> after = layer.strokes;
  app.undo();
  EXPECT_EQ(layer.strokes, before);
  app.redo();
  EXPECT_EQ(layer.strokes, after);

  struct Case {
    const char* name;
    std::vector<uint64_t> selected;
    uint64_t revision;
  };
  // Nothing to give a gradient: no step, no revision.
  for (const Case& c : {Case{"only unfilled", {3}, 0}, Case{"empty selection", {}, 0}}) {
    SCOPED_TRACE(c.name);
    App other;
    other.tool = Tool::Gradient;
    other.document.layers[0].strokes = {square_stroke(3, false)};
    for (uint64_t id : c.selected) other.selection.insert(id);
    route_canvas_pointer(other, press_frame({5, 5}), {}, kView);
    route_canvas_pointer(other, drag_frame({45, 30}), {}, kView);
    route_canvas_pointer(other, release_frame({45, 30}), {}, kView);
    EXPECT_EQ(other.history.revision, c.revision);
    EXPECT_FALSE(other.document.layers[0].strokes[0].gradient);
  }
}

TEST(Smudge, OverTransparentPixelsChangesNothing) {
  App app;
  app.tool = Tool::Smudge;
  route_canvas_pointer(app, press_frame({10, 10}), {}, kView);
  route_canvas_pointer(app, drag_frame({60, 30}), {}, kView);
  route_canvas_pointer(app, release_frame({60, 30}), {}, kView);
  EXPECT_TRUE(app.document.layers[0].raster.empty()) << "no tile created";
  EXPECT_TRUE(app.history.undo_list.empty());
}

TEST(Smudge, DragsColourAsOneEditIgnoringMaskModeAndSelection) {
  App app;
  app.tool = Tool::Smudge;
  app.brush_width = 10.0f;  // r = 5
  app.hardness = 1.0f;
  app.retouch_strength = 0.5f;
  Raster& raster = app.document.layers[0].raster;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      // Red left of x = 12, white from there on: the press at (10, 10) lands on red and the drag
      // carries it over the edge.
      raster.set_pixel(x, y, x < 12 ? pack_rgba(255, 0, 0, 255) : pack_rgba(255, 255, 255, 255));
    }
  }
  set_mask_edit_mode(app, true);
  app.pixel_selection_mask.emplace();  // selects nothing: ignored anyway
  route_canvas_pointer(app, press_frame({10, 10}), {}, kView);
  EXPECT_EQ(app.history.revision, 0u);
  route_canvas_pointer(app, drag_frame({11, 10}), {}, kView);
  // Unlike the gradient, a smudge raises the revision at each of these drag frames, though the
  // undo list gets a single entry.
  EXPECT_EQ(app.history.revision, 1u);
  // Hardness 1: full weight 0.5 out to the rim (x = 15 lies 4.5 from 11).
  for (int32_t x : {12, 15}) {
    SCOPED_TRACE(x);
    // Strength 0.5 mixes red's 0 and white's 255 in green and blue to 127.5, rounded to 128. The
    // pixel at x = 15 turns the same pink although its left neighbour was white, so the colour
    // mixed in is the red picked up at the press, not a copy shifted by one pixel.
    EXPECT_EQ(raster.get_pixel(x, 10), pack_rgba(255, 128, 128, 255));
  }
  route_canvas_pointer(app, drag_frame({12, 10}), {}, kView);
  EXPECT_EQ(app.history.revision, 2u);
  route_canvas_pointer(app, release_frame({12, 10}), {}, kView);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  const auto& edit = std::get<PaintTiles>(app.history.undo_list[0]);
  EXPECT_EQ(edit.kind, PaintKind::Smudge);
  EXPECT_EQ(edit.target, PaintTarget::Raster);
  EXPECT_FALSE(app.document.layers[0].mask);
}

TEST(ContextClick, SelectsAnUnselectedElementAndKeepsAMultipleSelection) {
  struct Case {
    const char* name;
    std::vector<uint64_t> selected;
    std::vector<uint64_t> expected;
  };
  // The click lands on stroke 1. If that stroke is not selected it replaces the selection; if it
  // is one of several, they all stay selected.
  for (const Case& c : {Case{"unselected", {2}, {1}}, Case{"part of several", {1, 2}, {1, 2}},
                        Case{"nothing selected", {}, {1}}}) {
    SCOPED_TRACE(c.name);
    App app;
    app.tool = Tool::Select;
    app.document.layers[0].strokes = {
        Stroke{.id = 1, .points = {{{100, 100}, 20}}, .color = {0, 0, 0, 255}},
        Stroke{.id = 2, .points = {{{300, 100}, 20}}, .color = {0, 0, 0, 255}}};
    for (uint64_t id : c.selected) app.selection.insert(id);
    CanvasResponse right;
    right.hovered = right.secondary_clicked = true;
    right.interact_pos = right.hover_pos = Vec2{100, 100};
    select_under_pointer_on_context_click(app, right, kView);
    // Sorted because the check is about which ids are selected, not the order in which the set
    // yields them.
    std::vector<uint64_t> ids(app.selection.begin(), app.selection.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.expected);
    EXPECT_FALSE(app.status.message);
  }
}

}  // namespace
}  // namespace morv
