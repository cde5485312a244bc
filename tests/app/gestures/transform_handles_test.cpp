/*
 * Checks how a selection is transformed by its handles and moved by dragging. A handle is grabbed
 * at a screen position, which fills `app.gesture.transform_drag`; dragging updates its amount or
 * angle, and the commit turns that into one undo step or none and clears it. Moving works alike
 * through `pending_move_offset` and `snap_lines`, which snapping fills and the commit applies and
 * resets. Most tests start from the same selected box, 100 × 60 with its centre at (150, 130).
 */
#include "app/gestures/transform_handles.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// Switches the global language to English while status texts are compared. The destructor sets
// French, not whatever was set before, so that later tests do not run in English.
struct EnglishScope {
  EnglishScope() { set_current_language(Language::En); }
  ~EnglishScope() { set_current_language(Language::Fr); }
};

// A rectangle-like stroke with box (100, 100)–(200, 160): two points 0 wide.
Stroke box_stroke(uint64_t id, Vec2 min, Vec2 max) {
  // Two opposite corners are enough to span the box, and the width of 0 keeps it from growing past
  // them.
  return Stroke{.id = id, .points = {{min, 0}, {max, 0}}};
}

// Replaces the page size and all layers, so call it before adding elements, guides or locks.
void selected_box(App& app) {
  app.document.size = {1000, 800};
  app.document.layers = {Layer("L", 1)};
  app.document.layers[0].strokes = {box_stroke(1, {100, 100}, {200, 160})};
  app.selection.insert(1);
}

