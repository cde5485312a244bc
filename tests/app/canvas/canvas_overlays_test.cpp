/*
 * Checks which outline, handle, text and ring shapes the canvas overlay functions emit for a given
 * App state, by comparing the shape list with worked coordinates. A test puts tool, selection and
 * gesture state into an App, derives an OverlayFrame from it, then passes both to one add
 * function, or to build_canvas_overlays for the whole list. No window or drawing is involved. The
 * App has to be filled before the frame is made where the document size matters, because the frame
 * stores a box computed from that size. Shapes are looked up by index, so their order within a
 * step is part of what is checked.
 */
#include "app/canvas/canvas_overlays.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app.hpp"
#include "app/canvas/canvas_view.hpp"
#include "app/canvas/rulers_guides.hpp"

namespace morv {
namespace {

using Kind = OverlayShape::Kind;

// With its corner at (0, 0), the default view makes screen and document coordinates equal, so
// expected points can be read straight from the document values. A pointer with x above 1000 lies
// outside.
constexpr ScreenRect kCanvas{{0, 0}, {1000, 600}};

// The canvas at zoom 1 with the document's (0, 0) at the canvas corner.
OverlayFrame frame_of(const App& app, ViewTransform view = {}) {
  // The hover and pointer positions stay unset here. A test that needs one sets it on the returned
  // frame, and a test that leaves them out describes a pointer that is not over the canvas.
  OverlayFrame f;
  f.view = view;
  f.canvas_rect = kCanvas;
  f.document_box = document_box(view, app.document.size);
  return f;
}

// For points that pass through rotation or other rounding arithmetic. Where the values come out
// exact the tests compare with EXPECT_EQ instead.
void expect_near(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

// One selected stroke with box (100, 100)–(200, 160) on the active layer.
void select_box(App& app) {
  // This overwrites the tool and the layers, so a test that wants another tool must set it after
  // calling select_box.
  app.tool = Tool::Select;
  app.document.layers = {Layer("L", 1), Layer("M", 2)};
  app.document.active_layer = 0;
  app.document.layers[0].strokes = {Stroke{.id = 1, .points = {{{100, 100}, 0}, {{200, 160}, 0}}}};
  app.selection.insert(1);
}

// The steps of the list in order, repeats folded.
std::vector<OverlayStep> steps_of(const OverlayList& list) {
  // Only neighbouring repeats fold: A A B A becomes A B A. A step whose shapes are split by
  // another step therefore shows up twice and fails the comparison.
  std::vector<OverlayStep> out;
  for (const OverlayShape& s : list) {
    if (out.empty() || out.back() != s.step) out.push_back(s.step);
  }
  return out;
}

ImageItem image_at(uint64_t id, Vec2 pos, Vec2 size) {
  ImageItem item;
  item.id = id;
  item.pos = pos;
  item.size = size;
  return item;
}

// Every step that can draw with the tool does, in the fixed order; the pen
// steps are clipped to the document's screen box within the canvas.
TEST(CanvasOverlays, StepsComeInOrderWithTheirClips) {
  using S = OverlayStep;
  struct Case {
    const char* name;
    Tool tool;
    bool crop;
    std::vector<S> expected;
  };
  // The gesture state below is nearly the same for the three cases, so the tool and the crop flag
  // decide what appears. The select case has pen anchors, a crop rectangle and a retouch rectangle
  // set too, yet expects none of those steps, since their tool or mode is off.
  const Case cases[] = {
      {"select", Tool::Select, false,
       {S::SelectionBox, S::PathEdit, S::LassoMarquee, S::Guides, S::Measurement, S::Rulers}},
      {"pen", Tool::Pen, true,
       {S::PenPath, S::PathEdit, S::Crop, S::Retouch, S::LassoMarquee, S::Guides, S::Measurement,
        S::Rulers}},
      {"eraser", Tool::Eraser, true,
       {S::PathEdit, S::Crop, S::Retouch, S::LassoMarquee, S::Guides, S::Measurement, S::BrushRing,
        S::Rulers, S::EraserPath}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    select_box(app);
    app.document.size = {800, 400};
    app.tool = c.tool;
    app.crop_mode = c.crop;
    app.gesture.crop_rect = PointSpan{{10, 10}, {50, 50}};
    if (c.crop) app.retouch_mode = RetouchMode::RedEye;
    app.gesture.retouch_rect = PointSpan{{20, 20}, {60, 60}};
    app.gesture.pen_anchors = {Anchor{{10, 10}, {10, 10}, {10, 10}}};
    app.gesture.path_edit =
        PathEdit{1, {Anchor{{0, 0}, {0, 0}, {0, 0}}, Anchor{{90, 0}, {90, 0}, {90, 0}}}};
    app.gesture.marquee = PointSpan{{5, 5}, {30, 30}};
    app.document.guides = {{true, 40.0f}};
    app.gesture.measurement = PointSpan{{0, 0}, {120, 0}};
    app.show_rulers = true;
    // Left empty for the other tools, whose lists end with the rulers.
    if (c.tool == Tool::Eraser) app.gesture.eraser_path = {{0, 0}, {5, 5}};
    // Must follow the document size set above, since frame_of computes the document box from it.
    OverlayFrame f = frame_of(app, {{30, 40}, 1.0f, 0.0f});
    // The eraser's brush ring is drawn only while the canvas is hovered.
    f.hover_pos = Vec2{300, 200};
    const OverlayList list = build_canvas_overlays(app, f);
    EXPECT_EQ(steps_of(list), c.expected);
    // The 800 × 400 page moved by (30, 40) ends at (830, 440). That lies within the canvas, so
    // clipping to the canvas takes nothing off.
    const ScreenRect pen_clip{{30, 40}, {830, 440}};
    for (const OverlayShape& s : list) {
      const bool pen = s.step == S::PenPath || s.step == S::PathEdit;
      EXPECT_EQ(s.clip, pen ? pen_clip : kCanvas) << static_cast<int>(s.step);
    }
  }
}

TEST(CanvasOverlays, SelectionBoxWithHandles) {
  App app;
  select_box(app);
  OverlayList list;
  add_selection_box(app, frame_of(app), list);
  // One outline, two shapes for the rotation handle, four corner squares and two shear diamonds.
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list[0].kind, Kind::Polyline);
  EXPECT_TRUE(list[0].closed);
  EXPECT_EQ(list[0].points, (std::vector<Vec2>{{100, 100}, {200, 100}, {200, 160}, {100, 160}}));
  EXPECT_EQ(list[0].width, 1.5f);
  EXPECT_EQ(list[0].stroke, kSelectionBlue);
  EXPECT_FALSE(list[0].fill);
  // The rotation handle: a line from the top edge's middle, then the circle.
  EXPECT_EQ(list[1].kind, Kind::Segment);
  expect_near(list[1].a, {150, 100});
  // The handle's line is 22 pixels long, from y = 100 up to 78.
  expect_near(list[1].b, {150, 78});
  EXPECT_EQ(list[1].width, 1.0f);
  EXPECT_EQ(list[2].kind, Kind::Circle);
  EXPECT_EQ(list[2].radius, 5.0f);
  EXPECT_EQ(list[2].fill, kOverlayWhite);
  EXPECT_EQ(list[2].width, 1.5f);
  for (size_t i = 3; i < 7; ++i) {
    EXPECT_EQ(list[i].kind, Kind::Rect);
    EXPECT_EQ(list[i].b - list[i].a, (Vec2{9, 9}));
    EXPECT_EQ(list[i].radius, 1.0f);
    EXPECT_EQ(list[i].fill, kOverlayWhite);
  }
  // The squares follow the outline's corner order, so index 5 is the third corner, bottom right.
  // Its middle, not its edge, sits on the corner.
  expect_near((list[5].a + list[5].b) * 0.5f, {200, 160});
  // The shear diamonds: below and right of the box.
  EXPECT_EQ(list[7].points, (std::vector<Vec2>{{150, 172}, {156, 178}, {150, 184}, {144, 178}}));
  EXPECT_TRUE(list[8].closed);
  EXPECT_EQ(list[8].fill, kOverlayWhite);

  // The box turns with the view.
  const ViewTransform turned{{400, 50}, 2.0f, 0.5f};
  // Starting from an empty list keeps index 0 the turned outline, whatever the earlier call left
  // behind.
  list.clear();
  add_selection_box(app, frame_of(app, turned), list);
  // Point 1 is the top right corner, which must land where the view itself maps it.
  expect_near(list[0].points[1], turned.doc_to_screen({200, 100}));

  // Nothing when the selected ids all lie in another layer.
  app.document.active_layer = 1;
  // Id 1 is still selected here, but its stroke is in layer 0 and the active layer is now 1.
  list.clear();
  add_selection_box(app, frame_of(app), list);
  EXPECT_TRUE(list.empty());
}

TEST(CanvasOverlays, MovedBoxHasNoHandlesUntilTheOffsetReturns) {
  App app;
  select_box(app);
  // The drag stays set to the end of the test. Only the offset changes, so it is the offset that
  // decides whether handles appear.
  app.gesture.selection_drag = Vec2{150, 130};
  app.gesture.pending_move_offset = {10, -5};
  OverlayList list;
  add_selection_box(app, frame_of(app), list);
  ASSERT_EQ(list.size(), 1u);
  // The offset (10, -5) is added to each corner: (100, 100) becomes (110, 95).
  EXPECT_EQ(list[0].points, (std::vector<Vec2>{{110, 95}, {210, 95}, {210, 155}, {110, 155}}));
  app.gesture.pending_move_offset = {};
  list.clear();
  add_selection_box(app, frame_of(app), list);
  EXPECT_EQ(list.size(), 9u);
}

// During a handle drag only the grabbed box, transformed, as an open
// five-point outline.
TEST(CanvasOverlays, TransformPreviewStartsFromTheGrabbedBox) {
  using K = TransformHandle::Kind;
  struct Case {
    const char* name;
    TransformHandle handle;
    Vec2 amount;
    float angle;
    std::vector<Vec2> expected;
  };
  // Scaling about (0, 0) by (2, 0.5) takes (100, 100) to (200, 50). A quarter turn about (50, 50)
  // takes (0, 0) to (100, 0). The shear shifts x by half the distance in y from the fixed point,
  // so (0, 0) moves by 0.5 × -50 to (-25, 0).
  const Case cases[] = {
      {"scale", {K::Scale, {0, 0}}, {2.0f, 0.5f}, 0.0f,
       {{0, 0}, {200, 0}, {200, 50}, {0, 50}, {0, 0}}},
      {"rotate", {K::Rotate, {50, 50}}, {1, 1}, 1.5707964f,
       {{100, 0}, {100, 100}, {0, 100}, {0, 0}, {100, 0}}},
      {"shear", {K::Shear, {50, 50}}, {0.5f, 0.0f}, 0.0f,
       {{-25, 0}, {75, 0}, {125, 100}, {25, 100}, {-25, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    select_box(app);
    // The grabbed box differs on purpose from the selected stroke's own box at (100, 100), so the
    // expected points can only come from the drag.
    app.gesture.transform_drag = TransformDrag{c.handle, {0, 0}, {100, 100}, c.amount, c.angle};
    OverlayList list;
    add_selection_box(app, frame_of(app), list);
    ASSERT_EQ(list.size(), 1u);
    // The fifth point repeats the first, which shuts the outline without the closed flag.
    EXPECT_FALSE(list[0].closed);
    ASSERT_EQ(list[0].points.size(), 5u);
    for (size_t i = 0; i < 5; ++i) expect_near(list[0].points[i], c.expected[i]);
  }
}

TEST(CanvasOverlays, PenPathAndItsPreviewSegment) {
  App app;
  app.tool = Tool::Pen;
  app.gesture.pen_anchors = {Anchor{{10, 10}, {10, 10}, {10, 10}}};
  OverlayFrame f = frame_of(app);
  OverlayList off;
  f.pointer_pos = Vec2{2000, 10};  // over another panel: not hovering the canvas
  add_pen_path(app, f, off);
  // Just the anchor's square: without a hover position there is no preview segment, and both
  // handles coincide with the anchor, so they add nothing.
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].kind, Kind::Rect);
  EXPECT_EQ(off[0].a, (Vec2{7, 7}));
  EXPECT_EQ(off[0].b, (Vec2{13, 13}));
  EXPECT_EQ(off[0].fill, kSelectionBlue);

  // Over the canvas: the segment to the pointer, snapped to the grid.
  app.snap_to_grid = true;
  app.grid_step = 25;
  // In steps of 25, x = 112.5 is 4.5 steps and goes up to 125, while y = 62 is 2.48 steps and goes
  // down to 50.
  f.hover_pos = Vec2{112.5f, 62};
  OverlayList on;
  add_pen_path(app, f, on);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0].kind, Kind::Polyline);
  // Only the ends are compared, so the number of points in between stays free.
  EXPECT_EQ(on[0].points.front(), (Vec2{10, 10}));
  EXPECT_EQ(on[0].points.back(), (Vec2{125, 50}));

  // Handles away from the anchor: a grey line and a circle each.
  app.gesture.pen_anchors[0].h_out = {40, 10};
  OverlayList handles;
  add_pen_path(app, f, handles);
  // The two shapes from before plus a line and a circle for the out-handle. The in-handle still
  // lies on the anchor and is skipped.
  ASSERT_EQ(handles.size(), 4u);
  EXPECT_EQ(handles[2].kind, Kind::Segment);
  EXPECT_EQ(handles[2].stroke, kHandleGrey);
  EXPECT_EQ(handles[3].kind, Kind::Circle);
  EXPECT_EQ(handles[3].radius, 3.0f);
}

TEST(CanvasOverlays, EditedPathInOrangeWithOutlinedSquares) {
  App app;
  app.gesture.path_edit =
      PathEdit{1, {Anchor{{0, 0}, {0, 0}, {0, 0}}, Anchor{{90, 0}, {80, 0}, {90, 0}}}};
  OverlayList list;
  add_path_edit(app, frame_of(app), list);
  // The path, two anchor squares, then a line and a circle for the one handle that is away from
  // its anchor.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].stroke, kPathOrange);
  EXPECT_EQ(list[1].fill, kPathOrange);
  EXPECT_EQ(list[1].stroke, kOverlayWhite);
  EXPECT_EQ(list[1].width, 1.0f);
  // One pixel larger than the 6-pixel squares of a path being drawn with the pen.
  EXPECT_EQ(list[1].b - list[1].a, (Vec2{7, 7}));
  EXPECT_EQ(list[3].kind, Kind::Segment);  // the second anchor's in-handle
  EXPECT_EQ(list[4].radius, 3.5f);
  EXPECT_EQ(list[4].stroke, kPathOrange);
}

TEST(CanvasOverlays, CropAndRetouchOutlines) {
  App app;
  app.tool = Tool::Select;
  app.document.layers[0].images = {image_at(5, {10, 20}, {100, 50}),
                                   image_at(6, {0, 0}, {10, 10})};
  app.selection.insert(5);
  app.selection.insert(6);
  app.crop_mode = true;
  OverlayList two;
  add_crop_outline(app, frame_of(app), two);
  // Two selected images give no outline, even in crop mode.
  EXPECT_TRUE(two.empty());

  app.selection.remove(6);
  OverlayList one;
  add_crop_outline(app, frame_of(app), one);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].kind, Kind::Rect);
  // Without a crop rectangle the outline is the image's own box, (10, 20) to (10 + 100, 20 + 50).
  EXPECT_EQ(one[0].a, (Vec2{10, 20}));
  EXPECT_EQ(one[0].b, (Vec2{110, 70}));
  EXPECT_EQ(one[0].stroke, kCropOrange);

