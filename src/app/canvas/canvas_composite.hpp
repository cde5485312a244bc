// The canvas's compositor path: the document drawn as one textured quad of
// its composite, for every document the canvas cannot draw element by
// element. The composite is made again when the canvas key changes: in the
// frame when that is cheap, in the background otherwise (a whole-page
// adjustment, a stroke on a large page), the last picture shown meanwhile.
#pragma once

#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// Brings the composite texture up to date (or on its way) and draws it.
void draw_composite(App& app, Painter& content, const ViewTransform& view);

}  // namespace morv
