// The freehand stroke being drawn with the pointer, and the Symmetry tool's
// copy mode.
#pragma once

#include <optional>

#include "model/document.hpp"

namespace morv {

// Filter settings are rewritten when a stroke starts; the values here are the
// ones the App starts with.
struct StrokeCapture {
  std::optional<Stroke>
      stroke;              // points (x, y, width), colour and base width; none between strokes
  float smoothing = 0.5f;  // weight of the newest pointer position
  float speed_normaliser = 2500.0f;  // document px per second at which the speed factor bottoms out
  float min_width_factor = 0.35f;
  float max_width_factor = 1.6f;
  float width_smoothing = 0.35f;  // weight of the newest width
  std::optional<Vec2> last_point;
  float last_point_time = 0.0f;  // seconds since the stroke started
};

enum class SymmetryMode : uint8_t { Radial = 0, MirrorX = 1, MirrorY = 2, MirrorXY = 3 };

}  // namespace morv
