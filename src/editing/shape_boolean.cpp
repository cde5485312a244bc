#include "editing/shape_boolean.hpp"

#include <algorithm>
#include <clipper.hpp>
#include <compare>
#include <optional>
#include <utility>

#include "base/num.hpp"

namespace morv {
namespace {

namespace cl = ClipperLib;

cl::Path to_path(const std::vector<DVec2>& polygon) {
  cl::Path path;
  path.reserve(polygon.size());
  for (const DVec2& p : polygon) path.push_back({to_boolean_grid(p.x), to_boolean_grid(p.y)});
  return path;
}

std::vector<Vec2> from_path(const cl::Path& path) {
  std::vector<Vec2> ring;
  ring.reserve(path.size() + 1);
  for (const cl::IntPoint& p : path) {
    ring.push_back({static_cast<float>(static_cast<double>(p.X) / 100.0),
                    static_cast<float>(static_cast<double>(p.Y) / 100.0)});
  }
  // The library leaves its rings open; ours repeat the first point.
  if (!ring.empty()) ring.push_back(ring.front());
  return ring;
}

bool any_hole(const cl::PolyNode& node) {
  for (const cl::PolyNode* child : node.Childs) {
    if (child->IsHole() || any_hole(*child)) return true;
  }
  return false;
}

void collect_outer(const cl::PolyNode& node, std::vector<std::vector<Vec2>>& rings) {
  for (const cl::PolyNode* child : node.Childs) {
    if (!child->IsHole()) rings.push_back(from_path(child->Contour));
    collect_outer(*child, rings);
  }
}

cl::ClipType clip_type(BooleanOp op) {
  switch (op) {
    case BooleanOp::Union:
      return cl::ctUnion;
    case BooleanOp::Subtract:
      return cl::ctDifference;
    case BooleanOp::Intersection:
      return cl::ctIntersection;
  }
  return cl::ctUnion;
}

}  // namespace

std::vector<DVec2> shape_to_polygon(const std::vector<StrokePoint>& points) {
  std::vector<DVec2> polygon;
  polygon.reserve(points.size() + 1);
  for (const StrokePoint& p : points) polygon.push_back({p.pos.x, p.pos.y});
  if (!polygon.empty() && !(polygon.back() == polygon.front())) polygon.push_back(polygon.front());
  return polygon;
}

int64_t to_boolean_grid(double v) {
  // Beyond this range the library throws instead of computing.
  return std::clamp<int64_t>(sat_cast<int64_t>(v * 100.0), -cl::hiRange, cl::hiRange);
}

float ring_area(const std::vector<Vec2>& ring) {
  if (ring.size() < 2) return 0.0f;
  float sum = 0.0f;
  for (size_t i = 0; i + 1 < ring.size(); ++i) {
    sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  }
  return std::fabs(sum) / 2.0f;
}

BooleanResult shape_boolean(const std::vector<DVec2>& subject, const std::vector<DVec2>& clip,
                            BooleanOp op) {
  cl::PolyTree tree;
  // The library reports bad input (coordinates out of range, internal
  // inconsistencies) by throwing; nothing of that may leave this file.
  try {
    cl::Clipper clipper;
    clipper.AddPath(to_path(subject), cl::ptSubject, true);
    clipper.AddPath(to_path(clip), cl::ptClip, true);
    if (!clipper.Execute(clip_type(op), tree, cl::pftNonZero, cl::pftNonZero)) {
      return {BooleanOutcome::Failed, {}};
    }
  } catch (...) {
    return {BooleanOutcome::Failed, {}};
  }
  if (any_hole(tree)) return {BooleanOutcome::Hole, {}};
  BooleanResult result;
  collect_outer(tree, result.rings);
  if (result.rings.empty()) return result;
  result.outcome = BooleanOutcome::Rings;
  // A total order keeps the sort well defined should an area overflow to NaN.
  std::vector<std::pair<float, std::vector<Vec2>>> keyed;
  keyed.reserve(result.rings.size());
  for (auto& ring : result.rings) keyed.emplace_back(ring_area(ring), std::move(ring));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return std::strong_order(a.first, b.first) > 0;
  });
  for (size_t i = 0; i < keyed.size(); ++i) result.rings[i] = std::move(keyed[i].second);
  return result;
}

std::optional<std::vector<Vec2>> even_odd_as_non_zero(const std::vector<std::vector<Vec2>>& rings) {
  cl::Paths solution;
  try {
    cl::Clipper clipper;
    for (const std::vector<Vec2>& ring : rings) {
      cl::Path path;
      path.reserve(ring.size());
      for (const Vec2& p : ring) path.push_back({to_boolean_grid(p.x), to_boolean_grid(p.y)});
      if (path.size() >= 3) clipper.AddPath(path, cl::ptSubject, true);
    }
    if (!clipper.Execute(cl::ctUnion, solution, cl::pftEvenOdd, cl::pftEvenOdd))
      return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  // The library turns holes against their outer rings, so under the non-zero
  // rule a hole cancels its ring; the ways to and from each ring's start run
  // both ways along one line and enclose nothing.
  std::vector<Vec2> out;
  for (const cl::Path& path : solution) {
    const std::vector<Vec2> ring = from_path(path);
    if (ring.size() < 4) continue;
    const bool first = out.empty();
    out.insert(out.end(), ring.begin(), ring.end());
    if (!first) out.push_back(out.front());
  }
  return out;
}

}  // namespace morv
