// A named brush of the brush library.
#pragma once

#include <string>

namespace morv {

struct BrushPreset {
  std::string name;
  float width = 0.0f;
  float hardness = 0.0f;
  float stabilization = 0.0f;
  float pressure_strength = 0.0f;
  friend bool operator==(const BrushPreset&, const BrushPreset&) = default;
};

}  // namespace morv
