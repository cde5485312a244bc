/*
 * Measures a mesh's bounding box and the summed area of its triangles, overlaps included.
 */
#include "render/stroke_mesh.hpp"

#include <cmath>
#include <limits>

namespace morv {

StrokeMeshMeasures measure_stroke_mesh(const StrokeMesh& mesh) {
  const std::vector<Vec2>& p = mesh.positions;
  if (p.empty()) return {};
  constexpr float inf = std::numeric_limits<float>::infinity();
  StrokeMeshMeasures m{inf, inf, -inf, -inf, 0.0f};
  for (const Vec2& v : p) {
    m.x0 = std::fmin(m.x0, v.x);
    m.y0 = std::fmin(m.y0, v.y);
    m.x1 = std::fmax(m.x1, v.x);
    m.y1 = std::fmax(m.y1, v.y);
  }
  double area = 0.0;
  const std::vector<uint32_t>& t = mesh.indices;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    const Vec2 a = p[t[i]], b = p[t[i + 1]], c = p[t[i + 2]];
    // The cross product is twice the triangle's area, and fabs keeps opposite windings from
    // cancelling: (0,0), (4,0), (0,3) add 12, halved to 6 below.
    area += std::fabs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)));
  }
  m.area = static_cast<float>(area / 2.0);
  return m;
}

}  // namespace morv
