// The vector Eraser. Object mode marks every stroke, text item and image item
// of the active layer that the drag touches and removes them at the release;
// Partial mode records the drag's path and, at the release, cuts the strokes
// it passed over into the runs of points it left. Either way the document
// changes only at the release, through undoable edits.
#pragma once

#include "app/canvas/canvas_response.hpp"
#include "model/types.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// One sample of the drag at a document point: Partial mode appends it to
// eraser_path; Object mode marks the active layer's elements within half the
// eraser size of it (visible or not; marked ones are not tested again).
void erase_at_point(App& app, Vec2 point);

// Ends an Object-mode drag: the marked strokes, texts and images of the
// active layer go as up to three edits (RemoveStrokes, RemoveTexts,
// RemoveImages, in that order, each only when not empty); the marks are
// emptied. No status message.
void erase_marked_elements(App& app);

// Ends a Partial-mode drag: every stroke of the active layer with a point
// within its half width plus half the eraser size of a path point is
// replaced by its runs of at least two untouched points, as new plain
// strokes (fill off, smoothing on, no gradient, no pen path) with fresh ids
// and the cut stroke's z, colour, width and tool; one SplitStrokes edit. The
// path is emptied. No status message.
void commit_partial_erase(App& app);

// The Eraser's canvas frame: a drag start empties the marks and the path,
// the start and every dragged frame with a position sample it, the release
// commits by mode.
void route_eraser_tool(App& app, const CanvasResponse& response, const ViewTransform& view);

}  // namespace morv