  // Given from bottom right to top left, so the corners have to be sorted before use.
  app.gesture.crop_rect = PointSpan{{100, 100}, {0, 0}};
  // Any tilt this small must still switch from a Rect to a Polyline. Turning (0, 0) about the
  // centre (50, 50) moves it by 50 × 0.0001 = 0.005, five times the tolerance of expect_near, so
  // an unturned corner would fail.
  app.crop_straighten = 0.0001f;
  OverlayList turned;
  add_crop_outline(app, frame_of(app), turned);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0].kind, Kind::Polyline);
  EXPECT_TRUE(turned[0].closed);
  expect_near(turned[0].points[0], {0.005f, -0.005f});

  const std::pair<RetouchMode, Rgba> modes[] = {{RetouchMode::ObjectRemoval, kRetouchRed},
                                                {RetouchMode::RedEye, kRetouchMagenta},
                                                {RetouchMode::SkinSmoothing, kRetouchTeal}};
  for (const auto& [mode, color] : modes) {
    app.retouch_mode = mode;
    // Again a reversed span: the shape's first corner must be the smaller one, (5, 6).
    app.gesture.retouch_rect = PointSpan{{30, 40}, {5, 6}};
    OverlayList list;
    add_retouch_rect(app, frame_of(app), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].stroke, color);
    EXPECT_EQ(list[0].a, (Vec2{5, 6}));
  }
}

