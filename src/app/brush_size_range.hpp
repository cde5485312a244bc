// The ranges of the brush width and the eraser size (the tool options
// sliders'), which every way of setting them keeps to, and the radius of a
// pixel tool's dab.
#pragma once

#include <algorithm>

namespace morv {

class App;

inline constexpr float kBrushWidthMin = 1.0f;
inline constexpr float kBrushWidthMax = 40.0f;
inline constexpr float kEraserSizeMin = 4.0f;
inline constexpr float kEraserSizeMax = 80.0f;

// NaN gives the low end: a width must stay a number.
inline float clamp_to_range(float value, float min, float max) {
  return value >= min ? std::min(value, max) : min;
}

// Half the width, but never wider than the document: a dab past that only
// costs time and memory on pixels outside it.
float dab_radius(const App& app, float width);

}  // namespace morv
