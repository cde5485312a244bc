// Index: basics · cleaning · simplicity test · ear clipping · hole bridges ·
// slab fill.
#include "render/ring_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morv::ring {
namespace {

// Exact comparison is enough for bridge ends, since bridge_holes copies those points without
// computing them anew.
bool same(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }

Vec2 to_vec2(Pt p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Only a bounding box test: it answers for the segment just when the caller already knows that p
// lies on its line, as segments_intersect does from a zero cross product.
bool on_segment(Pt a, Pt b, Pt p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Compares signs instead of multiplying, so two tiny values cannot underflow to zero and hide a
// crossing. Zero is opposite to nothing.
bool opposite(double a, double b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

// Closed segments: touching and collinear overlap count as intersecting.
bool segments_intersect(Pt a1, Pt a2, Pt b1, Pt b2) {
  // d1 and d2 tell on which side of line b the ends of a lie, d3 and d4 the reverse. Both pairs
  // must differ for a proper crossing; a zero means an end lies on the other line and is then
  // checked against its extent.
  const double d1 = cross(b1, b2, a1);
  const double d2 = cross(b1, b2, a2);
  const double d3 = cross(a1, a2, b1);
  const double d4 = cross(a1, a2, b2);
  if (opposite(d1, d2) && opposite(d3, d4)) return true;
  return (d1 == 0 && on_segment(b1, b2, a1)) || (d2 == 0 && on_segment(b1, b2, a2)) ||
         (d3 == 0 && on_segment(a1, a2, b1)) || (d4 == 0 && on_segment(a1, a2, b2));
}

// Expects a, b, c in positive turn. Points on the border count as inside, so a vertex touching a
// candidate ear blocks it.
bool point_in_triangle(Pt a, Pt b, Pt c, Pt p) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

// ------------------------------------------------------------------ basics

double cross(Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Twice the area, with the sign giving the direction: (0,0), (2,0), (2,1), (0,1) gives 4, and the
// same points reversed give -4.
double signed_area2(const Ring& r) {
  double sum = 0;
  for (size_t i = 0, n = r.size(); i < n; ++i) {
    const Pt a = r[i];
    const Pt b = r[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

// ---------------------------------------------------------------- cleaning

Ring clean_ring(const Ring& in) {
  Ring out;
  out.reserve(in.size());
  for (const Pt p : in) {
    // The repeat test runs before and after the pops. When the path goes from A to B and straight
    // back to A, B is popped as collinear and the new A then equals the last point kept, so the
    // spike vanishes.
    if (!out.empty() && same(out.back(), p)) continue;
    while (out.size() >= 2 && cross(out[out.size() - 2], out.back(), p) == 0) out.pop_back();
    if (!out.empty() && same(out.back(), p)) continue;
    out.push_back(p);
  }
  // The pass above never looks across the seam from the last point to the first. Each removal
  // there can line up another triple, hence the loop until nothing changes.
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
  // What is left encloses no area, so callers get an empty ring instead of a point or a line.
  if (out.size() < 3) out.clear();
  return out;
}

// --------------------------------------------------------- simplicity test

// Sweeps over x so that only edges with overlapping x ranges are compared.
bool rings_simple_and_apart(const std::vector<Ring>& rings) {
  struct Edge {
    double min_x, max_x;
    size_t ring, i;
  };
  std::vector<Edge> edges;
  for (size_t k = 0; k < rings.size(); ++k) {
    const Ring& r = rings[k];
    for (size_t i = 0; i < r.size(); ++i) {
      const Pt a = r[i];
      const Pt b = r[(i + 1) % r.size()];
      edges.push_back({std::min(a.x, b.x), std::max(a.x, b.x), k, i});
    }
  }
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.min_x < b.min_x; });
  const auto ends = [&](const Edge& e) {
    const Ring& r = rings[e.ring];
    return std::pair{r[e.i], r[(e.i + 1) % r.size()]};
  };
  std::vector<Edge> active;
  for (const Edge& e : edges) {
    // Edges arrive by rising min_x, so one that ends left of the current edge cannot meet a later
    // one either. The strict comparison keeps edges that only touch in x.
    std::erase_if(active, [&](const Edge& a) { return a.max_x < e.min_x; });
    const auto [e1, e2] = ends(e);
    const size_t n = rings[e.ring].size();
    for (const Edge& a : active) {
      // Neighbouring edges share an end, which segments_intersect would report. In a triangle each
      // edge borders both others, hence n <= 3. A neighbour folded back on itself goes unnoticed
      // here; clean_ring removes such folds.
      const bool neighbours =
          a.ring == e.ring && (n <= 3 || (a.i + 1) % n == e.i || (e.i + 1) % n == a.i);
      const auto [a1, a2] = ends(a);
      if (!neighbours && segments_intersect(e1, e2, a1, a2)) return false;
    }
    active.push_back(e);
  }
  // True also for rings nested without touching; inside_ring is what tells nesting apart.
  return true;
}

bool inside_ring(const Ring& r, Pt p) {
  int winding = 0;
  for (size_t i = 0, n = r.size(); i < n; ++i) {
    const Pt a = r[i];
    const Pt b = r[(i + 1) % n];
    // Each edge covers its lower end but not its upper one, so a vertex level with p is not
    // counted twice. On the ring itself the answer depends on the side: for the square from 0 to
    // 2, (0,1) is inside and (2,1) is not.
    if (a.y <= p.y) {
      if (b.y > p.y && cross(a, b, p) > 0) ++winding;
    } else if (b.y <= p.y && cross(a, b, p) < 0) {
      --winding;
    }
  }
  return winding != 0;
}

// ------------------------------------------------------------ ear clipping

double ear_clip(Ring ring, std::vector<Triangle2>& out) {
  double area2 = 0;
  if (ring.size() < 3) return area2;
  // The ear tests read a positive cross product as a convex corner, so the ring has to run in the
  // positive direction. It is held by value and can be turned freely.
  if (signed_area2(ring) < 0) std::reverse(ring.begin(), ring.end());
  const size_t n = ring.size();
  // The remaining polygon is a linked list over indices: cutting an ear relinks two entries and
  // leaves the points where they are.
  std::vector<size_t> prev(n), next(n);
  for (size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  // Whether an edge leaving corner o towards q enters the triangle, whose
  // angle at o runs from `from` to `to`.
  const auto enters = [](Pt o, Pt from, Pt to, Pt q) {
    return cross(o, from, q) > 0 && cross(o, q, to) > 0;
  };
  const auto is_ear = [&](size_t ia, size_t ib, size_t ic) {
    const Pt a = ring[ia], b = ring[ib], c = ring[ic];
    // Reflex and flat corners cannot be ears. For the rest, every remaining vertex other than the
    // three corners is checked, stopping at the first that blocks.
    if (cross(a, b, c) <= 0) return false;
    for (size_t k = next[ic]; k != ia; k = next[k]) {
      const Pt p = ring[k];
      // The two copies of a bridge end: the other copy blocks the ear only
      // when one of its edges runs into the triangle.
      const Pt q0 = ring[prev[k]], q1 = ring[next[k]];
      if (same(p, a)) {
        if (enters(a, b, c, q0) || enters(a, b, c, q1)) return false;
      } else if (same(p, b)) {
        if (enters(b, c, a, q0) || enters(b, c, a, q1)) return false;
      } else if (same(p, c)) {
        if (enters(c, a, b, q0) || enters(c, a, b, q1)) return false;
      } else if (point_in_triangle(a, b, c, p)) {
        return false;
      }
    }
    return true;
  };
  // Cutting ears can leave a vertex in line with its new neighbours; such a
  // vertex is never an ear and is dropped once no ear is left (it encloses
  // nothing). Without either, rounding has left no ear: stop.
  size_t remaining = n;
  size_t i = 0;
  // Counts corners passed in a row without a cut. A full round without an ear switches drop_flat
  // on; a further full round without a flat corner ends the clipping.
  size_t misses = 0;
  bool drop_flat = false;
  while (remaining >= 3) {
    const size_t a = prev[i];
    const size_t c = next[i];
    const double turn = cross(ring[a], ring[i], ring[c]);
    const bool ear = !drop_flat && is_ear(a, i, c);
    if (!ear && !(drop_flat && turn == 0)) {
      i = c;
      if (++misses >= remaining) {
        // The returned sum covers only the triangles emitted so far, so after an early stop it can
        // fall short of the ring's signed_area2.
        if (drop_flat) return area2;
        drop_flat = true;
        misses = 0;
      }
      continue;
    }
    if (ear) {
      out.push_back({to_vec2(ring[a]), to_vec2(ring[i]), to_vec2(ring[c])});
      // turn is twice the area of this ear. Flat corners are unlinked without a triangle and add
      // nothing.
      area2 += turn;
    }
    next[a] = c;
    prev[c] = a;
    --remaining;
    i = c;
    misses = 0;
    // A removal changes two corners, so ears are looked for again before another flat corner is
    // dropped.
    drop_flat = false;
  }
  return area2;
}

// ------------------------------------------------------------ hole bridges

namespace {

// Whether the direction from ring vertex k towards p lies strictly inside
// the angle the ring makes at k, on its filled side.
bool locally_inside(const Ring& r, size_t k, Pt p) {
  const size_t n = r.size();
  const Pt a = r[k];
  const Pt before = r[(k + n - 1) % n];
  const Pt after = r[(k + 1) % n];
  // At a convex corner p must lie between both edges; at a reflex one it must only avoid the
  // unfilled wedge. For the square (0,0), (2,0), (2,2), (0,2) at its first corner, (1,1) passes
  // and (-1,1) fails the second test.
  if (cross(before, a, after) > 0) return cross(a, p, after) < 0 && cross(a, before, p) < 0;
  return cross(a, p, before) > 0 || cross(a, after, p) > 0;
}

bool crosses_any_edge(const Ring& r, Pt m, Pt v) {
  for (size_t i = 0, n = r.size(); i < n; ++i) {
    const Pt a = r[i];
    const Pt b = r[(i + 1) % n];
    // Edges that end at either end of the bridge would count as touching it. They are matched by
    // coordinates, which also covers the doubled vertices of earlier bridges; locally_inside
    // judges the directions at those ends instead.
    if (same(a, v) || same(b, v) || same(a, m) || same(b, m)) continue;
    if (segments_intersect(m, v, a, b)) return true;
  }
  return false;
}

}  // namespace

std::optional<Ring> bridge_holes(Ring ring, std::vector<Ring> holes) {
  if (signed_area2(ring) < 0) std::reverse(ring.begin(), ring.end());
  // Holes run against the outer ring, so the filled side lies on the same hand along both and
  // locally_inside works for either.
  for (auto& h : holes) {
    if (signed_area2(h) > 0) std::reverse(h.begin(), h.end());
  }
  const auto right_most = [](const Ring& h) {
    return static_cast<size_t>(
        std::max_element(h.begin(), h.end(), [](Pt a, Pt b) { return a.x < b.x; }) - h.begin());
  };
  // Holes go in from right to left, by their right-most points. Each hole must have at least one
  // point, since that point is read here.
  std::sort(holes.begin(), holes.end(),
            [&](const Ring& a, const Ring& b) { return a[right_most(a)].x > b[right_most(b)].x; });
  for (size_t hi = 0; hi < holes.size(); ++hi) {
    const Ring& hole = holes[hi];
    const size_t m = right_most(hole);
    const Pt mp = hole[m];
    std::vector<size_t> order(ring.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    const auto dist2 = [&](size_t k) {
      const double dx = ring[k].x - mp.x, dy = ring[k].y - mp.y;
      return dx * dx + dy * dy;
    };
    // Nearest vertices are tried first. The stable sort leaves equally distant ones in ring order,
    // so the same input gives the same bridge.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return dist2(a) < dist2(b); });
    size_t chosen = ring.size();
    for (const size_t k : order) {
      const Pt v = ring[k];
      if (!locally_inside(ring, k, mp) || !locally_inside(hole, m, v)) continue;
      bool blocked = crosses_any_edge(ring, mp, v);
      // Starts at hi, so the hole's own edges and the holes still waiting are tested; earlier
      // holes are already part of the ring.
      for (size_t other = hi; !blocked && other < holes.size(); ++other) {
        blocked = crosses_any_edge(holes[other], mp, v);
      }
      if (!blocked) {
        chosen = k;
        break;
      }
    }
    // No vertex can be reached without crossing an edge, so the whole call gives up, including
    // bridges already made.
    if (chosen == ring.size()) return std::nullopt;
    Ring joined;
    joined.reserve(ring.size() + hole.size() + 2);
    joined.insert(joined.end(), ring.begin(), ring.begin() + static_cast<ptrdiff_t>(chosen) + 1);
    // Goes once round the hole and repeats its start, then returns to the chosen vertex. The
    // bridge is thus walked both ways and encloses nothing: a ring of 4 and a hole of 4 make 10
    // vertices, with both bridge ends doubled as ear_clip expects.
    for (size_t j = 0; j <= hole.size(); ++j) joined.push_back(hole[(m + j) % hole.size()]);
    joined.push_back(ring[chosen]);
    joined.insert(joined.end(), ring.begin() + static_cast<ptrdiff_t>(chosen) + 1, ring.end());
    ring = std::move(joined);
  }
  return ring;
}

// -------------------------------------------------------------- slab fill

void fill_slabs(const std::vector<Ring>& rings, std::vector<Triangle2>& out) {
  // Cuts the plane into horizontal slabs at every vertex height and every crossing. Inside a slab
  // no two edges cross, so the area between neighbouring edges is a trapezoid; this works for
  // rings that cross themselves or each other.
  struct Edge {
    Pt top, bottom;  // top.y < bottom.y
    int winding;
  };
  std::vector<Edge> edges;
  std::vector<double> ys;
  for (const Ring& ring : rings) {
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
      const Pt a = ring[i];
      const Pt b = ring[(i + 1) % n];
      ys.push_back(a.y);
      // The sign records the direction along y. Horizontal edges are left out, as they bound no
      // trapezoid, but their height is already in ys.
      if (a.y < b.y) edges.push_back({a, b, 1});
      if (b.y < a.y) edges.push_back({b, a, -1});
    }
  }
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.top.y < b.top.y; });
  // Edges sorted by top: the inner loop stops at the first edge starting
  // below the current one's bottom.
  for (size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    for (size_t j = i + 1; j < edges.size() && edges[j].top.y < e.bottom.y; ++j) {
      const Edge& f = edges[j];
      if (std::max(e.top.x, e.bottom.x) < std::min(f.top.x, f.bottom.x) ||
          std::max(f.top.x, f.bottom.x) < std::min(e.top.x, e.bottom.x)) {
        continue;
      }
      const double d1 = cross(f.top, f.bottom, e.top);
      const double d2 = cross(f.top, f.bottom, e.bottom);
      // Only proper crossings need a new height; where edges meet at a vertex, that height is
      // listed already.
      if (opposite(d1, d2) &&
          opposite(cross(e.top, e.bottom, f.top), cross(e.top, e.bottom, f.bottom))) {
        // d1 / (d1 - d2) is how far along e the crossing lies: 4 and -4 give one half. The signs
        // differ, so the divisor is not zero.
        ys.push_back(e.top.y + d1 / (d1 - d2) * (e.bottom.y - e.top.y));
      }
    }
  }
  std::sort(ys.begin(), ys.end());
  // Without repeats every slab has a height above zero.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  const auto x_at = [](const Edge& e, double y) {
    return e.top.x + (y - e.top.y) * (e.bottom.x - e.top.x) / (e.bottom.y - e.top.y);
  };
  const auto emit = [&](Pt a, Pt b, Pt c) {
    // Where two edges meet on a slab's border the trapezoid shrinks to a triangle, and its other
    // half is dropped here.
    if (cross(a, b, c) != 0) out.push_back({to_vec2(a), to_vec2(b), to_vec2(c)});
  };
  struct Span {
    double mid, x0, x1;
    int winding;
  };
  std::vector<const Edge*> active;
  std::vector<Span> spans;
  size_t next_edge = 0;
  for (size_t s = 0; s + 1 < ys.size(); ++s) {
    const double y0 = ys[s];
    const double y1 = ys[s + 1];
    // Every edge end is a slab border, so an edge left in the list spans the whole slab and x_at
    // stays within its ends.
    std::erase_if(active, [&](const Edge* e) { return e->bottom.y <= y0; });
    for (; next_edge < edges.size() && edges[next_edge].top.y <= y0; ++next_edge) {
      active.push_back(&edges[next_edge]);
    }
    spans.clear();
    // Edges may meet on the slab's borders, where their order is undecided; halfway down they are
    // apart.
    const double ym = (y0 + y1) / 2;
    for (const Edge* e : active) {
      spans.push_back({x_at(*e, ym), x_at(*e, y0), x_at(*e, y1), e->winding});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.mid < b.mid; });
    int winding = 0;
    for (size_t k = 0; k + 1 < spans.size(); ++k) {
      // Adds up the edges to the left of the gap after span k, and fills wherever the sum is not
      // zero. Two nested rings running the same way give 2 inside the inner one, which is filled;
      // opposite directions give 0, a hole.
      winding += spans[k].winding;
      if (winding == 0) continue;
      const Span& l = spans[k];
      const Span& r = spans[k + 1];
      emit({l.x0, y0}, {r.x0, y0}, {r.x1, y1});
      emit({l.x0, y0}, {r.x1, y1}, {l.x1, y1});
    }
  }
}

}  // namespace morv::ring
