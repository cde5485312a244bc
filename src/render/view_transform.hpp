// The canvas view of one frame: how document points map to screen points.
// Built by the canvas each frame; stroke meshes, image quads and text drawn
// directly on the canvas go through it.
#pragma once

#include <cmath>

#include "model/types.hpp"

namespace morv {

// A document point p is shown at origin + R(rotation) · (zoom · p), where
// origin is the screen position of the document point (0, 0), zoom is screen
// pixels per document pixel and rotation is in radians, clockwise on screen
// (y down). An angle of exactly 0 applies no rotation at all, so that an
// unrotated view maps without the rounding of cos and sin.
struct ViewTransform {
  Vec2 origin;
  float zoom = 1.0f;
  float rotation = 0.0f;

  Vec2 doc_to_screen(Vec2 doc_pos) const {
    const Vec2 q = doc_pos * zoom;
    if (rotation == 0.0f) return q + origin;
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    return Vec2{q.x * c - q.y * s, q.y * c + q.x * s} + origin;
  }

  // The inverse: the rotation by −rotation, then the division by the zoom.
  Vec2 screen_to_doc(Vec2 screen_pos) const {
    const Vec2 d = screen_pos - origin;
    if (rotation == 0.0f) return Vec2{d.x / zoom, d.y / zoom};
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    return Vec2{(c * d.x + s * d.y) / zoom, (c * d.y - s * d.x) / zoom};
  }

  friend bool operator==(const ViewTransform&, const ViewTransform&) = default;
};

}  // namespace morv
