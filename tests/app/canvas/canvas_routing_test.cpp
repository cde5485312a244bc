/*
 * Feeds hand-made pointer frames to route_canvas_pointer and checks what they leave in the App:
 * the document, the selection, the gesture in progress, the pan, the status message and the undo
 * history. A scenario is a run of calls on one App, typically press, drag and release, because the
 * gesture state left by one call is what the next one continues from. Frames carry screen
 * positions and the ViewTransform passed with them gives the document positions, so a zoom of 2
 * halves the expected coordinates. The message language lives outside the App, so tests that
 * switch it hold a LanguageReset.
 */
#include "app/canvas/canvas_routing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/canvas_frames.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

using test::click_frame;
using test::drag_frame;
using test::hover_frame;
using test::input_at;
using test::press_frame;
using test::release_frame;

// Puts French back when the test's scope ends, even if an ASSERT returns early. It does not
// remember the previous language: French is the state the other tests start from.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

// Shift and Alt are held states, while Escape is an entry in the frame's list of key presses, so
// it counts for the one frame that carries it.
FrameInput with_keys(bool shift, bool alt = false, bool escape = false) {
  FrameInput input;
  input.keys.shift = shift;
  input.keys.alt = alt;
  if (escape) input.keys.presses.push_back(KeyPress{.key = Key::Escape});
  return input;
}

FrameInput escape_input() { return with_keys(false, false, true); }

Stroke dot_stroke(uint64_t id, Vec2 at, Rgba color = {10, 20, 30, 255}) {
  return Stroke{.id = id, .points = {{at, 20}}, .color = color};
}

// The Select tool over strokes 1 at (100, 100) and 2 at (300, 100) on the
// active layer.
void add_two_dots(App& app) {
  app.tool = Tool::Select;
  // The assignment replaces the layer's strokes, and the line before changes the tool, so a test
  // that wants another tool must set it after calling this helper.
  app.document.layers[0].strokes = {dot_stroke(1, {100, 100}), dot_stroke(2, {300, 100})};
}

