// The drag-driven tools that keep a little state between frames: the six
// shape tools, Measure, Gradient and Smudge, and the Select tool's
// right-click that selects what is under the pointer before the context
// menu opens.
#pragma once

#include "app/canvas/canvas_response.hpp"
#include "app/canvas/canvas_view.hpp"
#include "platform/gui/frame_input.hpp"
#include "editing/shapes.hpp"

namespace morv {

class App;

// With snapping on and a positive step g, each coordinate goes to the
// nearest multiple of g (halves away from zero).
Vec2 snap_point_to_grid(const App& app, Vec2 point);

void handle_shape_tool(App& app, const CanvasResponse& response, const FrameInput& input,
                       const ViewTransform& view, ShapeKind kind);
void handle_measure_tool(App& app, const CanvasResponse& response, const FrameInput& input,
                         const ViewTransform& view);
void handle_gradient_tool(App& app, const CanvasResponse& response, const FrameInput& input,
                          const ViewTransform& view);
void handle_smudge_tool(App& app, const CanvasResponse& response, const FrameInput& input,
                        const ViewTransform& view);
// One smudge step from a to p on the active layer's pixels. Revision + 1.
void smudge_segment(App& app, Vec2 a, Vec2 p);

// Select tool: a secondary click or a long touch on an element that is not
// selected makes it the selection.
void select_under_pointer_on_context_click(App& app, const CanvasResponse& response,
                                           const ViewTransform& view);

}  // namespace morv
