// While selected elements are dragged, before the move lands: the
// elements drawn at the drag's offset (their places on the page hidden) and
// the snap lines.
#pragma once

#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// Whether a drag of the selection holds the elements away from their places.
bool selection_moving(const App& app);

// The moved elements and the snap lines.
void draw_moving_preview(App& app, Painter& content, const ViewTransform& view);

}  // namespace morv