TEST(CanvasOverlays, PolygonLassoFollowsThePointerAndEllipseHas48Points) {
  App app;
  app.selection_shape = SelectionShape::PolygonLasso;
  app.gesture.lasso_points = {{10, 10}};
  OverlayFrame f = frame_of(app);
  // Unlike the pen preview, the polygon lasso uses the pointer position even outside the canvas,
  // so the hover position stays unset.
  f.pointer_pos = Vec2{1100, 50};  // over the layers panel
  OverlayList list;
  add_lasso_or_marquee(app, f, list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].kind, Kind::Rect);
  EXPECT_EQ(list[1].kind, Kind::Rect);
  EXPECT_EQ(list[1].fill, kAreaBlue);
  EXPECT_EQ(list[2].points, (std::vector<Vec2>{{10, 10}, {1100, 50}}));
  EXPECT_FALSE(list[2].closed);
  EXPECT_EQ(list[3].kind, Kind::Segment);
  EXPECT_EQ(list[3].a, (Vec2{1100, 50}));
  EXPECT_EQ(list[3].stroke, selection_tint());

  app.selection_shape = SelectionShape::Ellipse;
  // Less than a pixel wide, yet the ellipse keeps its fixed number of points. The lasso point set
  // above is still there and adds nothing once the shape is Ellipse.
  app.gesture.marquee = PointSpan{{10, 10}, {10.5f, 11}};
  OverlayList ellipse;
  add_lasso_or_marquee(app, f, ellipse);
  ASSERT_EQ(ellipse.size(), 1u);
  EXPECT_EQ(ellipse[0].points.size(), 48u);
  EXPECT_TRUE(ellipse[0].closed);
  EXPECT_EQ(ellipse[0].fill, selection_tint());
}

