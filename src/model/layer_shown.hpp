// Which of a layer's contents the canvas draws, for everything that must
// show what the canvas shows (the vector exports, the pixel tools' press).
#pragma once

#include <cmath>

#include "model/document.hpp"

namespace morv {

// Whether the canvas draws the layer at all: visible, at an opacity above 0
// (one that is not a number draws nothing either).
inline bool layer_drawn(const Layer& layer) {
  return layer.visible && std::isfinite(layer.opacity) && layer.opacity > 0.0f;
}

// Whether its own pixels and elements show: an adjustment layer shows only
// its adjustment and a fill layer only its fill, while what they hold stays
// stored and is written back to the project unchanged.
inline bool layer_shows_own_content(const Layer& layer) {
  return !layer.adjustment && !layer.fill;
}

}  // namespace morv
