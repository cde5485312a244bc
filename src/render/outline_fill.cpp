// Index: fan check · ring cleaning · simplicity test · ear clipping ·
// hole bridges · non-zero split through Clipper.
#include "render/outline_fill.hpp"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace morv {
namespace {

// Geometry runs in doubles: every input is a float, so differences and
// products of two coordinates stay exact or nearly so, and the sign tests of
// the triangulation do not flip on rounding of the 32-bit inputs.
struct P {
  double x = 0;
  double y = 0;
};
using Ring = std::vector<P>;

bool same(P a, P b) { return a.x == b.x && a.y == b.y; }

// Twice the signed area of (o, a, b); positive when o → a → b turns the way
// our rings are oriented (the sign convention of a counter-clockwise ring
// with y up, which is clockwise on screen; only consistency matters).
double cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double signed_area2(const Ring& r) {
  double sum = 0;
  for (size_t i = 0, n = r.size(); i < n; ++i) {
    const P a = r[i];
    const P b = r[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

// ---------------------------------------------------------------- cleaning

// Drops consecutive duplicates (the repeated closing point included) and
// vertices on the straight line between their neighbours, which carry no
// area and would make ears degenerate. Fewer than three vertices left: empty.
Ring clean_ring(const Ring& in) {
  Ring out;
  out.reserve(in.size());
  for (const P p : in) {
    if (!out.empty() && same(out.back(), p)) continue;
    while (out.size() >= 2 && cross(out[out.size() - 2], out.back(), p) == 0) out.pop_back();
    if (!out.empty() && same(out.back(), p)) continue;
    out.push_back(p);
  }
  bool changed = true;
  while (changed && out.size() >= 3) {
    changed = false;
    const size_t n = out.size();
    if (same(out[n - 1], out[0]) || cross(out[n - 2], out[n - 1], out[0]) == 0) {
      out.pop_back();
      changed = true;
    } else if (cross(out[n - 1], out[0], out[1]) == 0) {
      out.erase(out.begin());
      changed = true;
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

// --------------------------------------------------------- simplicity test

bool on_segment(P a, P b, P p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Closed segments: touching and collinear overlap count as intersecting.
bool segments_intersect(P a1, P a2, P b1, P b2) {
  const double d1 = cross(b1, b2, a1);
  const double d2 = cross(b1, b2, a2);
  const double d3 = cross(a1, a2, b1);
  const double d4 = cross(a1, a2, b2);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
    return true;
  }
  return (d1 == 0 && on_segment(b1, b2, a1)) || (d2 == 0 && on_segment(b1, b2, a2)) ||
         (d3 == 0 && on_segment(a1, a2, b1)) || (d4 == 0 && on_segment(a1, a2, b2));
}

// A cleaned ring is simple when no two edges that are not neighbours meet;
// a vertex touching another edge counts as meeting. Sweep over x so that
// only edges with overlapping x ranges are compared.
bool is_simple(const Ring& r) {
  const size_t n = r.size();
  if (n <= 3) return true;
  struct Edge {
    double min_x, max_x;
    size_t i;
  };
  std::vector<Edge> edges;
  edges.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const P a = r[i];
    const P b = r[(i + 1) % n];
    edges.push_back({std::min(a.x, b.x), std::max(a.x, b.x), i});
  }
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.min_x < b.min_x; });
  std::vector<Edge> active;
  for (const Edge& e : edges) {
    std::erase_if(active, [&](const Edge& a) { return a.max_x < e.min_x; });
    const P e1 = r[e.i];
    const P e2 = r[(e.i + 1) % n];
    for (const Edge& a : active) {
      const bool neighbours = (a.i + 1) % n == e.i || (e.i + 1) % n == a.i;
      if (!neighbours && segments_intersect(e1, e2, r[a.i], r[(a.i + 1) % n])) return false;
    }
    active.push_back(e);
  }
  return true;
}

// ------------------------------------------------------------ ear clipping

bool point_in_triangle(P a, P b, P c, P p) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

Vec2 to_vec2(P p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Ear clipping of one simple ring (bridged holes allowed: their duplicated
// vertices are skipped by the inside test). When no strict ear is left,
// which only rounding can cause, a convex vertex is cut anyway, and failing
// that a degenerate vertex is dropped, so the loop always ends.
void ear_clip(Ring ring, std::vector<Triangle2>& out) {
  if (ring.size() < 3) return;
  if (signed_area2(ring) < 0) std::reverse(ring.begin(), ring.end());
  const size_t n = ring.size();
  std::vector<size_t> prev(n), next(n);
  for (size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  const auto is_ear = [&](size_t ia, size_t ib, size_t ic) {
    const P a = ring[ia], b = ring[ib], c = ring[ic];
    if (cross(a, b, c) <= 0) return false;
    for (size_t k = next[ic]; k != ia; k = next[k]) {
      const P p = ring[k];
      if (same(p, a) || same(p, b) || same(p, c)) continue;
      if (point_in_triangle(a, b, c, p)) return false;
    }
    return true;
  };
  size_t remaining = n;
  size_t i = 0;
  size_t misses = 0;
  int mode = 0;  // 0: strict ears, 1: any convex vertex, 2: drop a vertex
  while (remaining >= 3) {
    const size_t a = prev[i];
    const size_t c = next[i];
    const bool convex = cross(ring[a], ring[i], ring[c]) > 0;
    const bool take = mode == 0 ? is_ear(a, i, c) : mode == 1 ? convex : true;
    if (!take) {
      i = c;
      if (++misses >= remaining) {
        ++mode;
        misses = 0;
      }
      continue;
    }
    if (convex) out.push_back({to_vec2(ring[a]), to_vec2(ring[i]), to_vec2(ring[c])});
    next[a] = c;
    prev[c] = a;
    --remaining;
    i = c;
    misses = 0;
    mode = 0;
  }
}

// ------------------------------------------------------------ hole bridges

// Whether the direction from ring vertex k towards p lies inside the angle
// the ring makes at k (on the filled side).
bool locally_inside(const Ring& r, size_t k, P p) {
  const size_t n = r.size();
  const P a = r[k];
  const P before = r[(k + n - 1) % n];
  const P after = r[(k + 1) % n];
  if (cross(before, a, after) > 0) return cross(a, p, after) <= 0 && cross(a, before, p) <= 0;
  return cross(a, p, before) > 0 || cross(a, after, p) > 0;
}

bool crosses_any_edge(const Ring& r, P m, P v) {
  for (size_t i = 0, n = r.size(); i < n; ++i) {
    const P a = r[i];
    const P b = r[(i + 1) % n];
    if (same(a, m) || same(b, m) || same(a, v) || same(b, v)) continue;
    if (segments_intersect(m, v, a, b)) return true;
  }
  return false;
}

// Joins each hole to the ring by a pair of coincident edges from the hole's
// right-most vertex to the nearest ring vertex that sees it, holes further
// right first. A hole for which no bridge is found (rounding only) is left
// out, which fills it rather than losing the shape.
Ring bridge_holes(Ring ring, std::vector<Ring> holes) {
  if (signed_area2(ring) < 0) std::reverse(ring.begin(), ring.end());
  for (auto& h : holes) {
    if (signed_area2(h) > 0) std::reverse(h.begin(), h.end());
  }
  const auto max_x = [](const Ring& h) {
    return std::max_element(h.begin(), h.end(), [](P a, P b) { return a.x < b.x; })->x;
  };
  std::sort(holes.begin(), holes.end(),
            [&](const Ring& a, const Ring& b) { return max_x(a) > max_x(b); });
  for (size_t hi = 0; hi < holes.size(); ++hi) {
    const Ring& hole = holes[hi];
    const size_t m = static_cast<size_t>(
        std::max_element(hole.begin(), hole.end(), [](P a, P b) { return a.x < b.x; }) -
        hole.begin());
    const P mp = hole[m];
    std::vector<size_t> order(ring.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    const auto dist2 = [&](size_t k) {
      const double dx = ring[k].x - mp.x, dy = ring[k].y - mp.y;
      return dx * dx + dy * dy;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return dist2(a) < dist2(b); });
    size_t chosen = ring.size();
    for (const size_t k : order) {
      const P v = ring[k];
      if (!locally_inside(ring, k, mp) || !locally_inside(hole, m, v)) continue;
      bool blocked = crosses_any_edge(ring, mp, v);
      for (size_t other = hi; !blocked && other < holes.size(); ++other) {
        blocked = crosses_any_edge(holes[other], mp, v);
      }
      if (!blocked) {
        chosen = k;
        break;
      }
    }
    if (chosen == ring.size()) continue;
    Ring spliced;
    spliced.reserve(ring.size() + hole.size() + 2);
    spliced.insert(spliced.end(), ring.begin(), ring.begin() + static_cast<ptrdiff_t>(chosen) + 1);
    for (size_t j = 0; j <= hole.size(); ++j) spliced.push_back(hole[(m + j) % hole.size()]);
    spliced.push_back(ring[chosen]);
    spliced.insert(spliced.end(), ring.begin() + static_cast<ptrdiff_t>(chosen) + 1, ring.end());
    ring = std::move(spliced);
  }
  return ring;
}

// ------------------------------------------------------ non-zero splitting

// Clipper works on integers: 1/1024 px is far below what a filled shape
// shows, and the clamp keeps every value inside Clipper's accepted range.
constexpr double kClipScale = 1024.0;
constexpr double kClipLimit = 1e15;

ClipperLib::cInt to_clip(double v) {
  return static_cast<ClipperLib::cInt>(
      std::clamp(std::round(v * kClipScale), -kClipLimit, kClipLimit));
}

Ring from_clip(const ClipperLib::Path& path) {
  Ring r;
  r.reserve(path.size());
  for (const auto& q : path) {
    r.push_back({static_cast<double>(q.X) / kClipScale, static_cast<double>(q.Y) / kClipScale});
  }
  return clean_ring(r);
}

void triangulate_tree(const ClipperLib::PolyNode& parent, std::vector<Triangle2>& out) {
  for (const ClipperLib::PolyNode* outer : parent.Childs) {
    if (outer->IsHole()) continue;
    Ring ring = from_clip(outer->Contour);
    std::vector<Ring> holes;
    for (const ClipperLib::PolyNode* hole : outer->Childs) {
      Ring h = from_clip(hole->Contour);
      if (!h.empty()) holes.push_back(std::move(h));
    }
    if (!ring.empty()) ear_clip(bridge_holes(std::move(ring), std::move(holes)), out);
    // Islands inside the holes are outer rings again.
    for (const ClipperLib::PolyNode* hole : outer->Childs) triangulate_tree(*hole, out);
  }
}

void triangulate_non_zero(const Ring& ring, std::vector<Triangle2>& out) {
  ClipperLib::Path path;
  path.reserve(ring.size());
  for (const P p : ring) path.emplace_back(to_clip(p.x), to_clip(p.y));
  ClipperLib::PolyTree tree;
  // Clipper reports internal failures by exceptions; none may leave here.
  try {
    ClipperLib::Clipper clipper;
    clipper.AddPath(path, ClipperLib::ptSubject, true);
    if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                         ClipperLib::pftNonZero)) {
      return;
    }
  } catch (...) {
    return;
  }
  triangulate_tree(tree, out);
}

}  // namespace

bool centroid_fan_is_exact(std::span<const Vec2> outline, Vec2 centroid) {
  if (outline.size() < 2) return false;
  const P c{centroid.x, centroid.y};
  int turn = 0;
  double angle = 0;
  for (size_t i = 0; i + 1 < outline.size(); ++i) {
    const P a{outline[i].x, outline[i].y};
    const P b{outline[i + 1].x, outline[i + 1].y};
    if (same(a, c) || same(b, c)) return false;
    const double cr = cross(c, a, b);
    const double dot = (a.x - c.x) * (b.x - c.x) + (a.y - c.y) * (b.y - c.y);
    if (!std::isfinite(cr) || !std::isfinite(dot)) return false;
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
  Ring raw;
  raw.reserve(outline.size());
  for (const Vec2 v : outline) {
    if (std::isfinite(v.x) && std::isfinite(v.y)) raw.push_back({v.x, v.y});
  }
  const Ring ring = clean_ring(raw);
  std::vector<Triangle2> out;
  if (ring.empty()) return out;
  if (is_simple(ring)) {
    ear_clip(ring, out);
  } else {
    triangulate_non_zero(ring, out);
  }
  return out;
}

}  // namespace morv
