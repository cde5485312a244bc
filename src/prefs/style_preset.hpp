// A named element style kept in the settings.
#pragma once

#include <optional>
#include <string>

#include "model/document.hpp"

namespace morv {

struct StylePreset {
  std::string name;
  Rgba color{0, 0, 0, 255};
  float width = 0.0f;
  bool fill = false;
  std::optional<Gradient> gradient;
  friend bool operator==(const StylePreset&, const StylePreset&) = default;
};

}  // namespace morv
