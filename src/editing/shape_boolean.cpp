#include "editing/shape_boolean.hpp"

#include <algorithm>
#include <clipper.hpp>
#include <compare>
#include <optional>
#include <queue>
#include <utility>

#include "base/num.hpp"
#include "jobs/cancel_point.hpp"

namespace morv {
namespace {

namespace cl = ClipperLib;

template <class Point>
cl::Path to_path(const std::vector<Point>& polygon) {
  cl::Path path;
  path.reserve(polygon.size());
  for (const Point& p : polygon) path.push_back({to_boolean_grid(p.x), to_boolean_grid(p.y)});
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

// Rings of fewer than three points enclose nothing and are left out.
cl::Paths ring_paths(const std::vector<std::vector<Vec2>>& rings) {
  cl::Paths paths;
  paths.reserve(rings.size());
  for (const std::vector<Vec2>& ring : rings) {
    if (ring.size() >= 3) paths.push_back(to_path(ring));
  }
  return paths;
}

// The library closes every path: the last point joins the first.
template <class F>
void for_each_edge(const cl::Paths& paths, F&& f) {
  for (const cl::Path& path : paths) {
    for (size_t i = 0; i < path.size(); ++i) f(path[i], path[(i + 1) % path.size()]);
  }
}

size_t edge_count(const cl::Paths& paths) {
  size_t edges = 0;
  for (const cl::Path& path : paths) edges += path.size();
  return edges;
}

constexpr size_t kEdgesPerCancelPoint = 1 << 16;

uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t saturating_mul(uint64_t a, uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// The sweep's own share: at every height where a vertex lies the library
// walks its list of the edges crossing that height, and again for each
// vertex there that starts, ends or runs flat (it finds the vertex's place
// in that list by walking it).
uint64_t sweep_work(const cl::Paths& paths, uint64_t stop_past) {
  std::vector<int64_t> bottoms, tops, heights, turns;
  const size_t edges = edge_count(paths);
  bottoms.reserve(edges), tops.reserve(edges), heights.reserve(edges);
  for_each_edge(paths, [&](const cl::IntPoint& a, const cl::IntPoint& b) {
    if (a.Y == b.Y) return;
    bottoms.push_back(std::min(a.Y, b.Y));
    tops.push_back(std::max(a.Y, b.Y));
  });
  for (const cl::Path& path : paths) {
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
      const int64_t y = path[i].Y, before = path[(i + n - 1) % n].Y, after = path[(i + 1) % n].Y;
      heights.push_back(y);
      if ((before >= y && after >= y) || (before <= y && after <= y)) turns.push_back(y);
    }
  }
  std::sort(bottoms.begin(), bottoms.end());
  std::sort(tops.begin(), tops.end());
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  // The edges whose span holds y, its two ends included.
  auto crossing = [&](int64_t y) {
    const auto started = std::upper_bound(bottoms.begin(), bottoms.end(), y) - bottoms.begin();
    const auto ended = std::lower_bound(tops.begin(), tops.end(), y) - tops.begin();
    return static_cast<uint64_t>(started - ended);
  };
  uint64_t work = 0;
  for (size_t i = 0; i < heights.size() + turns.size(); ++i) {
    if (i % kEdgesPerCancelPoint == 0) cancel_point();
    const int64_t y = i < heights.size() ? heights[i] : turns[i - heights.size()];
    work = saturating_add(work, crossing(y));
    if (work > stop_past) break;
  }
  return work;
}

// Counts by position on a compressed axis, with prefix sums.
class Fenwick {
 public:
  explicit Fenwick(size_t n) : tree_(n + 1, 0) {}
  void add(size_t i, int64_t v) {
    for (++i; i < tree_.size(); i += i & (~i + 1)) tree_[i] += v;
  }
  // The count at positions 0..i.
  int64_t prefix(size_t i) const {
    int64_t sum = 0;
    for (++i; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<int64_t> tree_;
};

// The pairs of edges whose bounding boxes overlap with some area or cross
// (touching at a side or a corner does not count): every crossing of two
// edges is one of them, and each crossing adds output points and joins that
// the library resolves by walking its output rings. A sweep upward keeps the
// edges spanning the current height, counted by where their boxes start and
// end across.
uint64_t overlapping_pairs(const cl::Paths& paths, uint64_t stop_past) {
  // Bottom, top, and the places of the left and right sides among all x.
  struct Box {
    int64_t y0, y1;
    size_t x0, x1;
  };
  const size_t edges = edge_count(paths);
  std::vector<int64_t> xs;
  xs.reserve(edges);
  for (const cl::Path& path : paths)
    for (const cl::IntPoint& p : path) xs.push_back(p.X);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto at = [&](int64_t x) {
    return static_cast<size_t>(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
  };
  std::vector<Box> boxes;
  boxes.reserve(edges);
  for_each_edge(paths, [&](const cl::IntPoint& a, const cl::IntPoint& b) {
    boxes.push_back({std::min(a.Y, b.Y), std::max(a.Y, b.Y), at(std::min(a.X, b.X)),
                     at(std::max(a.X, b.X))});
  });
  // Flat edges first at a height: they share no area with the upright
  // edges starting there.
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
    if (a.y0 != b.y0) return a.y0 < b.y0;
    return (a.y0 != a.y1) < (b.y0 != b.y1);
  });
  Fenwick by_right(xs.size()), by_left(xs.size());
  std::vector<int64_t> upright_at(xs.size(), 0);  // boxes of no width, by x
  using Top = std::pair<int64_t, size_t>;
  std::priority_queue<Top, std::vector<Top>, std::greater<>> tops;
  int64_t active = 0;
  uint64_t pairs = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i % kEdgesPerCancelPoint == 0) cancel_point();
    const Box& e = boxes[i];
    while (!tops.empty() && tops.top().first <= e.y0) {
      const Box& gone = boxes[tops.top().second];
      tops.pop();
      by_right.add(gone.x1, -1), by_left.add(gone.x0, -1), --active;
      if (gone.x0 == gone.x1) --upright_at[gone.x0];
    }
    const int64_t left_of = by_right.prefix(e.x0);
    const int64_t right_of = active - (e.x1 > 0 ? by_left.prefix(e.x1 - 1) : 0);
    // A box of no width at e's own single x is both left and right of it.
    const int64_t both = e.x0 == e.x1 ? upright_at[e.x0] : 0;
    pairs = saturating_add(pairs, static_cast<uint64_t>(active - left_of - right_of + both));
    if (pairs > stop_past) break;
    by_right.add(e.x1, 1), by_left.add(e.x0, 1), ++active;
    if (e.x0 == e.x1) ++upright_at[e.x0];
    tops.push({e.y1, i});
  }
  return pairs;
}

// The pairs of upright edges on one x, or of flat edges on one y, that
// share a stretch: the library joins such edges along their common part by
// walking its output rings, the dearest of its steps (a few hundred copies
// of one square take it seconds). The box sweep above leaves them out.
uint64_t collinear_pairs(const cl::Paths& paths, uint64_t stop_past) {
  // The line's place, then the stretch along it.
  struct Stretch {
    int64_t line, lo, hi;
  };
  std::vector<Stretch> upright, flat;
  for_each_edge(paths, [&](const cl::IntPoint& a, const cl::IntPoint& b) {
    if (a.X == b.X && a.Y != b.Y) upright.push_back({a.X, std::min(a.Y, b.Y), std::max(a.Y, b.Y)});
    if (a.Y == b.Y && a.X != b.X) flat.push_back({a.Y, std::min(a.X, b.X), std::max(a.X, b.X)});
  });
  uint64_t pairs = 0;
  for (std::vector<Stretch>* stretches : {&upright, &flat}) {
    std::sort(stretches->begin(), stretches->end(), [](const Stretch& a, const Stretch& b) {
      return a.line != b.line ? a.line < b.line : a.lo < b.lo;
    });
    // The ends of the stretches on the current line that began before.
    std::priority_queue<int64_t, std::vector<int64_t>, std::greater<>> ends;
    for (size_t i = 0; i < stretches->size(); ++i) {
      if (i % kEdgesPerCancelPoint == 0) cancel_point();
      const Stretch& s = (*stretches)[i];
      if (i > 0 && (*stretches)[i - 1].line != s.line) ends = {};
      while (!ends.empty() && ends.top() <= s.lo) ends.pop();
      pairs = saturating_add(pairs, ends.size());
      if (pairs > stop_past) return pairs;
      ends.push(s.hi);
    }
  }
  return pairs;
}

// What the union of `paths` costs the library, in steps of the sweep's walk
// (a few nanoseconds each), counted before the call; past `stop_past` the
// count stops. Timed on many overlapping squares (strewn, or copies of a
// few), nested rings, stars crossing themselves, combs and rows of
// glyph-like rings, pixels side by side: besides the sweep's walk, each
// edge costs about a hundred steps, each pair of edges that may cross about
// a thousand (a crossing's output points and joins), and each pair sharing
// a stretch half a step for each output point it may walk (the edges, and
// two per crossing).
uint64_t union_work(const cl::Paths& paths, uint64_t stop_past) {
  constexpr uint64_t kPerEdge = 100, kPerPair = 1000;
  const uint64_t edges = edge_count(paths);
  uint64_t work = saturating_mul(edges, kPerEdge);
  if (work > stop_past) return work;
  work = saturating_add(work, sweep_work(paths, stop_past - work));
  if (work > stop_past) return work;
  const uint64_t pairs = overlapping_pairs(paths, (stop_past - work) / kPerPair);
  work = saturating_add(work, saturating_mul(pairs, kPerPair));
  if (work > stop_past) return work;
  const uint64_t per_shared = std::max<uint64_t>(saturating_add(edges / 2, pairs), 1);
  const uint64_t shared = collinear_pairs(paths, (stop_past - work) / per_shared);
  return saturating_add(work, saturating_mul(shared, per_shared));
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
  const cl::Paths paths{to_path(subject), to_path(clip)};
  if (union_work(paths, kMaxBooleanWork) > kMaxBooleanWork) {
    return {BooleanOutcome::TooComplex, {}};
  }
  cl::PolyTree tree;
  // The library reports bad input (coordinates out of range, internal
  // inconsistencies) by throwing; nothing of that may leave this file.
  try {
    cl::Clipper clipper;
    clipper.AddPath(paths[0], cl::ptSubject, true);
    clipper.AddPath(paths[1], cl::ptClip, true);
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

EvenOddJoin even_odd_as_non_zero(const std::vector<std::vector<Vec2>>& rings) {
  const cl::Paths paths = ring_paths(rings);
  if (union_work(paths, kMaxBooleanWork) > kMaxBooleanWork) {
    return {EvenOddJoin::Outcome::TooComplex, {}};
  }
  cl::Paths solution;
  try {
    cl::Clipper clipper;
    for (const cl::Path& path : paths) clipper.AddPath(path, cl::ptSubject, true);
    if (!clipper.Execute(cl::ctUnion, solution, cl::pftEvenOdd, cl::pftEvenOdd))
      return {EvenOddJoin::Outcome::Failed, {}};
  } catch (...) {
    return {EvenOddJoin::Outcome::Failed, {}};
  }
  // The library turns holes against their outer rings, so under the non-zero
  // rule a hole cancels its ring; the ways to and from each ring's start run
  // both ways along one line and enclose nothing.
  EvenOddJoin joined{EvenOddJoin::Outcome::Joined, {}};
  std::vector<Vec2>& out = joined.points;
  for (const cl::Path& path : solution) {
    const std::vector<Vec2> ring = from_path(path);
    if (ring.size() < 4) continue;
    const bool first = out.empty();
    out.insert(out.end(), ring.begin(), ring.end());
    if (!first) out.push_back(out.front());
  }
  return joined;
}

}  // namespace morv
