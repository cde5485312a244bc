// Which boxes a box reaches through chains of touching boxes: the growth of
// the magic wand's Contiguous scope, over a spatial index so that it stays
// fast on layers of tens of thousands of elements.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "model/types.hpp"

namespace morv {

// A closed axis-aligned box in document coordinates. Two boxes touch when
// they overlap or share an edge or a corner; a box with a NaN coordinate
// touches nothing.
struct ReachBox {
  Vec2 min;
  Vec2 max;
};

bool boxes_touch(const ReachBox& a, const ReachBox& b);

// The indices of the boxes reached from boxes[start] (itself included)
// through chains of touching boxes, in increasing order. Empty when start
// is out of range.
std::vector<size_t> boxes_reached(std::span<const ReachBox> boxes, size_t start);

}  // namespace morv
