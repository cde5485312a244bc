#include "app/gestures/gesture_end.hpp"

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas/canvas_view.hpp"
#include "app/canvas/rulers_guides.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/gestures/gesture_state.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/gestures/text_tool.hpp"

namespace morv {
namespace {

// The number of members of an aggregate: the most initialisers it takes.
struct AnyMember {
  template <class T>
  operator T() const;
};
template <class T, class... Given>
constexpr size_t member_count() {
  if constexpr (requires { T{Given{}..., AnyMember{}}; }) {
    return member_count<T, Given..., AnyMember>();
  } else {
    return sizeof...(Given);
  }
}

// How many fields the table visits, and how many of them are distinct.
constexpr size_t visited_fields() {
  size_t n = 0;
  for_each_gesture_field([&](auto) { ++n; });
  return n;
}
constexpr size_t distinct_fields() {
  size_t distinct = 0;
  size_t i = 0;
  for_each_gesture_field([&](auto a) {
    bool repeated = false;
    size_t j = 0;
    for_each_gesture_field([&](auto b) {
      if constexpr (std::is_same_v<decltype(a.member), decltype(b.member)>) {
        if (j < i && a.member == b.member) repeated = true;
      }
      ++j;
    });
    if (!repeated) ++distinct;
    ++i;
  });
  return distinct;
}
static_assert(visited_fields() == member_count<GestureState>() &&
                  distinct_fields() == member_count<GestureState>(),
              "for_each_gesture_field must visit every field of GestureState once");

template <class T>
bool field_held(const std::optional<T>& v) {
  return v.has_value();
}
template <class T>
  requires requires(const T& v) { v.empty(); }
bool field_held(const T& v) {
  return !v.empty();
}
bool field_held(Vec2 v) { return v != Vec2{}; }
bool field_held(const GuideDrag& v) { return v.active(); }
bool field_held(const TextEditState& v) { return v.active(); }
bool field_held(const StrokeCapture& v) { return v.stroke.has_value(); }

// Whether the release of a Release field is still to come: a path being
// edited waits for one only while one of its handles is dragged.
template <class T>
bool release_due(const T& v) {
  return field_held(v);
}
bool release_due(const std::optional<PathEdit>& v) { return v && v->handle; }

// State that only a drag sets and its release takes down.
bool drag_state_held(const GestureState& g) {
  bool held = false;
  for_each_gesture_field([&](auto field) {
    using F = decltype(field);
    if constexpr (F::end == GestureEnd::Release) held = held || release_due(g.*F::member);
  });
  return held;
}

bool gesture_state_held(const GestureState& g) {
  bool held = false;
  for_each_gesture_field([&](auto field) {
    using F = decltype(field);
    if constexpr (F::end != GestureEnd::Scratch) held = held || field_held(g.*F::member);
  });
  return held;
}

// The frame of a pointer release, with nothing that could begin or extend a
// gesture and no position: a release needs none.
void release_drag(App& app) {
  CanvasResponse release;
  release.drag_stopped = true;
  const ViewTransform view = view_transform_of(app.view, app.canvas_rect);
  if (!run_guide_step(app, release, view)) route_canvas_pointer(app, release, FrameInput{}, view);
}

void drop_everything_left(GestureState& g) {
  LiveStrokeMesh mesh = std::move(g.live_stroke_mesh);
  clear_live_stroke_mesh(mesh);
  g = GestureState{};
  g.live_stroke_mesh = std::move(mesh);
}

}  // namespace

void end_gestures(App& app) {
  // First, so that the typing and a held panel value are each one step
  // before anything the drag records.
  end_text_edit(app);
  commit_direct_changes(app);
  // An area selection in progress is not finished without its release's
  // modifiers: it is dropped rather than committed in a mode nobody chose.
  app.gesture.marquee.reset();
  if (app.selection_shape != SelectionShape::PolygonLasso) app.gesture.lasso_points.clear();
  if (app.canvas_pointer.dragging() || drag_state_held(app.gesture)) release_drag(app);
  app.canvas_pointer.end_press();
  // A pixel stroke left pending between presses goes where it was painted.
  commit_raster_stroke(app);
  drop_everything_left(app.gesture);
}

bool gesture_in_progress(const App& app) {
  return gesture_state_held(app.gesture) || app.canvas_pointer.dragging();
}

}  // namespace morv
