/*
 * Turns the attributes of rectangles, ellipses, lines and point lists into Move, Line, Cubic and
 * Close segments. The small helpers narrow doubles to the tree's float points, so the geometry
 * itself is worked out in double. Rounded corners and ellipses go through append_arc, which takes
 * its start point as an argument and emits no Move, so each arc must begin exactly where the
 * outline last ended.
 */
#include "io/svg/svg_shapes.hpp"

#include <algorithm>
#include <cmath>

#include "io/svg/svg_path_data.hpp"

namespace morv::svg {
namespace {

Vec2 pt(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }
Segment move(double x, double y) { return {SegmentKind::Move, {pt(x, y)}}; }
Segment line(double x, double y) { return {SegmentKind::Line, {pt(x, y)}}; }
Segment close() { return {SegmentKind::Close, {}}; }

bool finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

std::vector<Segment> rect_outline(double x, double y, double w, double h,
                                  std::optional<double> rx, std::optional<double> ry) {
  // Written as !(w > 0.0) so that a NaN side is refused along with zero and negative ones.
  if (!(w > 0.0) || !(h > 0.0) || !finite({x, y, w, h})) return {};
  // A missing, negative or NaN radius counts as not given (-1), and one given
  // radius serves both axes. Plain doubles rather than optionals reset in
  // place: GCC's -O1 flow analysis cannot follow the latter into std::min.
  double rxv = rx && *rx >= 0.0 ? *rx : -1.0;
  double ryv = ry && *ry >= 0.0 ? *ry : -1.0;
  if (rxv < 0.0) rxv = std::max(ryv, 0.0);
  if (ryv < 0.0) ryv = rxv;
  // Limited only after the sharing: rx = 30 alone on a 100 by 20 rectangle gives radii 30 and 10.
  rxv = std::min(rxv, w / 2.0);
  ryv = std::min(ryv, h / 2.0);
  if (!(rxv > 0.0) || !(ryv > 0.0)) {
    return {move(x, y), line(x + w, y), line(x + w, y + h), line(x, y + h), close()};
  }
  std::vector<Segment> out{move(x + rxv, y), line(x + w - rxv, y)};
  append_arc(out, {x + w - rxv, y}, rxv, ryv, 0.0, false, true, {x + w, y + ryv});
  out.push_back(line(x + w, y + h - ryv));
  append_arc(out, {x + w, y + h - ryv}, rxv, ryv, 0.0, false, true, {x + w - rxv, y + h});
  out.push_back(line(x + rxv, y + h));
  append_arc(out, {x + rxv, y + h}, rxv, ryv, 0.0, false, true, {x, y + h - ryv});
  out.push_back(line(x, y + ryv));
  append_arc(out, {x, y + ryv}, rxv, ryv, 0.0, false, true, {x + rxv, y});
  out.push_back(close());
  return out;
}

std::vector<Segment> ellipse_outline(double cx, double cy, double rx, double ry) {
  if (!(rx > 0.0) || !(ry > 0.0) || !finite({cx, cy, rx, ry})) return {};
  // Four quarter arcs, because append_arc adds nothing when its end points are equal, as those of
  // a full turn would be.
  std::vector<Segment> out{move(cx + rx, cy)};
  append_arc(out, {cx + rx, cy}, rx, ry, 0.0, false, true, {cx, cy + ry});
  append_arc(out, {cx, cy + ry}, rx, ry, 0.0, false, true, {cx - rx, cy});
  append_arc(out, {cx - rx, cy}, rx, ry, 0.0, false, true, {cx, cy - ry});
  append_arc(out, {cx, cy - ry}, rx, ry, 0.0, false, true, {cx + rx, cy});
  out.push_back(close());
  return out;
}

std::vector<Segment> line_outline(double x1, double y1, double x2, double y2) {
  return {move(x1, y1), line(x2, y2)};
}

std::vector<Segment> poly_outline(std::string_view points, bool closed, size_t max_segments) {
  std::vector<Segment> out;
  NumberScanner scan(points);
  while (out.size() < max_segments) {
    auto x = scan.number();
    if (!x) break;
    auto y = scan.number();
    if (!y) break;
    out.push_back(out.empty() ? move(*x, *y) : line(*x, *y));
  }
  // The close counts against the bound as well, so a list that has filled it stays open.
  if (closed && !out.empty() && out.size() < max_segments) out.push_back(close());
  return out;
}

}  // namespace morv::svg
