// Thin straight lines of the canvas (frame line, snap lines, selection
// outline) as quads through a Painter, so that they join the document's
// premultiplied draws and its clipping.
#pragma once

#include "app/canvas/canvas_view.hpp"
#include "render/painter.hpp"

namespace morv {

// The segment a–b as a quad `width` screen points wide centred on it, in the
// premultiplied colour; a segment of length 0 adds nothing.
void paint_segment(Painter& painter, Vec2 a, Vec2 b, float width, Rgba premul_color);

// The four sides of the rectangle, each `width` wide, centred on its edges.
void paint_rect_outline(Painter& painter, const ScreenRect& rect, float width, Rgba premul_color);

}  // namespace morv
