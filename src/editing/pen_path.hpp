// Pen paths flattened into the straight pieces that every other part of the
// system draws, hits, transforms and combines. Document pixels, y down.
#pragma once

#include <vector>

#include "model/document.hpp"

namespace morv {

// The path as points: each cubic segment sampled evenly in its parameter, the
// number of samples set by the chord between its two anchors (2…160, about one
// per 4 px), so long handles on close anchors stay cheap. The segment's end is
// the next one's first sample; the path's end (the first anchor when closed)
// comes last. No anchor: no point; one anchor: its position.
std::vector<Vec2> flatten_pen_path(const std::vector<Anchor>& anchors, bool closed);

}  // namespace morv
