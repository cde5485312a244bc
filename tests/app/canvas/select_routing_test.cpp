// The Select tool's routing into the area selections, the wand and the
// transform handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "app/frame_stages.hpp"
#include "app/gestures/area_selection.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

using test::click_frame;
using test::drag_frame;
using test::press_frame;
using test::release_frame;

FrameInput keys(bool shift = false, bool alt = false) {
  FrameInput input;
  input.keys.shift = shift;
  input.keys.alt = alt;
  return input;
}

// Dots 1 at (100, 100), 2 at (300, 100) (20 px wide) and 3 at (200, 300),
// with the Select tool.
void three_dots(App& app) {
  app.tool = Tool::Select;
  app.document.size = {1000, 800};
  app.document.layers[0].strokes = {
      Stroke{.id = 1, .points = {{{100, 100}, 20}}, .color = {200, 0, 0, 255}},
      Stroke{.id = 2, .points = {{{300, 100}, 20}}, .color = {200, 0, 0, 255}},
      Stroke{.id = 3, .points = {{{200, 300}, 20}}, .color = {0, 0, 255, 255}}};
}

std::vector<uint64_t> selected(const App& app) {
  std::vector<uint64_t> ids(app.selection.begin(), app.selection.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

void drag(App& app, Vec2 from, Vec2 to, const FrameInput& at_release = keys()) {
  const ViewTransform view;
  route_canvas_pointer(app, press_frame(from), keys(), view);
  route_canvas_pointer(app, drag_frame(to), keys(), view);
  route_canvas_pointer(app, release_frame(to), at_release, view);
}

TEST(SelectRoutingAreas, ReleaseSelectsByShapeWithTheModeOfTheReleaseFrame) {
  struct Case {
    const char* name;
    SelectionShape shape;
    Vec2 from, to;
    bool shift, alt;
    std::vector<uint64_t> before, after;
  };
  const Case cases[] = {
      {"rectangle", SelectionShape::Rectangle, {50, 50}, {350, 150}, false, false, {3}, {1, 2}},
      {"wand-shape drag is a rectangle", SelectionShape::Wand, {50, 50}, {350, 150}, false, false,
       {}, {1, 2}},
      // Centres (100, 100) and (300, 100) lie inside the ellipse.
      {"ellipse", SelectionShape::Ellipse, {0, 50}, {400, 150}, false, false, {}, {1, 2}},
      {"shift adds", SelectionShape::Rectangle, {50, 50}, {150, 150}, true, false, {3}, {1, 3}},
      {"alt subtracts", SelectionShape::Rectangle, {50, 50}, {150, 150}, false, true, {1, 3}, {3}},
      {"shift alt intersects", SelectionShape::Rectangle, {50, 50}, {150, 150}, true, true, {1, 3},
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
  three_dots(app);
    app.selection_shape = c.shape;
    for (uint64_t id : c.before) app.selection.insert(id);
    drag(app, c.from, c.to, keys(c.shift, c.alt));
    EXPECT_EQ(selected(app), c.after);
    EXPECT_FALSE(app.gesture.marquee);
    EXPECT_FALSE(app.gesture.selection_drag);
    EXPECT_TRUE(app.pixel_selection_mask);
  }
}

// The area selection is dropped, mask and elements, by a click beside every
// element (not with Shift), by Deselect and by Escape once nothing else
// takes the key.
TEST(SelectRoutingAreas, AreaSelectionIsDroppedByAClickBesideDeselectAndEscape) {
  const auto escape = [] {
    FrameInput input;
    input.keys.presses.push_back({Key::Escape, false, false});
    return input;
  };
  struct Case {
    const char* name;
    std::function<void(App&)> drop;
    bool dropped;
  };
  const ViewTransform view;
  const Case cases[] = {
      {"click beside", [&](App& app) { route_canvas_pointer(app, click_frame({600, 600}), keys(), view); },
       true},
      {"shift click beside keeps it",
       [&](App& app) { route_canvas_pointer(app, click_frame({600, 600}), keys(true), view); },
       false},
      {"deselect", [](App& app) { deselect(app); }, true},
      {"escape", [&](App& app) { handle_shortcuts(app, escape()); }, true},
      {"escape ends a marquee first",
       [&](App& app) {
         route_canvas_pointer(app, press_frame({500, 500}), keys(), view);
         handle_shortcuts(app, escape());
       },
       false},
      {"ctrl shift a",
       [](App& app) {
         FrameInput input;
         input.keys.presses.push_back({Key::A, false, true});
         input.keys.ctrl = input.keys.shift = true;
         handle_shortcuts(app, input);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    three_dots(app);
    drag(app, {50, 50}, {350, 150});
    ASSERT_TRUE(app.pixel_selection_mask);
    ASSERT_EQ(selected(app), (std::vector<uint64_t>{1, 2}));
    c.drop(app);
    EXPECT_EQ(!app.pixel_selection_mask, c.dropped);
    EXPECT_EQ(app.selection.empty(), c.dropped);
  }
}

TEST(SelectRoutingAreas, LassoAndPolygonLasso) {
  const ViewTransform view;
  App app;
  three_dots(app);
  app.selection_shape = SelectionShape::Lasso;
  route_canvas_pointer(app, press_frame({50, 50}), keys(), view);
  for (Vec2 p : {Vec2{350, 50}, Vec2{350, 150}, Vec2{50, 150}}) {
    route_canvas_pointer(app, drag_frame(p), keys(), view);
  }
  route_canvas_pointer(app, release_frame({50, 150}), keys(), view);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 2}));
  EXPECT_TRUE(app.gesture.lasso_points.empty());

  // A lasso released with its single point clears in Replace.
  route_canvas_pointer(app, press_frame({600, 600}), keys(), view);
  route_canvas_pointer(app, release_frame({600, 600}), keys(), view);
  EXPECT_TRUE(app.selection.empty());

  // Polygon: clicks, then a click near the first point closes and selects.
  app.selection_shape = SelectionShape::PolygonLasso;
  for (Vec2 p : {Vec2{150, 250}, Vec2{250, 250}, Vec2{250, 350}, Vec2{150, 350}, Vec2{152, 252}}) {
    route_canvas_pointer(app, click_frame(p), keys(), view);
  }
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{3}));
  EXPECT_TRUE(app.gesture.lasso_points.empty());

  // A double click with 3 points selects; with 2 it drops them.
  struct Case {
    size_t points;
    std::vector<uint64_t> after;
  };
  for (const Case& c : {Case{3, {1}}, Case{2, {}}}) {
    SCOPED_TRACE(c.points);
    app.selection.clear();
    app.gesture.lasso_points = {{50, 50}, {200, 80}, {100, 200}};
    app.gesture.lasso_points.resize(c.points);
    route_canvas_pointer(app, click_frame({800, 700}, true), keys(), view);
    EXPECT_EQ(selected(app), c.after);
    EXPECT_TRUE(app.gesture.lasso_points.empty());
  }
}

