// What the pointer means on the canvas for the current tool: the refusal on a
// locked layer, the dispatch by tool, the Select tool's order of gestures, and
// the tools whose whole work is routing (Paint bucket and Cutout requests,
// Eyedropper, Hand). Every function takes the frame's plain input values;
// nothing here reads the toolkit.
#pragma once

#include "app/canvas/canvas_response.hpp"
#include "platform/gui/frame_input.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// The canvas calls this once per frame, after its gestures and guides. The
// view is the one the frame was built with: a pan made here shows from the
// next frame.
void route_canvas_pointer(App& app, const CanvasResponse& response, const FrameInput& input,
                          const ViewTransform& view);

// The input queries of the tools. A double click is always also a click.
inline bool input_primary_clicked(const CanvasResponse& response) { return response.clicked; }
inline bool input_primary_double_clicked(const CanvasResponse& response) {
  return response.double_clicked;
}
bool input_escape_pressed(const FrameInput& input);
inline bool input_alt_held(const FrameInput& input) { return input.keys.alt; }

// Whether the frame edits something that the current tool's command row
// (canvas_command) refuses: a locked active layer, an adjustment layer that
// would hide what the tool adds, a long command running in the background.
// Counted are a click, a drag start or a drag (with the Airbrush, also the
// pointer held down), with any tool but the Eyedropper, the Hand and Measure.
bool canvas_edit_refused(const App& app, const CanvasResponse& response);

// The Select tool's frame (also on a locked layer when the frame is neither a
// click nor a drag: a release, a hover or an Escape press).
void route_select_tool(App& app, const CanvasResponse& response, const FrameInput& input,
                       const ViewTransform& view);

// Brush, Pencil and Symmetry: press, sampling while dragged, commit on release.
void route_freehand_tool(App& app, const CanvasResponse& response, const FrameInput& input,
                         const ViewTransform& view);

// A click queues the screen point for the next screen capture and asks for
// one; a rotated view refuses, since the capture is matched to unrotated
// screen points. A later click before the capture arrives replaces the point.
void request_bucket_fill(App& app, const CanvasResponse& response, const ViewTransform& view);
void request_cutout(App& app, const CanvasResponse& response, const FrameInput& input,
                    const ViewTransform& view);

// A click takes the colour of the stroke under the pointer; the alpha of the
// current colour stays.
void pick_color_with_eyedropper(App& app, const CanvasResponse& response,
                                const ViewTransform& view);

// A drag moves the view by the drag delta.
void pan_with_hand(App& app, const CanvasResponse& response);

}  // namespace morv