// Sorted so that the comparison with an expected list does not depend on the order in which the
// selection is iterated.
std::vector<uint64_t> selected(const App& app) {
  std::vector<uint64_t> ids(app.selection.begin(), app.selection.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The English wording, so a comparison with it means something only after the language has been
// set to English.
constexpr const char* kLockedEn = "Layer locked: unlock it to edit.";

TEST(CanvasLock, EditingToolsAreRefusedButNotPickingPanningOrEndingFrames) {
  LanguageReset reset;
  set_current_language(Language::En);
  const ViewTransform view;
  struct Case {
    const char* name;
    Tool tool;
    CanvasResponse response;
    bool refused;
  };
  // The pointer is down on the canvas but no drag has been recognised. The Airbrush already acts
  // in this state and is refused; the Brush waits for a drag, so the same frame must bring no
  // message.
  CanvasResponse held = hover_frame({50, 50});
  held.pointer_down = true;
  held.interact_pos = Vec2{50, 50};
  const Case cases[] = {
      {"brush press", Tool::Brush, press_frame({50, 50}), true},
      {"brush drag", Tool::Brush, drag_frame({60, 50}), true},
      {"select click", Tool::Select, click_frame({100, 100}), true},
      {"select press", Tool::Select, press_frame({100, 100}), true},
      {"bucket click", Tool::PaintBucket, click_frame({50, 50}), true},
      {"airbrush held down", Tool::Airbrush, held, true},
      {"brush held down without a drag", Tool::Brush, held, false},
      {"brush hover", Tool::Brush, hover_frame({50, 50}), false},
      {"eyedropper click", Tool::Eyedropper, click_frame({100, 100}), false},
      {"hand drag", Tool::Hand, drag_frame({50, 50}, {7, -3}), false},
      {"measure drag", Tool::Measure, drag_frame({50, 50}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    add_two_dots(app);
    // Locked once the strokes are in place, so that the select and eyedropper cases have an
    // element under the pointer at (100, 100).
    app.document.layers[0].locked = true;
    app.tool = c.tool;
    // The alpha of 128 differs from the strokes' 255, which lets the eyedropper case tell a kept
    // alpha from a copied one.
    app.current_color = {200, 200, 200, 128};
    // Taken after the set-up, lock included, so the later equality covers the whole document and
    // not just its strokes.
    const Document before = app.document;
    route_canvas_pointer(app, c.response, FrameInput{}, view);
    // One comparison checks both directions: a refused case must show the message and an accepted
    // one must not. The refusal is a notice, hence the error flag staying false.
    EXPECT_EQ(app.status.message == kLockedEn, c.refused);
    EXPECT_FALSE(app.status.error);
    EXPECT_EQ(app.document, before);
    // A refusal has to come before the tool starts anything: a capture, a selection or a queued
    // fill left behind would be carried on by later frames.
    if (c.refused) {
      EXPECT_FALSE(app.gesture.stroke_capture.stroke);
      EXPECT_TRUE(app.selection.empty());
      EXPECT_FALSE(app.gesture.pending_bucket_fill);
      EXPECT_FALSE(app.frame_output.screenshot_wanted);
    }
    if (c.tool == Tool::Eyedropper) {
      EXPECT_EQ(app.current_color, (Rgba{10, 20, 30, 128}));
    }
    if (c.tool == Tool::Hand) {
      EXPECT_EQ(app.view.pan, (Vec2{7, -3}));
    }
  }
  // The same refusal on a new App, with the language switched before the call that produces the
  // message.
  set_current_language(Language::Fr);
  App app;
  app.document.layers[0].locked = true;
  route_canvas_pointer(app, press_frame({0, 0}), FrameInput{}, view);
  EXPECT_EQ(app.status.message, "Calque verrouillé : déverrouille-le pour le modifier.");
}

// The lock falls between two drag frames of one stroke. It bars new work but not the frames that
// continue or end a capture, otherwise the stroke would stay open with no release to finish it.
TEST(CanvasLock, WorkBegunBeforeTheLockStillEnds) {
  const ViewTransform view;
  App app;
  route_canvas_pointer(app, press_frame({10, 10}), input_at(0.0), view);
  route_canvas_pointer(app, drag_frame({40, 10}), input_at(0.1), view);
  app.document.layers[0].locked = true;
  route_canvas_pointer(app, drag_frame({80, 10}), input_at(0.2), view);
  route_canvas_pointer(app, release_frame({80, 10}), input_at(0.3), view);
  EXPECT_EQ(app.document.layers[0].strokes.size(), 1u) << "the release commits the stroke";
  EXPECT_EQ(app.history.revision, 1u);

  // The layer is still locked here. The lasso points are set directly, as if clicked before the
  // lock, and Escape must still be able to drop them.
  app.tool = Tool::Select;
  app.selection_shape = SelectionShape::PolygonLasso;
  app.gesture.lasso_points = {{0, 0}, {50, 0}};
  route_canvas_pointer(app, hover_frame({5, 5}), escape_input(), view);
  EXPECT_TRUE(app.gesture.lasso_points.empty());
}

TEST(CanvasDispatch, OnlyDragsDrawAndAnyButtonDrags) {
  const ViewTransform view;
  App app;
  // A plain click and a double click, both with the default tool, which is the one that draws in
  // the drag below.
  route_canvas_pointer(app, click_frame({10, 10}), input_at(0.0), view);
  route_canvas_pointer(app, click_frame({10, 10}, true), input_at(0.1), view);
  EXPECT_FALSE(app.gesture.stroke_capture.stroke);
  EXPECT_TRUE(app.history.undo_list.empty()) << "a click adds no stroke";

  FrameInput right_button = input_at(1.0);
  // Index 1 marks the second button as down. The stroke must be captured just as with the first
  // button; the release frame then carries an input with no button down.
  right_button.pointer_down[1] = true;
  route_canvas_pointer(app, press_frame({10, 10}), right_button, view);
  right_button.time = 1.1;
  route_canvas_pointer(app, drag_frame({60, 10}), right_button, view);
  route_canvas_pointer(app, release_frame({60, 10}), input_at(1.2), view);
  ASSERT_EQ(app.document.layers[0].strokes.size(), 1u);
  // The press at x 10 and the drag to x 60 give the two points; the release, also at 60, leaves
  // the count as it is.
  EXPECT_EQ(app.document.layers[0].strokes[0].points.size(), 2u);

  // A drag records nothing with Text (it acts on clicks) nor with the Pen
  // (the drag shapes an anchor of the path in progress).
  for (Tool tool : {Tool::Text, Tool::Pen}) {
    app.tool = tool;
    route_canvas_pointer(app, press_frame({10, 10}), input_at(2.0), view);
    route_canvas_pointer(app, release_frame({50, 10}), input_at(2.1), view);
  }
  // The revision is still the 1 left by the stroke above, so neither tool committed anything. The
  // Pen's press placed the single anchor, and its release did not add another.
  EXPECT_EQ(app.history.revision, 1u);
  EXPECT_EQ(app.gesture.pen_anchors.size(), 1u);
}

// A drag is recognised only once the pointer has left the press point by the
// threshold: what a press starts begins at the press point all the same.
TEST(CanvasDispatch, TheFirstDragFrameActsAtThePressPoint) {
  // With a zoom of 2, the press origin (20, 20) is document point (10, 10), whereas the pointer at
  // (27, 20) is already at (13.5, 10). The two differ, so the checks below show which one was
  // used.
  const ViewTransform view{{0, 0}, 2.0f, 0.0f};
  CanvasResponse started = press_frame({27, 20});
  started.press_origin = Vec2{20, 20};

  App brush;
  route_canvas_pointer(brush, started, input_at(0.0), view);
  route_canvas_pointer(brush, drag_frame({60, 20}), input_at(0.1), view);
  route_canvas_pointer(brush, release_frame({60, 20}), input_at(0.2), view);
  ASSERT_EQ(brush.document.layers[0].strokes.size(), 1u);
  EXPECT_EQ(brush.document.layers[0].strokes[0].points.front().pos, (Vec2{10, 10}));

  App select;
  select.tool = Tool::Select;
  // The dot is centred exactly under the press origin, not under the pointer of the first drag
  // frame.
  select.document.layers[0].strokes.push_back(dot_stroke(1, {10, 10}));
  route_canvas_pointer(select, started, input_at(0.0), view);
  EXPECT_TRUE(select.selection.contains(1)) << "the element under the press is picked";
  // The move is measured from the press point in document coordinates; starting at 13.5 instead
  // would lose the distance covered before the drag was recognised.
  EXPECT_EQ(select.gesture.selection_drag, (Vec2{10, 10}));
}

// A slow frame can take in a whole drag, its release following in the next:
// the first drag frame also reaches where the pointer is.
TEST(CanvasDispatch, ADragTakenInByOneFrameKeepsItsPath) {
  // In document units the press is at x 10 and the pointer at x 40 by the time the first drag
  // frame arrives.
  const ViewTransform view{{0, 0}, 2.0f, 0.0f};
  CanvasResponse started = press_frame({80, 20});
  started.press_origin = Vec2{20, 20};

  App brush;
  route_canvas_pointer(brush, started, input_at(0.0), view);
  // The release follows directly, with no drag frame between, so the far end of the path has to
  // come from the first frame or from the release.
  route_canvas_pointer(brush, release_frame({80, 20}), input_at(0.1), view);
  ASSERT_EQ(brush.document.layers[0].strokes.size(), 1u);
  const std::vector<StrokePoint>& points = brush.document.layers[0].strokes[0].points;
  EXPECT_EQ(points.front().pos, (Vec2{10, 10}));
  EXPECT_GT(points.back().pos.x, 20.0f) << "the stroke ends at the press point";

  App pixels;
  pixels.tool = Tool::PixelBrush;
  route_canvas_pointer(pixels, started, input_at(0.0), view);
  route_canvas_pointer(pixels, release_frame({80, 20}), input_at(0.1), view);
  // The samples lie at the start, in the middle and just short of the end at 40, so a brush that
  // stamped the two ends without joining them would fail at 25. The shift by 24 keeps the top byte
  // of the packed pixel, its alpha.
  for (const int32_t x : {10, 25, 39}) {
    EXPECT_GT(pixels.document.layers[0].raster.get_pixel(x, 10) >> 24, 0u) << x;
  }
}

TEST(SelectRouting, PressOnElementsAndOnEmptyCanvas) {
  const ViewTransform view;
  struct Case {
    const char* name;
    std::vector<uint64_t> selected_before;
    Vec2 at;
    bool shift;
    std::vector<uint64_t> selected_after;
    bool moves;  // selection_drag set
  };
  // A press on an element that is already selected keeps the others selected, so a following drag
  // moves the whole group. A press on empty canvas changes nothing yet: clearing belongs to the
  // click, which ClicksSelectToggleAndClear covers.
  const Case cases[] = {
      {"unselected element replaces", {2}, {100, 100}, false, {1}, true},
      {"shift adds", {2}, {100, 100}, true, {1, 2}, true},
      {"selected element keeps the selection", {1, 2}, {100, 100}, false, {1, 2}, true},
      {"empty canvas leaves the selection", {2}, {500, 500}, false, {2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    add_two_dots(app);
    for (uint64_t id : c.selected_before) app.selection.insert(id);
    // A leftover offset, set to show that a press which begins a move resets it to zero; otherwise
    // the elements would jump by (3, 3) at the start.
    app.gesture.pending_move_offset = {3, 3};
    route_canvas_pointer(app, press_frame(c.at), with_keys(c.shift), view);
    EXPECT_EQ(selected(app), c.selected_after);
    EXPECT_EQ(app.gesture.selection_drag.has_value(), c.moves);
    if (c.moves) {
      EXPECT_EQ(*app.gesture.selection_drag, c.at);
      EXPECT_EQ(app.gesture.pending_move_offset, (Vec2{}));
    }
  }

  struct ShapeCase {
    SelectionShape shape;
    bool marquee;
    bool lasso;
  };
  // The press lands on empty canvas, so the shape decides which gesture begins. The Wand drags a
  // marquee like the rectangle, and the polygon lasso starts nothing because its points come from
  // clicks.
  for (const ShapeCase c :
       {ShapeCase{SelectionShape::Rectangle, true, false},
        ShapeCase{SelectionShape::Ellipse, true, false},
        ShapeCase{SelectionShape::Wand, true, false}, ShapeCase{SelectionShape::Lasso, false, true},
        ShapeCase{SelectionShape::PolygonLasso, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    App app;
    add_two_dots(app);
    app.selection_shape = c.shape;
    // Halves the screen positions: the press at (1000, 1000) is document (500, 500), far from both
    // dots, and the last drag at (1120, 1060) is (560, 530).
    const ViewTransform zoomed{{0, 0}, 2.0f, 0.0f};
    route_canvas_pointer(app, press_frame({1000, 1000}), FrameInput{}, zoomed);
    EXPECT_EQ(app.gesture.marquee.has_value(), c.marquee);
    EXPECT_EQ(app.gesture.lasso_points.size(), c.lasso ? 1u : 0u);
    route_canvas_pointer(app, drag_frame({1100, 1040}), FrameInput{}, zoomed);
    // The second drag tells the two gestures apart: the marquee keeps its start and replaces its
    // end, while the lasso appends a point and so still holds (550, 520).
    route_canvas_pointer(app, drag_frame({1120, 1060}), FrameInput{}, zoomed);
    if (c.marquee) {
      EXPECT_EQ(*app.gesture.marquee, (PointSpan{{500, 500}, {560, 530}}));
    }
    if (c.lasso) {
      EXPECT_EQ(app.gesture.lasso_points, (std::vector<Vec2>{{500, 500}, {550, 520}, {560, 530}}));
    }
    route_canvas_pointer(app, hover_frame({0, 0}), escape_input(), zoomed);
    EXPECT_FALSE(app.gesture.marquee);
    EXPECT_TRUE(app.gesture.lasso_points.empty());
  }
}

TEST(SelectRouting, ClicksSelectToggleAndClear) {
  const ViewTransform view;
  struct Case {
    const char* name;
    std::vector<uint64_t> selected_before;
    Vec2 at;
    bool shift;
    bool double_click;
    std::vector<uint64_t> selected_after;
  };
  // Unlike a press, a click on empty canvas clears the selection, except with Shift, where a
  // missed click must not lose a selection being built up.
  const Case cases[] = {
      {"element alone", {2}, {100, 100}, false, false, {1}},
      {"shift adds", {2}, {100, 100}, true, false, {1, 2}},
      {"shift removes", {1, 2}, {100, 100}, true, false, {2}},
      {"empty canvas clears", {1, 2}, {500, 500}, false, false, {}},
      {"shift on empty canvas keeps", {1, 2}, {500, 500}, true, false, {1, 2}},
      {"a double click is also a click", {2}, {100, 100}, false, true, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    add_two_dots(app);
    for (uint64_t id : c.selected_before) app.selection.insert(id);
    route_canvas_pointer(app, click_frame(c.at, c.double_click), with_keys(c.shift), view);
    EXPECT_EQ(selected(app), c.selected_after);
  }
}

TEST(SelectRouting, PolygonLassoClosesNearItsFirstPoint) {
  const ViewTransform view;     // zoom 1: the closing distance is below 8 document px
  const Vec2 near_start{3, 4};  // 5 px from (0, 0)
  // The same closing click follows three corners, then two. Three make a polygon, so the lasso
  // closes and its points are taken out; two do not, so the click is added as an ordinary third
  // corner.
  for (size_t before : {3u, 2u}) {
    SCOPED_TRACE(before);
    App app;
    add_two_dots(app);
    app.selection_shape = SelectionShape::PolygonLasso;
    const Vec2 corners[] = {{0, 0}, {100, 0}, {100, 100}};
    for (size_t i = 0; i < before; ++i) {
      route_canvas_pointer(app, click_frame(corners[i]), FrameInput{}, view);
    }
    ASSERT_EQ(app.gesture.lasso_points.size(), before);
    route_canvas_pointer(app, click_frame(near_start), FrameInput{}, view);
    EXPECT_EQ(app.gesture.lasso_points.size(), before == 3 ? 0u : 3u);
    EXPECT_TRUE(app.selection.empty()) << "lasso clicks pick no element";
  }

  App app;
  add_two_dots(app);
  app.selection_shape = SelectionShape::PolygonLasso;
  app.gesture.lasso_points = {{0, 0}, {100, 0}, {100, 100}};
  // The tolerance is constant on screen: 8 px at zoom 4 is 2 document px. The click at screen (8,
  // 0) is document (2, 0), exactly 2 from the first point, so it becomes a fourth point instead of
  // closing.
  const ViewTransform zoomed{{0, 0}, 4.0f, 0.0f};
  route_canvas_pointer(app, click_frame({8, 0}), FrameInput{}, zoomed);  // exactly 2 px at zoom 4
  EXPECT_EQ(app.gesture.lasso_points.size(), 4u) << "the test is strictly below the tolerance";

  // Two points, and a double click far from the first one: ending this way needs neither closeness
  // to the start nor a third corner.
  app.gesture.lasso_points = {{0, 0}, {100, 0}};
  route_canvas_pointer(app, click_frame({400, 400}, true), FrameInput{}, view);
  EXPECT_TRUE(app.gesture.lasso_points.empty()) << "a double click takes the points out";
}

TEST(SelectRouting, CropRectangleKeepsItsRatio) {
  struct Case {
    std::optional<float> ratio;
    Vec2 to;
    Vec2 end;
  };
  // The side that is larger for the ratio is kept and the other grows to match, with the signs of
  // the drag. At 16:9, (100, 10) keeps its width and gets a height of 100 × 9 / 16 = 56.25; (-10,
  // 100) keeps its height and gets a width of 177.78 to the left. A drag of zero length stays
  // empty, and without a ratio the pointer is followed as it is.
  const Case cases[] = {
      {16.0f / 9.0f, {100, 10}, {100, 56.25f}},     {16.0f / 9.0f, {-10, 100}, {-177.78f, 100}},
      {16.0f / 9.0f, {-100, -10}, {-100, -56.25f}}, {1.0f, {0, 0}, {0, 0}},
      {std::nullopt, {30, -40}, {30, -40}},
  };
  const ViewTransform view;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.x << ", " << c.to.y);
    App app;
    add_two_dots(app);
    // Crop mode takes precedence over the Select tool set by add_two_dots, so the drag makes a
    // crop rectangle.
    app.crop_mode = true;
    app.crop_ratio = c.ratio;
    route_canvas_pointer(app, press_frame({0, 0}), FrameInput{}, view);
    route_canvas_pointer(app, drag_frame(c.to), FrameInput{}, view);
    ASSERT_TRUE(app.gesture.crop_rect);
    EXPECT_EQ(app.gesture.crop_rect->start, (Vec2{0, 0}));
    EXPECT_NEAR(app.gesture.crop_rect->end.x, c.end.x, 0.01f);
    EXPECT_NEAR(app.gesture.crop_rect->end.y, c.end.y, 0.01f);
    // This click is right on stroke 1, which the Select tool would pick outside crop mode.
    route_canvas_pointer(app, click_frame({100, 100}), FrameInput{}, view);
    EXPECT_TRUE(app.selection.empty()) << "clicks do nothing in crop mode";
    route_canvas_pointer(app, hover_frame({0, 0}), escape_input(), view);
    EXPECT_FALSE(app.crop_mode);
    EXPECT_FALSE(app.gesture.crop_rect);
  }
}

TEST(SelectRouting, RetouchRectangleUntilEscape) {
  // The origin is subtracted before dividing by the zoom: (30, 50) becomes (20, 40) / 2 = (10,
  // 20), and (110, 90) becomes (100, 80) / 2 = (50, 40).
  const ViewTransform view{{10, 10}, 2.0f, 0.0f};
  App app;
  add_two_dots(app);
  app.retouch_mode = RetouchMode::RedEye;
  route_canvas_pointer(app, press_frame({30, 50}), FrameInput{}, view);
  route_canvas_pointer(app, drag_frame({110, 90}), FrameInput{}, view);
  EXPECT_EQ(app.gesture.retouch_rect, (PointSpan{{10, 20}, {50, 40}}));
  EXPECT_FALSE(app.gesture.marquee);
  route_canvas_pointer(app, hover_frame({0, 0}), escape_input(), view);
  // Escape leaves the mode as well as dropping the rectangle, so a following drag is not a
  // retouch.
  EXPECT_FALSE(app.retouch_mode);
  EXPECT_FALSE(app.gesture.retouch_rect);
}

TEST(BucketAndCutout, QueueTheScreenPointUnlessTheViewIsTurned) {
  LanguageReset reset;
  struct Case {
    Tool tool;
    Language language;
    const char* refusal;
  };
  const Case cases[] = {
      {Tool::PaintBucket, Language::En,
       "Reset the view rotation to 0° to use the paint bucket (View menu)."},
      {Tool::PaintBucket, Language::Fr,
       "Remets la rotation de la vue à 0° pour le pot de peinture (menu Vue)."},
      {Tool::Cutout, Language::En, "Reset the view rotation to 0° to use cutout (View menu)."},
      {Tool::Cutout, Language::Fr,
       "Remets la rotation de la vue à 0° pour le détourage (menu Vue)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    set_current_language(c.language);
    App app;
    app.tool = c.tool;
    // 15 degrees in radians. The click must leave a message and queue nothing, not even the
    // screenshot request.
    const ViewTransform turned{{0, 0}, 2.0f, 15.0f * 3.1415927f / 180.0f};
    route_canvas_pointer(app, click_frame({40, 50}), FrameInput{}, turned);
    EXPECT_EQ(app.status.message, c.refusal);
    EXPECT_FALSE(app.gesture.pending_bucket_fill);
    EXPECT_FALSE(app.gesture.pending_cutout);
    EXPECT_FALSE(app.frame_output.screenshot_wanted);

    // The offset and zoom make the two coordinate systems differ: screen (70, 80) is document
    // (32.5, 37.5), so the equality below can hold only if the screen point was stored.
    const ViewTransform view{{5, 5}, 2.0f, 0.0f};
    // Two clicks before the request is served, the first with Alt and the second without and
    // elsewhere. The second replaces the whole request, its Alt state included, and being a double
    // click does not stop it.
    route_canvas_pointer(app, click_frame({40, 50}), with_keys(false, true), view);
    route_canvas_pointer(app, click_frame({70, 80}, true), FrameInput{}, view);
    EXPECT_TRUE(app.frame_output.screenshot_wanted);
    if (c.tool == Tool::PaintBucket) {
      EXPECT_EQ(app.gesture.pending_bucket_fill, (Vec2{70, 80})) << "screen point, latest click";
    } else {
      ASSERT_TRUE(app.gesture.pending_cutout);
      EXPECT_EQ(app.gesture.pending_cutout->screen_pos, (Vec2{70, 80}));
      EXPECT_FALSE(app.gesture.pending_cutout->alt) << "the Alt state of the latest click";
    }
  }
  App app;
  app.tool = Tool::Cutout;
  route_canvas_pointer(app, click_frame({1, 2}), with_keys(false, true), ViewTransform{});
  EXPECT_TRUE(app.gesture.pending_cutout->alt);
}

TEST(Eyedropper, PicksTheStrokeColourAndKeepsTheAlpha) {
  LanguageReset reset;
  set_current_language(Language::En);
  const ViewTransform view{{0, 0}, 2.0f, 0.0f};
  App app;
  add_two_dots(app);
  app.tool = Tool::Eyedropper;
  app.document.layers[0].texts.push_back(
      TextItem{.id = 5, .pos = {400, 400}, .text = "A", .size = 40});
  app.document.layers[0].images.push_back(ImageItem{.id = 6, .pos = {600, 0}, .size = {50, 50}});
  app.current_color = {200, 200, 200, 128};
  // Off the strokes inside the page the composite is picked (its own test);
  // beyond the page there is nothing to pick.
  const float w = 2.0f * static_cast<float>(app.document.size.width);
  // Twice the document size, because the page is drawn at zoom 2. The misses go past the right
  // edge, past the bottom edge and past both.
  const float h = 2.0f * static_cast<float>(app.document.size.height);
  for (const Vec2 miss : {Vec2{w + 10, 10}, Vec2{10, h + 10}, Vec2{w + 50, h + 50}}) {
    route_canvas_pointer(app, click_frame(miss), FrameInput{}, view);
    EXPECT_EQ(app.status.message, "No stroke here (background).");
    EXPECT_EQ(app.current_color, (Rgba{200, 200, 200, 128}));
  }
  // Screen (200, 200) is document (100, 100), the centre of stroke 1. The colour comes from the
  // stroke and the 128 from the current colour.
  route_canvas_pointer(app, click_frame({200, 200}), FrameInput{}, view);
  EXPECT_EQ(app.current_color, (Rgba{10, 20, 30, 128}));
  EXPECT_EQ(app.status.message, "Color picked.");
  set_current_language(Language::Fr);
  route_canvas_pointer(app, click_frame({200, 200}), FrameInput{}, view);
  EXPECT_EQ(app.status.message, "Couleur prélevée.");
  route_canvas_pointer(app, click_frame({w + 10, 10}), FrameInput{}, view);
  EXPECT_EQ(app.status.message, "Pas de trait ici (fond).");
}

TEST(Hand, DragsAddTheirDeltaToThePan) {
  App app;
  app.tool = Tool::Hand;
  app.view.pan = {10, 20};
  const ViewTransform view{{10, 20}, 1.0f, 0.0f};
  route_canvas_pointer(app, press_frame({50, 50}), FrameInput{}, view);
  // Only this frame carries a delta: (10, 20) + (5, -2) = (15, 18). The press, the release and the
  // click must add nothing.
  route_canvas_pointer(app, drag_frame({55, 48}, {5, -2}), FrameInput{}, view);
  route_canvas_pointer(app, release_frame({55, 48}), FrameInput{}, view);
  route_canvas_pointer(app, click_frame({55, 48}), FrameInput{}, view);
  EXPECT_EQ(app.view.pan, (Vec2{15, 18}));
}

}  // namespace
}  // namespace morv

namespace morv {
namespace {

// Where no stroke is hit the Eyedropper takes what the canvas shows: layer
// pixels, a placed photo, half-transparent pixels over the page, the page.
TEST(Eyedropper, OffTheStrokesItPicksTheCompositeUnderThePointer) {
  App app;
  app.tool = Tool::Eyedropper;
  app.document_background = {250, 250, 252, 255};
  app.current_color = {1, 1, 1, 77};
  Layer& layer = app.document.layers[0];
  layer.strokes = {dot_stroke(1, {20, 20})};
  // An opaque run on row 10 from x 40 to 59, apart from the dot, so the click reaches the layer's
  // pixels without hitting a stroke.
  for (int32_t x = 40; x < 60; ++x) layer.raster.set_pixel(x, 10, pack_rgba(200, 100, 0, 255));
  // Black at alpha 128 lets 127/255 of the page through: 250 gives 124.5, rounded to 125, and 252
  // gives 125.5, rounded to 126.
  layer.raster.set_pixel(70, 10, pack_rgba(0, 0, 0, 128));
  ImageItem photo;
  photo.id = 5;
  photo.pos = {100, 100};
  photo.size = {50, 50};
  photo.z = 1;
  // A single pixel stretched over the 50 × 50 item, so a click anywhere inside the photo gives the
  // same colour.
  photo.pixels = make_pixels(1, 1, {40, 90, 220, 255});
  layer.images = {photo};
  struct Case {
    const char* name;
    Vec2 at;
    Rgba want;
  };
  const Case cases[] = {
      {"stroke", {20, 20}, {10, 20, 30, 77}},
      {"layer pixels", {45.5f, 10.5f}, {200, 100, 0, 77}},
      {"half-transparent pixel over the page", {70.5f, 10.5f}, {125, 125, 126, 77}},
      {"photo", {120, 120}, {40, 90, 220, 77}},
      {"page", {300, 300}, {250, 250, 252, 77}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The App is shared by the cases, so the colour is reset to keep one pick from passing for the
    // next. The alpha of 77 must survive in each result.
    app.current_color = {1, 1, 1, 77};
    route_canvas_pointer(app, click_frame(c.at), FrameInput{}, ViewTransform{});
    EXPECT_EQ(app.current_color, c.want);
  }
}

}  // namespace
}  // namespace morv