TEST(SelectRoutingAreas, WandClickAndMoveDragWithUndo) {
  set_current_language(Language::En);
  const ViewTransform view;
  App app;
  three_dots(app);
  app.selection_shape = SelectionShape::Wand;
  route_canvas_pointer(app, click_frame({100, 100}), keys(), view);
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(app.status.message, "2 elements selected.");

  // Dragging a selected element moves the whole selection by one edit.
  drag(app, {300, 100}, {300, 150});
  EXPECT_EQ(app.document.layers[0].strokes[0].points[0].pos, (Vec2{100, 150}));
  EXPECT_EQ(app.document.layers[0].strokes[1].points[0].pos, (Vec2{300, 150}));
  EXPECT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_FALSE(app.gesture.selection_drag);
  app.undo();
  EXPECT_EQ(app.document.layers[0].strokes[0].points[0].pos, (Vec2{100, 100}));
  set_current_language(Language::Fr);
}

// A filled rectangle under the dots, from (0, 0) to `to`, drawn first.
void filled_rect_under(App& app, Vec2 to) {
  Stroke rect{.id = 9,
              .points = {{{0, 0}, 0}, {{to.x, 0}, 0}, {to, 0}, {{0, to.y}, 0}},
              .color = {30, 40, 60, 255}};
  rect.fill = true;
  rect.z = -1.0;
  auto& strokes = app.document.layers[0].strokes;
  strokes.insert(strokes.begin(), rect);
}

// A drag on a page that a filled backdrop covers draws a marquee, as on an
// empty page, which takes the page's content but not the backdrop unless it
// holds all of it; a click selects the backdrop, which then moves by a drag.
// A filled shape smaller than the page is grabbed from inside as before.
TEST(SelectRoutingAreas, DragOnAPageBackdropDrawsAMarqueeUntilItIsSelected) {
  struct Case {
    const char* name;
    Vec2 rect_end;
    Vec2 from, to;
    std::vector<uint64_t> after_drag;
    Vec2 rect_corner_after;
  };
  const Case cases[] = {
      {"backdrop", {1000, 800}, {50, 50}, {350, 150}, {1, 2}, {0, 0}},
      {"backdrop wider than the page", {1200, 900}, {50, 50}, {350, 150}, {1, 2}, {0, 0}},
      {"marquee over the whole backdrop", {1000, 800}, {-20, -20}, {1020, 820}, {1, 2, 3, 9},
       {0, 0}},
      {"shape inside the page", {600, 400}, {50, 50}, {350, 150}, {9}, {300, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    three_dots(app);
    filled_rect_under(app, c.rect_end);
    drag(app, c.from, c.to);
    EXPECT_EQ(selected(app), c.after_drag);
    EXPECT_EQ(app.document.layers[0].strokes[0].points[0].pos, c.rect_corner_after);
  }

  App app;
  three_dots(app);
  filled_rect_under(app, {1000, 800});
  route_canvas_pointer(app, click_frame({500, 500}), keys(), ViewTransform{});
  EXPECT_EQ(selected(app), (std::vector<uint64_t>{9}));
  drag(app, {500, 500}, {520, 530});
  EXPECT_EQ(app.document.layers[0].strokes[0].points[0].pos, (Vec2{20, 30}));
  EXPECT_EQ(app.history.undo_list.size(), 1u);
}

TEST(SelectRoutingAreas, HandleGrabbedAtThePressOriginScales) {
  const ViewTransform view;
  App app;
  three_dots(app);
  app.selection.insert(1);  // box (90, 90)–(110, 110)
  // The drag is recognised 12 px away from the press on the BR corner.
  CanvasResponse start = press_frame({122, 110});
  start.press_origin = Vec2{110, 110};
  route_canvas_pointer(app, start, keys(), view);
  ASSERT_TRUE(app.gesture.transform_drag);
  route_canvas_pointer(app, drag_frame({130, 110}), keys(), view);
  route_canvas_pointer(app, release_frame({130, 110}), keys(), view);
  EXPECT_FALSE(app.gesture.transform_drag);
  EXPECT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_FALSE(app.gesture.marquee);
}

}  // namespace
}  // namespace morv
