// The Pen tool, which draws a path of Bézier anchors by clicks and drags, and
// path editing, which reshapes the path of an existing pen stroke by dragging
// its anchors and handles (one undo step per drag).
#pragma once

#include <cstdint>
#include <optional>

#include "app/canvas/canvas_response.hpp"
#include "app/gestures/pen_edit.hpp"
#include "platform/gui/frame_input.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// A click this close to the first anchor closes the path, and path handles
// are grabbed within it; screen points, the same at every zoom.
inline constexpr float kPenPickRadius = 8.0f;

// A Pen click at document point p (snapped): with two or more anchors, a
// click near the first commits the path closed and adds nothing; otherwise a
// corner anchor is appended. Returns whether an anchor was appended.
bool add_pen_anchor(App& app, Vec2 p);

// The Pen tool's frame: an anchor on a drag start or a click, the last
// anchor's handles shaped by the drag, the open path committed on a double
// click.
void handle_pen_tool(App& app, const CanvasResponse& response, const ViewTransform& view);

// The nearest point of the edited path within the pick radius; on equal
// distances the earlier one (lower index; anchor, then in-, then out-handle).
// A handle lying on its anchor is never a candidate.
std::optional<PathHandle> pick_path_handle(const App& app, Vec2 p);

// Enters path editing for a pen stroke of the active layer: it becomes the
// selection and the status explains the gestures. False, with nothing
// changed, for an unknown id or a stroke without anchors.
bool begin_path_edit(App& app, uint64_t stroke_id);

// The Select tool's frame while a path is edited, instead of its own: Escape
// or a double click away from every handle ends editing, a drag moves a
// handle, its release records one EditPath when the points changed.
void handle_path_edit(App& app, const CanvasResponse& response, const FrameInput& input,
                      const ViewTransform& view);

}  // namespace morv