// Allows for float rounding. A failure is reported inside this helper, so callers with several
// cases rely on `SCOPED_TRACE` to name the one that failed.
void expect_near(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST(TransformHandles, PlacesOnScreenWithTheViewTurned) {
  App app;
  selected_box(app);
  const ViewTransform plain;
  // The result holds the four corners, clockwise from the top left, and the rotation handle at
  // index 4. The corners are what a scale is grabbed by; `compute_scale_handles` returns the two
  // shear handles, bottom then right.
  const auto corners = compute_rotation_handle(app, plain);
  const auto shears = compute_scale_handles(app, plain);
  ASSERT_TRUE(corners && shears);
  expect_near((*corners)[0], {100, 100});
  expect_near((*corners)[1], {200, 100});
  expect_near((*corners)[2], {200, 160});
  expect_near((*corners)[3], {100, 160});
  // 22 px above the middle of the top edge; the shear handles sit 18 px outside the bottom and
  // right edges.
  expect_near((*corners)[4], {150, 78});
  expect_near((*shears)[0], {150, 178});
  expect_near((*shears)[1], {218, 130});

  // Turned: the offsets stay on the unturned screen axes.
  const ViewTransform turned{{400, 50}, 2.0f, 0.5f};
  const auto tc = compute_rotation_handle(app, turned);
  const auto ts = compute_scale_handles(app, turned);
  expect_near((*tc)[1], turned.doc_to_screen({200, 100}));
  // The offset is added after the mapping to the screen, so zoom 2 does not double it either.
  expect_near((*tc)[4], turned.doc_to_screen({150, 100}) + Vec2{0, -22});
  expect_near((*ts)[0], turned.doc_to_screen({150, 160}) + Vec2{0, 18});
  expect_near((*ts)[1], turned.doc_to_screen({200, 130}) + Vec2{18, 0});

  app.selection.clear();
  EXPECT_FALSE(compute_rotation_handle(app, plain));
  EXPECT_FALSE(grab_transform_handle(app, {100, 100}, plain));
}

TEST(TransformHandles, GrabOrderAndDragAmounts) {
  const ViewTransform view;
  struct Case {
    const char* name;
    Vec2 grab;
    Vec2 to;
    bool shift;
    TransformHandle::Kind kind;
    // Factors per axis: sizes relative to the box for a scale, slants for a shear, and left at (1,
    // 1) by a rotation.
    Vec2 amount;
    float angle;
  };
  // Scale factors are measured from the opposite corner: dragging to x = 5000 gives (5000 - 100) /
  // 100 = 49, cut to 20, and crossing the anchor gives -1, a mirror image. The right shear is (900
  // - 130) / 50 = 15.4, cut to 3. With Shift, a turn of 0.25 rad lands on π/16.
  const Case cases[] = {
      // TR anchored at BL (100, 160): width ×2, height ×3, Shift → (3, 3).
      {"scale shift", {200, 100}, {300, -20}, true, TransformHandle::Kind::Scale, {3, 3}, 0},
      {"scale mirror", {200, 100}, {0, 100}, false, TransformHandle::Kind::Scale, {-1, 1}, 0},
      {"scale clamp", {200, 160}, {5000, 160}, false, TransformHandle::Kind::Scale, {20, 1}, 0},
      {"onto the anchor", {200, 160}, {100, 100}, false, TransformHandle::Kind::Scale, {0, 0}, 0},
      // Bottom shear: Δx 15 over half the height 30.
      {"bottom shear", {150, 178}, {165, 190}, true, TransformHandle::Kind::Shear, {0.5f, 0}, 0},
      {"right shear clamp", {218, 130}, {218, 900}, false, TransformHandle::Kind::Shear, {0, 3}, 0},
      // The rotation handle sits straight above the centre (150, 130).
      {"rotate", {150, 78}, {202, 130}, false, TransformHandle::Kind::Rotate, {1, 1},
       1.5707964f},
      {"rotate snapped", {150, 78}, {150 + 52 * std::sin(0.25f), 130 - 52 * std::cos(0.25f)},
       true, TransformHandle::Kind::Rotate, {1, 1}, 0.19634955f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
  selected_box(app);
    ASSERT_TRUE(grab_transform_handle(app, c.grab, view));
    ASSERT_TRUE(app.gesture.transform_drag);
    EXPECT_EQ(app.gesture.transform_drag->handle.kind, c.kind);
    drag_transform_handle(app, c.to, view, c.shift);
    expect_near(app.gesture.transform_drag->amount, c.amount);
    EXPECT_NEAR(app.gesture.transform_drag->angle, c.angle, 1e-4f);
  }
  App app;
  selected_box(app);
  EXPECT_FALSE(grab_transform_handle(app, {150, 130}, view)) << "inside the box is no handle";
  EXPECT_FALSE(grab_transform_handle(app, {100, 111}, view)) << "11 px away";
  // The distance to the corner (100, 100) is √(6² + 8²) = 10, so the grab radius includes its
  // limit.
  EXPECT_TRUE(grab_transform_handle(app, {106, 108}, view)) << "10 px away";
  // For a corner, `handle.point` is the opposite corner, which stays fixed during the scale.
  EXPECT_EQ(app.gesture.transform_drag->handle.point, (Vec2{200, 160}));
}

TEST(TransformHandles, CommitRecordsOneUndoableEditOrNothing) {
  const ViewTransform view;
  struct Case {
    const char* name;
    Vec2 grab;
    Vec2 to;
    bool records;
  };
  // Scaling onto the anchor gives factors of 0, which would flatten the box, so nothing is
  // recorded. Dragging to (200.05, 160.05) gives 1.0005 and about 1.0008, both too close to 1 to
  // count. The bottom shear ignores vertical movement, so (150, 300) is no change.
  const Case cases[] = {
      {"scale", {200, 160}, {300, 160}, true},
      {"scale onto anchor", {200, 160}, {100, 100}, false},
      {"scale within 0.001 of 1", {200, 160}, {200.05f, 160.05f}, false},
      {"shear", {150, 178}, {180, 178}, true},
      {"shear nothing", {150, 178}, {150, 300}, false},
      {"rotate", {150, 78}, {202, 130}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
  selected_box(app);
    app.status.message = "before";
    const Document before = app.document;
    ASSERT_TRUE(grab_transform_handle(app, c.grab, view));
    drag_transform_handle(app, c.to, view, false);
    commit_transform_drag(app);
    // The drag ends whether or not an edit was recorded.
    EXPECT_FALSE(app.gesture.transform_drag);
    EXPECT_EQ(app.history.undo_list.size(), c.records ? 1u : 0u);
    EXPECT_EQ(app.document != before, c.records);
    EXPECT_EQ(app.status.message, "before");
    if (c.records) {
      app.undo();
      EXPECT_TRUE(app.document == before);
    }
  }
}

TEST(SelectionDrag, SnapsToElementsPageAndGuides) {
  struct Case {
    const char* name;
    float zoom;
    Vec2 raw;  // offset of the drag
    bool select_all;
    Vec2 offset;
    std::vector<SnapLine> lines;
  };
  // The selected box runs (100, 100)–(200, 160); the other element's box
  // (300, 400)–(340, 440); the page is 1000 × 800; a vertical guide at 700
  // and a horizontal one at 650.
  const Case cases[] = {
      // The left edge lands at 298, 2 px before the other box's 300.
      {"left edge 2 px short", 1, {198, 0}, false, {200, 0}, {{SnapAxis::Vertical, 300}}},
      {"threshold 24 at zoom 0.25", 0.25f, {-124, 150}, false, {-100, 150},
       {{SnapAxis::Vertical, 0}}},
      {"too far at zoom 1", 1, {-124, 150}, false, {-124, 150}, {}},
      {"page edge", 1, {-97, 0}, false, {-100, 0}, {{SnapAxis::Vertical, 0}}},
      {"page centre", 1, {348, 0}, false, {350, 0}, {{SnapAxis::Vertical, 500}}},
      {"guide", 1, {503, 487}, false, {500, 490}, {{SnapAxis::Vertical, 700}, {SnapAxis::Horizontal, 650}}},
      {"all selected: no element", 1, {198, 0}, true, {198, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
  selected_box(app);
    app.document.layers[0].strokes.push_back(box_stroke(2, {300, 400}, {340, 440}));
    app.document.guides = {{true, 700}, {false, 650}};
    app.view.zoom = c.zoom;
    // Selected elements are no snap targets, because they move along with the drag.
    if (c.select_all) app.selection.insert(2);
    snap_selection_drag(app, {0, 0}, c.raw);
    expect_near(app.gesture.pending_move_offset, c.offset);
    EXPECT_EQ(app.gesture.snap_lines, c.lines);
  }
}

// Both elements are 3 px from the left edge at 100. The one listed first wins, so a later
// candidate has to be strictly closer to replace it.
TEST(SelectionDrag, TiesGoToTheEarlierCandidateAndEdge) {
  App app;
  selected_box(app);
  // Two elements whose left edges lie 3 px either side of the moved left edge.
  app.document.layers[0].strokes.push_back(box_stroke(2, {97, 600}, {97, 610}));
  app.document.layers[0].strokes.push_back(box_stroke(3, {103, 600}, {103, 610}));
  snap_selection_drag(app, {0, 0}, {0, 0});
  expect_near(app.gesture.pending_move_offset, {-3, 0});
  EXPECT_EQ(app.gesture.snap_lines, (std::vector<SnapLine>{{SnapAxis::Vertical, 97}}));
}

TEST(SelectionMove, ThresholdLocksAndArrows) {
  EnglishScope en;
  struct Case {
    const char* name;
    Vec2 offset;
    bool lock_position;
    bool locked;
    bool moves;
    const char* status;
  };
  // A move counts once it reaches 0.5 px, limit included. A refusal by a lock leaves a plain
  // status message, not an error.
  const Case cases[] = {
      {"0.4 px", {0.4f, -0.4f}, false, false, false, ""},
      {"0.5 px", {0.5f, 0}, false, false, true, ""},
      {"position lock", {10, 0}, true, false, false, "Position locked: unlock the layer to move it."},
      {"layer lock", {10, 0}, false, true, false, "Layer locked: unlock it to edit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
  selected_box(app);
    app.document.layers[0].lock_position = c.lock_position;
    app.document.layers[0].locked = c.locked;
    // Sets the drag state by hand, so the commit is tested without any snapping.
    app.gesture.selection_drag = Vec2{150, 130};
    app.gesture.pending_move_offset = c.offset;
    app.gesture.snap_lines = {{SnapAxis::Vertical, 3}};
    commit_selection_drag(app);
    // The drag state is cleared in refused moves too; otherwise the offset and the guide lines
    // would outlive the drag.
    EXPECT_FALSE(app.gesture.selection_drag);
    EXPECT_EQ(app.gesture.pending_move_offset, (Vec2{}));
    EXPECT_TRUE(app.gesture.snap_lines.empty());
    EXPECT_EQ(app.history.undo_list.size(), c.moves ? 1u : 0u);
    EXPECT_EQ(app.document.layers[0].strokes[0].points[0].pos.x, c.moves ? 100.5f : 100.0f);
    EXPECT_EQ(app.status.message.value_or(""), c.status);
    EXPECT_FALSE(app.status.error);
  }
  // The handle transforms ignore the position lock.
  App app;
  selected_box(app);
  app.document.layers[0].lock_position = true;
  ASSERT_TRUE(grab_transform_handle(app, {200, 160}, ViewTransform{}));
  drag_transform_handle(app, {300, 160}, ViewTransform{}, false);
  commit_transform_drag(app);
  EXPECT_EQ(app.history.undo_list.size(), 1u);
}

}  // namespace
}  // namespace morv
