// Picking helpers of the paint bucket, the cutout and the eyedropper.
#pragma once

#include <optional>
#include <span>

#include "model/document.hpp"

namespace morv {

// The colour (alpha dropped) of the topmost stroke under `point` among the
// visible layers: layers from the top, strokes of a layer from the last of the
// list; eraser strokes, text items and image items never count.
std::optional<Rgb> pick_stroke_color_at(std::span<const Layer> layers, Vec2 point);

}  // namespace morv
