// Moving the selected elements (dragging one of them, with snapping, or the
// arrow keys) and scaling, rotating and shearing them by the handles around
// the selection's bounds. Nothing changes in the document while a drag lasts;
// the release records one edit.
#pragma once

#include <array>
#include <optional>

#include "model/types.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// Screen positions of the corners TL, TR, BR, BL and of the rotation handle.
std::optional<std::array<Vec2, 5>> compute_rotation_handle(const App& app,
                                                           const ViewTransform& view);
// Screen positions of the two shear handles: below and right of the bounds.
std::optional<std::array<Vec2, 2>> compute_scale_handles(const App& app, const ViewTransform& view);

// At the start of a drag: true when a handle lies within 10 px of the
// pointer (the drag then belongs to it).
bool grab_transform_handle(App& app, Vec2 pointer, const ViewTransform& view);
void drag_transform_handle(App& app, Vec2 pointer, const ViewTransform& view, bool shift_held);
void commit_transform_drag(App& app);

// The drag offset from `origin` to `current`, snapped to the other elements,
// the page and the guides, into pending_move_offset and snap_lines.
void snap_selection_drag(App& app, Vec2 origin, Vec2 current);
void commit_selection_drag(App& app);

// Moves the selected elements of the active layer as one edit.
void move_selection(App& app, float dx, float dy);

}  // namespace morv
