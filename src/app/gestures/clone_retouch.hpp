// Clone stamp, Healing brush and the six retouch brushes: pixel strokes that
// always work on the active layer's pixels, never on its mask, and are not
// clipped by the pixel selection.
#pragma once

#include "app/canvas/canvas_response.hpp"
#include "app/canvas/canvas_view.hpp"
#include "platform/gui/frame_input.hpp"
#include "editing/brush.hpp"

namespace morv {

class App;

// One Clone (or Healing) dab at a point with the stroke's offset (zero
// without a source). Revision + 1.
void clone_dab(App& app, Vec2 point, bool healing);

// Alt+click (or Alt+press) sets the source; a drag paints from the source
// onward; the release commits.
void handle_clone_tool(App& app, const CanvasResponse& response, const FrameInput& input,
                       const ViewTransform& view, bool healing);

void handle_retouch_brush(App& app, const CanvasResponse& response, const FrameInput& input,
                          const ViewTransform& view, LocalEffect mode);

}  // namespace morv
