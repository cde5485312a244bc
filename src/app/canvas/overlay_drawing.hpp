// Draws an overlay shape list (app/canvas/canvas_overlays.hpp) on the toolkit's draw
// list, in list order, each shape inside its clip.
#pragma once

#include <span>

#include "app/canvas/canvas_overlays.hpp"

namespace morv {

class ImGuiPainter;

// Shapes go through the painter's premultiplied bracket; their anti-aliased
// edges fade to transparent black, as premultiplied colours must. Text is
// the toolkit's and blends straight: the bracket is closed before it (the
// next shape opens one again), so the drawing order holds.
void draw_overlay_shapes(ImGuiPainter& painter, std::span<const OverlayShape> shapes);

}  // namespace morv
