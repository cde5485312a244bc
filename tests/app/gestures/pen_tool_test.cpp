/*
 * Checks drawing a path with the pen tool and reshaping the anchors of a finished pen stroke.
 * While drawing, anchors gather in app.gesture.pen_anchors until a click near the first one closes
 * the path or a double click commits it open. Editing works on anchors held in
 * app.gesture.path_edit: drag frames move the stroke's points at once, and the release stores the
 * anchors and records one undo step. The frames sent to one App depend on each other, as a press
 * picks the handle that the following drags move.
 */
#include "app/gestures/pen_tool.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "base/i18n.hpp"
#include "editing/pen_path.hpp"

namespace morv {
namespace {

using test::click_frame;
using test::drag_frame;
using test::input_at;
using test::press_frame;
using test::release_frame;

struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

// Holds nothing but an Escape press, to be sent along with a pointer frame that is still dragging.
FrameInput escape_input() {
  FrameInput input;
  input.keys.presses.push_back(KeyPress{.key = Key::Escape});
  return input;
}

const std::vector<Stroke>& strokes(const App& app) { return app.document.layers[0].strokes; }

TEST(PenTool, ClickNearTheFirstAnchorClosesWithinEightScreenPointsAtEveryZoom) {
  struct Case {
    float zoom;
    size_t anchors_before;
    Vec2 click;
    bool closes;
  };
  // The reach is 8 / zoom document px and the limit itself is outside: at zoom 1 a distance of 7
  // closes and 8 does not. Zoom 0.1 gives 80 px, so 79 closes and 81 does not; zoom 16 gives 0.5
  // px, so 0.4 closes and 0.6 does not.
  const Case cases[] = {
      {1.0f, 2, {107, 100}, true},     {1.0f, 2, {108, 100}, false},
      {1.0f, 1, {101, 100}, false},  // one anchor: the click adds a second
      {0.1f, 2, {179, 100}, true},     {0.1f, 2, {181, 100}, false},
      {16.0f, 2, {100.4f, 100}, true}, {16.0f, 2, {100.6f, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " click " << c.click.x);
    App app;
    app.view.zoom = c.zoom;
    app.gesture.pen_anchors = {Anchor{{100, 100}, {100, 100}, {100, 100}}};
    if (c.anchors_before == 2)
      app.gesture.pen_anchors.push_back(Anchor{{300, 300}, {300, 300}, {300, 300}});
    // The result is true when an anchor was added and false when the click closed the path
    // instead.
    const bool added = add_pen_anchor(app, c.click);
    EXPECT_EQ(added, !c.closes);
    if (c.closes) {
      ASSERT_EQ(strokes(app).size(), 1u);
      ASSERT_TRUE(strokes(app)[0].anchors);
      EXPECT_TRUE(strokes(app)[0].anchors->closed);
      EXPECT_EQ(strokes(app)[0].anchors->anchors.size(), 2u) << "nothing added";
      EXPECT_TRUE(app.gesture.pen_anchors.empty());
    } else {
      EXPECT_TRUE(strokes(app).empty());
      EXPECT_EQ(app.gesture.pen_anchors.size(), c.anchors_before + 1);
    }
  }
}

TEST(PenTool, DragShapesTheLastAnchorUnsnappedWhileAnchorsSnap) {
  App app;
  app.tool = Tool::Pen;
  app.snap_to_grid = true;
  app.grid_step = 10.0f;
  const ViewTransform view;
  route_canvas_pointer(app, click_frame({12, 13}), input_at(0), view);
  route_canvas_pointer(app, press_frame({104, 96}), input_at(1), view);
  route_canvas_pointer(app, drag_frame({133, 117}), input_at(2), view);
  route_canvas_pointer(app, release_frame({133, 117}), input_at(3), view);
  ASSERT_EQ(app.gesture.pen_anchors.size(), 2u);
  EXPECT_EQ(app.gesture.pen_anchors[0].pos, (Vec2{10, 10}));
  const Anchor& last = app.gesture.pen_anchors[1];
  EXPECT_EQ(last.pos, (Vec2{100, 100}));
  EXPECT_EQ(last.h_out, (Vec2{133, 117}));
  // The in-handle mirrors the out-handle through the snapped anchor: 2 * 100 - 133 = 67 and 2 *
  // 100 - 117 = 83. Mirroring through the raw press point (104, 96) would give other numbers.
  EXPECT_EQ(last.h_in, (Vec2{67, 83}));
}

TEST(PenTool, DoubleClickCommitsAnOpenPathWithoutADoubledEndAnchor) {
  const ViewTransform view;
  App app;
  app.tool = Tool::Pen;
  route_canvas_pointer(app, click_frame({10, 10}), input_at(0), view);
  route_canvas_pointer(app, click_frame({200, 50}), input_at(1), view);
  // The second click of the pair lands 1 px from the last anchor. It ends the path without adding
  // a third one there, and it is too far from (10, 10) to close it.
  route_canvas_pointer(app, click_frame({201, 50}, true), input_at(1.2), view);
  ASSERT_EQ(strokes(app).size(), 1u);
  const PenPath& path = *strokes(app)[0].anchors;
  EXPECT_FALSE(path.closed);
  ASSERT_EQ(path.anchors.size(), 2u);
  EXPECT_EQ(path.anchors[1].pos, (Vec2{200, 50}));
  EXPECT_TRUE(app.gesture.pen_anchors.empty());

  // Before any anchor, a double click makes no zero-length stroke.
  App empty;
  empty.tool = Tool::Pen;
  route_canvas_pointer(empty, click_frame({10, 10}), input_at(0), view);
  // Both clicks share one position, so there is no segment to keep. The gathered anchors are
  // dropped as well, or the next path would start with a leftover.
  route_canvas_pointer(empty, click_frame({10, 10}, true), input_at(0.2), view);
  EXPECT_TRUE(strokes(empty).empty());
  EXPECT_TRUE(empty.gesture.pen_anchors.empty());
  EXPECT_TRUE(empty.history.undo_list.empty());
}

// A pen stroke 7 on the active layer: anchor 0 at (100, 100) whose out-handle
// lies at (150, 100), anchor 1 at (300, 100) with both handles on it.
void add_pen_stroke(App& app) {
  app.tool = Tool::Select;
  const std::vector<Anchor> anchors = {Anchor{{100, 100}, {50, 100}, {150, 100}},
                                       Anchor{{300, 100}, {300, 100}, {300, 100}}};
  Stroke s{.id = 7, .base_width = 4.0f};
  // The points are flattened from the same anchors, so the drawn line and the editable path agree
  // before a test starts to move them.
  for (Vec2 p : flatten_pen_path(anchors, false)) s.points.push_back({p, 4.0f});
  s.anchors = PenPath{anchors, false};
  // Stroke 7 goes in first because the tests reach it as strokes(app)[0]. Stroke 8 has no anchors
  // and serves as the one that cannot be path edited.
  app.document.layers[0].strokes.push_back(s);
  app.document.layers[0].strokes.push_back(Stroke{.id = 8, .points = {{{500, 500}, 10}}});
}

TEST(PathEdit, DoubleClickEntersAPenStrokeKeepingTheErrorFlag) {
  LanguageReset reset;
  set_current_language(Language::En);
  const ViewTransform view;
  App app;
  add_pen_stroke(app);
  // Flag and selection are set beforehand to show what entering does: the selection changes from 8
  // to 7, while the new message leaves the error flag standing.
  app.status.error = true;
  app.selection.insert(8);
  route_canvas_pointer(app, click_frame({200, 100}, true), input_at(0), view);
  ASSERT_TRUE(app.gesture.path_edit);
  EXPECT_EQ(app.gesture.path_edit->stroke_id, 7u);
  EXPECT_EQ(std::vector<uint64_t>(app.selection.begin(), app.selection.end()),
            std::vector<uint64_t>{7});
  EXPECT_EQ(app.status.message,
            "Editing path: drag an anchor/handle; Esc or double-click elsewhere to finish.");
  EXPECT_TRUE(app.status.error);

  // A stroke without anchors: the double click is an ordinary click.
  App plain;
  add_pen_stroke(plain);
  route_canvas_pointer(plain, click_frame({500, 500}, true), input_at(0), view);
  EXPECT_FALSE(plain.gesture.path_edit);
  EXPECT_TRUE(plain.selection.contains(8));
}

TEST(PathEdit, PickPrefersTheNearestThenTheEarlierAndTakesCoincidentHandlesAsTheAnchor) {
  App app;
  add_pen_stroke(app);
  ASSERT_TRUE(begin_path_edit(app, 7));
  struct Case {
    Vec2 p;
    std::optional<PathHandle> want;
  };
  // The distances are 1, 1, about 2.8 and 4 px, all within reach. The last point lies on the line
  // itself but 50 px from the nearest handle, so being on the stroke is not enough.
  const Case cases[] = {
      {{101, 100}, PathHandle{PathHandleKind::Anchor, 0}},
      {{149, 100}, PathHandle{PathHandleKind::OutHandle, 0}},
      {{52, 102}, PathHandle{PathHandleKind::InHandle, 0}},
      {{300, 104}, PathHandle{PathHandleKind::Anchor, 1}},  // handles on the anchor
      {{200, 100}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(pick_path_handle(app, c.p), c.want);
  }
  // Equal distances: the earlier candidate.
  app.gesture.path_edit->anchors[0].h_out = {106, 100};
  // The click is 3 px from the anchor at 100 and 3 px from the out-handle now at 106, and the
  // anchor wins the tie.
  EXPECT_EQ(pick_path_handle(app, {103, 100}), (PathHandle{PathHandleKind::Anchor, 0}));
  app.view.zoom = 16.0f;
  EXPECT_EQ(pick_path_handle(app, {100.6f, 100}), std::nullopt) << "0.5 document px at zoom 16";
}

TEST(PathEdit, DragMovesTheShapeLiveAndRecordsOneUndoableEditAtTheRelease) {
  const ViewTransform view;
  App app;
  add_pen_stroke(app);
  ASSERT_TRUE(begin_path_edit(app, 7));
  const Stroke before = strokes(app)[0];
  const uint64_t revision = app.history.revision;

  // Dragging anchor 0 moves both of its handles along.
  route_canvas_pointer(app, press_frame({100, 100}), input_at(0), view);
  route_canvas_pointer(app, drag_frame({100, 140}), input_at(1), view);
  // The press leaves the revision alone and a drag frame raises it by one, although no undo step
  // exists yet.
  EXPECT_EQ(app.history.revision, revision + 1);
  route_canvas_pointer(app, drag_frame({100, 160}), input_at(2), view);
  EXPECT_EQ(app.history.revision, revision + 2);
  // The position comes from the pointer, not from adding up the frames: drags to 140 and then 160
  // end at 160. Until the release, points and stored anchors therefore disagree.
  EXPECT_EQ(strokes(app)[0].points.front().pos, (Vec2{100, 160})) << "the points follow";
  EXPECT_EQ(strokes(app)[0].anchors, before.anchors) << "anchors stored only at the release";
  route_canvas_pointer(app, release_frame({100, 160}), input_at(3), view);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  const Anchor& a0 = strokes(app)[0].anchors->anchors[0];
  EXPECT_EQ(a0.pos, (Vec2{100, 160}));
  EXPECT_EQ(a0.h_in, (Vec2{50, 160}));
  EXPECT_EQ(a0.h_out, (Vec2{150, 160}));

  // Dragging the out-handle leaves the in-handle; snapped to the grid.
  app.snap_to_grid = true;
  app.grid_step = 10.0f;
  // The press aims at y = 160 because the out-handle moved there with its anchor in the first
  // edit.
  route_canvas_pointer(app, press_frame({150, 160}), input_at(4), view);
  route_canvas_pointer(app, drag_frame({173, 186}), input_at(5), view);
  route_canvas_pointer(app, release_frame({173, 186}), input_at(6), view);
  EXPECT_EQ(strokes(app)[0].anchors->anchors[0].h_out, (Vec2{170, 190}));
  // Unlike a drag while drawing, moving one handle here does not mirror the other.
  EXPECT_EQ(strokes(app)[0].anchors->anchors[0].h_in, (Vec2{50, 160}));
  EXPECT_EQ(app.history.undo_list.size(), 2u);

  // A drag that ends where it started records nothing.
  route_canvas_pointer(app, press_frame({300, 100}), input_at(7), view);
  // These coordinates are multiples of 10, so the grid that is still on does not shift them and
  // the anchor returns exactly to its start.
  route_canvas_pointer(app, drag_frame({340, 100}), input_at(8), view);
  route_canvas_pointer(app, drag_frame({300, 100}), input_at(9), view);
  route_canvas_pointer(app, release_frame({300, 100}), input_at(10), view);
  EXPECT_EQ(app.history.undo_list.size(), 2u);

  app.undo();
  app.undo();
  EXPECT_EQ(strokes(app)[0].anchors, before.anchors);
  EXPECT_EQ(strokes(app)[0].points, before.points);
  EXPECT_FALSE(app.gesture.path_edit) << "undo ends path editing";
}

TEST(PathEdit, EscapeMidDragRestoresAndEndingGesturesFinish) {
  LanguageReset reset;
  set_current_language(Language::En);
  const ViewTransform view;
  App app;
  add_pen_stroke(app);
  ASSERT_TRUE(begin_path_edit(app, 7));
  const Stroke before = strokes(app)[0];
  route_canvas_pointer(app, press_frame({100, 100}), input_at(0), view);
  route_canvas_pointer(app, drag_frame({100, 140}), input_at(1), view);
  // Escape arrives while the button is still down, after the points have already moved. Ending the
  // edit must put them back, since no undo step could do so.
  route_canvas_pointer(app, drag_frame({100, 140}), escape_input(), view);
  EXPECT_FALSE(app.gesture.path_edit);
  EXPECT_EQ(app.status.message, "Path editing finished.");
  EXPECT_EQ(strokes(app)[0], before);
  EXPECT_TRUE(app.history.undo_list.empty());

  // A double click on a handle does nothing; away from every handle it ends.
  ASSERT_TRUE(begin_path_edit(app, 7));
  // This is the out-handle at its original place, which it has again because Escape restored the
  // stroke.
  route_canvas_pointer(app, click_frame({150, 100}, true), input_at(2), view);
  EXPECT_TRUE(app.gesture.path_edit);
  route_canvas_pointer(app, click_frame({200, 300}, true), input_at(3), view);
  EXPECT_FALSE(app.gesture.path_edit);
  EXPECT_EQ(app.status.message, "Path editing finished.");

  // With the stroke gone, drags change nothing and record nothing.
  ASSERT_TRUE(begin_path_edit(app, 7));
  // Stroke 8 moves up to index 0 while the edit still names stroke 7. A drag that went by position
  // rather than by id would alter the wrong stroke, which the comparison with the copied document
  // would show.
  app.document.layers[0].strokes.erase(app.document.layers[0].strokes.begin());
  const Document doc = app.document;
  route_canvas_pointer(app, press_frame({100, 100}), input_at(4), view);
  route_canvas_pointer(app, drag_frame({100, 140}), input_at(5), view);
  route_canvas_pointer(app, release_frame({100, 140}), input_at(6), view);
  EXPECT_EQ(app.document.layers[0].strokes, doc.layers[0].strokes);
  EXPECT_TRUE(app.history.undo_list.empty());
}

}  // namespace
}  // namespace morv
