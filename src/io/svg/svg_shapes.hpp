// The outlines of SVG's basic shapes as path segments in user space. A shape
// that is not drawn (a side or radius not positive) gives no segment.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "io/svg/svg_tree.hpp"

namespace morv::svg {

// rx and ry as written: one alone serves for both, both are limited to half
// the side.
std::vector<Segment> rect_outline(double x, double y, double w, double h,
                                  std::optional<double> rx, std::optional<double> ry);
std::vector<Segment> ellipse_outline(double cx, double cy, double rx, double ry);
std::vector<Segment> line_outline(double x1, double y1, double x2, double y2);
// Pairs of numbers; an odd last number is dropped. At most `max_segments`.
std::vector<Segment> poly_outline(std::string_view points, bool closed, size_t max_segments);

}  // namespace morv::svg