TEST(CanvasOverlays, MeasurementLineDotsAndLabel) {
  struct Case {
    Vec2 end;
    const char* label;
  };
  // Screen y grows downwards, so a line going up has a negative angle. A length of 2.5 must read
  // 2, not 3.
  const Case cases[] = {{{120, 0}, "120 px · 0.0°"},
                        {{30, 40}, "50 px · 53.1°"},
                        {{0, -5}, "5 px · -90.0°"},
                        {{2.5f, 0}, "2 px · 0.0°"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    App app;
    // Starting away from the origin shows that the label depends on the difference between the
    // ends, not on where they are.
    app.gesture.measurement = PointSpan{{100, 100}, Vec2{100, 100} + c.end};
    OverlayList list;
    add_measurement(app, frame_of(app), list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].width, 1.5f);
    EXPECT_EQ(list[1].fill, kMeasureGreen);
    EXPECT_EQ(list[2].a, (Vec2{100, 100} + c.end));
    EXPECT_EQ(list[3].kind, Kind::Text);
    EXPECT_EQ(list[3].text, c.label);
    EXPECT_EQ(list[3].corner, TextCorner::BottomLeft);
    EXPECT_EQ(list[3].font_size, 13.0f);
    // The label's bottom left corner sits 8 pixels right of and above the line's middle: for the
    // first case (160, 100) becomes (168, 92).
    expect_near(list[3].a, Vec2{100, 100} + c.end * 0.5f + Vec2{8, -8});
  }
}

