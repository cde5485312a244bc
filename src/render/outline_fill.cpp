#include "render/outline_fill.hpp"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <numbers>

#include "render/ring_geometry.hpp"

namespace morv {
namespace {

// Clipper works on integers: 1/1024 px is far below what a filled shape
// shows, and the clamp keeps every value inside Clipper's accepted range.
constexpr double kClipScale = 1024.0;
constexpr double kClipLimit = 1e15;

ClipperLib::cInt to_clip(double v) {
  return static_cast<ClipperLib::cInt>(
      std::clamp(std::round(v * kClipScale), -kClipLimit, kClipLimit));
}

ring::Ring from_clip(const ClipperLib::Path& path) {
  ring::Ring r;
  r.reserve(path.size());
  for (const auto& q : path) {
    r.push_back({static_cast<double>(q.X) / kClipScale, static_cast<double>(q.Y) / kClipScale});
  }
  return ring::clean_ring(r);
}

// Ear clipping all the way covers exactly the rings' area (both twice);
// anything else means rounding left no ear.
bool covers_exactly(double expected, double covered) {
  return std::abs(covered - expected) <= 1e-9 * std::max(expected, 1.0);
}

// An outer ring (first) and the holes inside it, joined by bridges and
// ear-clipped; false, with some triangles possibly added, when the rings
// are not simple and apart, a hole lies outside, or clipping falls short.
bool ear_clip_with_holes(const std::vector<ring::Ring>& rings, std::vector<Triangle2>& out) {
  if (!ring::rings_simple_and_apart(rings)) return false;
  double expected = std::abs(ring::signed_area2(rings[0]));
  for (size_t k = 1; k < rings.size(); ++k) {
    if (!ring::inside_ring(rings[0], rings[k][0])) return false;
    expected -= std::abs(ring::signed_area2(rings[k]));
  }
  auto joined = ring::bridge_holes(rings[0], {rings.begin() + 1, rings.end()});
  return joined && covers_exactly(expected, ring::ear_clip(std::move(*joined), out));
}

// Each outer ring of Clipper's result with its holes, then the islands in
// them; false when some ring and its holes cannot be ear-clipped: rounding
// to the integer grid can leave a ring crossing itself by a fraction of a
// unit or rings touching, and Clipper's nesting is not always right where
// rings touch (a hole filed as an outer ring, or under the wrong ring).
bool triangulate_tree(const ClipperLib::PolyNode& parent, std::vector<Triangle2>& out) {
  for (const ClipperLib::PolyNode* outer : parent.Childs) {
    // Clipper orients outer rings positively and holes negatively; a ring
    // filed against its orientation encloses the opposite of what its place
    // in the tree says.
    if (!ClipperLib::Orientation(outer->Contour)) return false;
    std::vector<ring::Ring> rings{from_clip(outer->Contour)};
    for (const ClipperLib::PolyNode* hole : outer->Childs) {
      if (ClipperLib::Orientation(hole->Contour)) return false;
      if (auto h = from_clip(hole->Contour); !h.empty()) rings.push_back(std::move(h));
    }
    // An outer ring rounded away leaves nothing to fill, unless it has holes.
    if (rings[0].empty() ? rings.size() > 1 : !ear_clip_with_holes(rings, out)) return false;
    for (const ClipperLib::PolyNode* hole : outer->Childs) {
      if (!triangulate_tree(*hole, out)) return false;
    }
  }
  return true;
}

// The non-zero shape of a self-intersecting outline as simple rings with
// holes, each outer ring joined to its holes and ear-clipped. When that
// fails, Clipper's rings are filled by slabs: their orientations hold even
// where their nesting is wrong, and they cross far less than the outline.
// False when Clipper fails.
bool triangulate_non_zero(const ring::Ring& outline, std::vector<Triangle2>& out) {
  ClipperLib::Path path;
  path.reserve(outline.size());
  for (const ring::Pt p : outline) path.emplace_back(to_clip(p.x), to_clip(p.y));
  ClipperLib::PolyTree tree;
  // Clipper reports internal failures by exceptions; none may leave here.
  try {
    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.AddPath(path, ClipperLib::ptSubject, true);
    if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                         ClipperLib::pftNonZero)) {
      return false;
    }
  } catch (...) {
    return false;
  }
  if (triangulate_tree(tree, out)) return true;
  out.clear();
  ClipperLib::Paths paths;
  ClipperLib::PolyTreeToPaths(tree, paths);
  std::vector<ring::Ring> rings;
  for (const auto& p : paths) {
    if (auto r = from_clip(p); !r.empty()) rings.push_back(std::move(r));
  }
  ring::fill_slabs(rings, out);
  return true;
}

}  // namespace

bool centroid_fan_is_exact(std::span<const Vec2> outline, Vec2 centroid) {
  if (outline.size() < 2) return false;
  const ring::Pt c{centroid.x, centroid.y};
  int turn = 0;
  double angle = 0;
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    const ring::Pt a{outline[i].x, outline[i].y};
    const ring::Pt b{outline[i + 1].x, outline[i + 1].y};
    const double cr = ring::cross(c, a, b);
    const double dot = (a.x - c.x) * (b.x - c.x) + (a.y - c.y) * (b.y - c.y);
    if (!std::isfinite(cr) || !std::isfinite(dot)) return false;
    if ((a.x == c.x && a.y == c.y) || (b.x == c.x && b.y == c.y)) return false;
    if (cr == 0) {
      if (dot > 0) continue;  // a zero-area triangle along one ray adds nothing
      return false;           // the edge passes through the centroid
    }
    const int sign = cr > 0 ? 1 : -1;
    if (turn != 0 && sign != turn) return false;
    turn = sign;
    angle += std::atan2(cr, dot);
  }
  return std::abs(std::abs(angle) - 2 * std::numbers::pi) < 1e-4;
}

std::vector<Triangle2> triangulate_outline(std::span<const Vec2> outline) {
  ring::Ring raw;
  raw.reserve(outline.size());
  for (const Vec2 v : outline) {
    if (std::isfinite(v.x) && std::isfinite(v.y)) raw.push_back({v.x, v.y});
  }
  const ring::Ring r = ring::clean_ring(raw);
  std::vector<Triangle2> out;
  if (r.empty()) return out;
  if (ear_clip_with_holes({r}, out)) return out;
  out.clear();
  if (triangulate_non_zero(r, out)) return out;
  // Slabs cover any outline.
  out.clear();
  ring::fill_slabs({r}, out);
  return out;
}

}  // namespace morv