TEST(CanvasOverlays, BrushRingByTool) {
  struct Case {
    Tool tool;
    float zoom;
    float radius;  // 0: no ring
  };
  // The radius scales with zoom: 3 at zoom 1 becomes 6 at zoom 2, and the pixel eraser's 6 at zoom
  // 0.5 matches the eraser's 12 at zoom 1. The brush at zoom 0.1 would get 0.3, which is too small
  // for a ring.
  const Case cases[] = {
      {Tool::Brush, 1.0f, 3.0f},       {Tool::Smudge, 2.0f, 6.0f},
      {Tool::Rectangle, 1.0f, 3.0f},   {Tool::Eraser, 1.0f, 12.0f},
      {Tool::PixelEraser, 0.5f, 6.0f}, {Tool::Brush, 0.1f, 0.0f},
      {Tool::Select, 1.0f, 0.0f},      {Tool::Arrow, 1.0f, 0.0f},
      {Tool::Polygon, 1.0f, 0.0f},     {Tool::Star, 1.0f, 0.0f},
      {Tool::CloneStamp, 1.0f, 0.0f},  {Tool::HealingBrush, 1.0f, 0.0f},
      {Tool::Text, 1.0f, 0.0f},        {Tool::Pen, 1.0f, 0.0f},
      {Tool::Measure, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    App app;
    app.tool = c.tool;
    OverlayFrame f = frame_of(app, {{0, 0}, c.zoom, 0.0f});
    f.hover_pos = Vec2{50, 60};
    OverlayList list;
    add_brush_ring(app, f, list);
    if (c.radius == 0.0f) {
      EXPECT_TRUE(list.empty());
      // The list is empty here, so the index checks below must not run.
      continue;
    }
    ASSERT_EQ(list.size(), 2u);
    // The wider light ring comes first and the thinner dark one follows on the same centre, so
    // light shows on both sides of the dark line.
    EXPECT_EQ(list[0].radius, c.radius);
    EXPECT_EQ(list[0].width, 2.0f);
    EXPECT_EQ(list[0].stroke, kRingLight);
    EXPECT_EQ(list[1].width, 1.0f);
    EXPECT_EQ(list[1].stroke, kRingDark);
    // The centre is the hover position in screen pixels, so zoom changes the radius but not the
    // place.
    EXPECT_EQ(list[1].a, (Vec2{50, 60}));
  }
  App app;
  OverlayList none;
  add_brush_ring(app, frame_of(app), none);  // not hovering
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace morv
