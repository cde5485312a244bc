/*
 * Turns a stroke's points into triangles in document space and passes them, moved to screen space,
 * to a painter. stroke_mesh picks the route: filled strokes become an outline fill, while others
 * are first resampled into positions with half-widths and then built as quads plus discs when
 * opaque, or as one shared-edge strip when translucent. stroke_mesh_size predicts the result from
 * the points by the same case order and the same step and width helpers, so a change to either
 * side has to be made in the other. The long loops call cancel_point so that a job can stop in the
 * middle.
 */
#include "render/ribbon.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "jobs/cancel_point.hpp"
#include "base/num.hpp"
#include "render/outline_fill.hpp"

namespace morv {
namespace {

// push_disc builds its fan from this number and stroke_mesh_size counts with the two derived from
// it: 14 rim points give 15 vertices and 42 indices.
constexpr int kDiscRim = 14;
constexpr uint64_t kDiscVertices = kDiscRim + 1, kDiscIndices = 3 * kDiscRim;

// A disc narrower than this is left out: the quads alone draw the joint.
bool disc_drawn(float half_width) { return half_width >= 0.75f; }

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The floor keeps hairlines visible: a width of 0.4 gives 0.5, not 0.2. A width of 1.5 gives 0.75,
// the smallest half-width that still gets a disc.
float point_half_width(float width) { return nan_max(width * 0.5f, 0.5f); }

uint32_t index_of(size_t n) { return static_cast<uint32_t>(n); }

// Each triangle brings its own three vertices and shares none, so a filled mesh has as many
// vertices as indices.
void push_triangle(StrokeMesh& mesh, Vec2 a, Vec2 b, Vec2 c) {
  const uint32_t v = index_of(mesh.positions.size());
  mesh.positions.insert(mesh.positions.end(), {a, b, c});
  mesh.indices.insert(mesh.indices.end(), {v, v + 1, v + 2});
}

// Fewer than three points enclose nothing and give an empty mesh. The centre tried for the fan is
// the mean of the points, not the centre of the area, so dense runs of points pull it towards
// them.
StrokeMesh filled_mesh(std::span<const StrokePoint> points) {
  StrokeMesh mesh;
  const size_t n = points.size();
  if (n < 3) return mesh;
  std::vector<Vec2> outline;
  outline.reserve(n);
  Vec2 sum;
  for (const auto& p : points) {
    outline.push_back(p.pos);
    sum = sum + p.pos;
  }
  const Vec2 centroid{sum.x / static_cast<float>(n), sum.y / static_cast<float>(n)};
  if (centroid_fan_is_exact(outline, centroid)) {
    mesh.positions.reserve(3 * (n - 1));
    mesh.indices.reserve(3 * (n - 1));
    // The fan makes n - 1 triangles, one per stored edge, and none for the step from the last
    // point back to the first. stroke_mesh_size relies on this count.
    for (size_t i = 0; i + 1 < n; ++i) push_triangle(mesh, centroid, outline[i], outline[i + 1]);
    return mesh;
  }
  for (const Triangle2& t : triangulate_outline(outline)) push_triangle(mesh, t[0], t[1], t[2]);
  return mesh;
}

// Coincident points have no direction; +x stands in for it, which avoids a division by zero and
// keeps NaN out of the vertices.
Vec2 unit_or_x(Vec2 v) {
  const float len = length(v);
  if (len < 1e-6f) return {1.0f, 0.0f};
  return {v.x / len, v.y / len};
}

// One strip, two vertices per sample, so that a translucent stroke never
// covers a pixel twice.
StrokeMesh translucent_strip(std::span<const RibbonSample> s) {
  StrokeMesh mesh;
  const size_t n = s.size();
  if (n == 0) return mesh;
  // strip_vertices needs a neighbour to take a direction from, so a lone sample becomes a dot
  // instead, or nothing when it is too thin for a disc.
  if (n == 1) {
    push_disc(mesh, s[0].pos, s[0].half_width);
    return mesh;
  }
  mesh.positions.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    const auto [left, right] = strip_vertices(s, i);
    mesh.positions.push_back(left);
    mesh.positions.push_back(right);
  }
  mesh.indices.reserve(6 * (n - 1));
  for (size_t l = 0; l + 1 < n; ++l) {
    const uint32_t v = index_of(2 * l);
    // Segment l joins vertices 2l and 2l + 1 to the next pair: l = 1 gives the triangles 2, 3, 4
    // and 3, 5, 4. Neighbouring segments share those vertices, so there is no overlap at the
    // joint.
    mesh.indices.insert(mesh.indices.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
  }
  return mesh;
}

// sRGB transfer in 32-bit floats, with the linear segment below byte 10.
float srgb_to_linear(uint8_t v) {
  // The constants are the sRGB ones multiplied by 255, so the byte goes in unscaled: 255 gives
  // 269.025 / 269.025 = 1.
  const float f = v;
  if (v <= 10) return f / 3294.6f;
  return std::pow((f + 14.025f) / 269.025f, 2.4f);
}

uint8_t linear_to_srgb(float x) {
  // Written as a negated test so that NaN also ends here as 0 instead of falling through to 255.
  if (!(x > 0.0f)) return 0;
  if (x <= 0.0031308f) return round_byte(x * 3294.6f);
  if (x <= 1.0f) return round_byte(269.025f * std::pow(x, 1.0f / 2.4f) - 14.025f);
  return 255;
}

}  // namespace

void push_disc(StrokeMesh& mesh, Vec2 centre, float radius) {
  if (!disc_drawn(radius)) return;
  const uint32_t c = index_of(mesh.positions.size());
  mesh.positions.push_back(centre);
  for (int k = 0; k < kDiscRim; ++k) {
    const float a = static_cast<float>(k) / static_cast<float>(kDiscRim) * kTwoPiF;
    mesh.positions.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  // This loop makes 13 of the 14 triangles; the last one, below, joins rim point 14 back to rim
  // point 1.
  for (uint32_t k = 1; k < kDiscRim; ++k)
    mesh.indices.insert(mesh.indices.end(), {c, c + k, c + k + 1});
  mesh.indices.insert(mesh.indices.end(), {c, c + kDiscRim, c + 1});
}

namespace {

// What smooth_ribbon_samples steps along segment j.
int64_t smooth_steps(std::span<const StrokePoint> points, size_t j) {
  // One step per 3 document units of straight distance: 10 units give 4 steps, and anything past
  // 189 gives 64. Coincident points still get one step, which keeps the segment's first point in
  // the samples.
  return std::clamp<int64_t>(ceil_to<int64_t>(length(points[j + 1].pos - points[j].pos) / 3.0f), 1,
                             64);
}

// The samples of the stroke's ribbon, and how many of them may be wide
// enough for a disc: a smoothed segment's widths lie between its ends'.
struct SampleCount {
  uint64_t samples = 0;
  uint64_t discs = 0;
};

SampleCount ribbon_sample_count(const Stroke& stroke) {
  const std::vector<StrokePoint>& points = stroke.points;
  const size_t n = points.size();
  SampleCount count;
  // The same test decides in smooth_ribbon_samples whether the points are used as they are; the
  // two have to agree.
  if (!stroke.smooth || n < 3) {
    count.samples = n;
    for (const StrokePoint& p : points) count.discs += disc_drawn(point_half_width(p.width)) ? 1 : 0;
    return count;
  }
  for (size_t j = 0; j + 1 < n; ++j) {
    const auto steps = static_cast<uint64_t>(smooth_steps(points, j));
    count.samples += steps;
    // Taking the wider end can only count too many discs. With widths 1 and 2 over 4 steps the
    // half-widths are 0.5, 0.625, 0.75 and 0.875: two discs are drawn, four are counted.
    const float widest = std::fmax(points[j].width, points[j + 1].width);
    if (disc_drawn(point_half_width(widest))) count.discs += steps;
  }
  count.samples += 1;
  count.discs += disc_drawn(point_half_width(points[n - 1].width)) ? 1 : 0;
  return count;
}

}  // namespace

MeshSize stroke_mesh_size(const Stroke& stroke) {
  const uint64_t n = stroke.points.size();
  if (stroke.fill) return n < 3 ? MeshSize{} : MeshSize{3 * (n - 1), 3 * (n - 1)};
  const auto [samples, discs] = ribbon_sample_count(stroke);
  if (samples == 0) return {};
  if (samples == 1) return {kDiscVertices * discs, kDiscIndices * discs};
  // Three unsmoothed points of width 2 give 6 vertices and 12 indices here, against 4 * 2 + 15 * 3
  // = 53 and 6 * 2 + 42 * 3 = 138 when opaque.
  if (stroke.color[3] != 255) return {2 * samples, 6 * (samples - 1)};
  return {4 * (samples - 1) + kDiscVertices * discs, 6 * (samples - 1) + kDiscIndices * discs};
}

std::vector<RibbonSample> smooth_ribbon_samples(std::span<const StrokePoint> points) {
  std::vector<RibbonSample> out;
  const size_t n = points.size();
  if (n < 3) {
    for (const auto& p : points) out.push_back({p.pos, point_half_width(p.width)});
    return out;
  }
  // A job smoothing a million-point scribble, whose every point may lie far
  // from the last, looks at its cancel as the samples pile up.
  constexpr size_t kSamplesBetweenCancelPoints = 4096;
  size_t next_cancel_point = 0;
  for (size_t j = 0; j + 1 < n; ++j) {
    if (out.size() >= next_cancel_point) {
      cancel_point();
      next_cancel_point = out.size() + kSamplesBetweenCancelPoints;
    }
    // The curve needs a point on either side of the segment; at the two ends of the stroke the end
    // point is used twice.
    const StrokePoint& q0 = points[j == 0 ? 0 : j - 1];
    const StrokePoint& q1 = points[j];
    const StrokePoint& q2 = points[j + 1];
    const StrokePoint& q3 = points[std::min(j + 2, n - 1)];
    const Vec2 p0 = q0.pos, p1 = q1.pos, p2 = q2.pos, p3 = q3.pos;
    const int64_t steps = smooth_steps(points, j);
    // Stops short of t = 1, because that point is the next segment's sample at t = 0. There b, c
    // and d vanish and the position is p1 itself, so joints are kept and not doubled.
    for (int64_t k = 0; k < steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      const float t2 = t * t;
      const float t3 = t2 * t;
      const Vec2 a = p1 * 2.0f;
      const Vec2 b = (p2 - p0) * t;
      const Vec2 c = (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2;
      const Vec2 d = (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3;
      const Vec2 pos = (a + b + c + d) * 0.5f;
      const float w = q1.width + (q2.width - q1.width) * t;
      out.push_back({pos, point_half_width(w)});
    }
  }
  // No segment reaches its own end, so the stroke's last point is added here.
  out.push_back({points[n - 1].pos, point_half_width(points[n - 1].width)});
  return out;
}

StrokeMesh ribbon_from_samples(std::span<const RibbonSample> samples) {
  StrokeMesh mesh;
  if (samples.empty()) return mesh;
  if (samples.size() == 1) {
    push_disc(mesh, samples[0].pos, samples[0].half_width);
    return mesh;
  }
  // Reserved whole: a million-sample stroke's indices would otherwise grow to
  // twice their size by doubling. A thin stroke has no disc, and no room
  // kept for them.
  const auto discs = static_cast<size_t>(std::count_if(
      samples.begin(), samples.end(), [](const RibbonSample& s) { return disc_drawn(s.half_width); }));
  mesh.positions.reserve(4 * (samples.size() - 1) + kDiscVertices * discs);
  mesh.indices.reserve(6 * (samples.size() - 1) + kDiscIndices * discs);
  // A job building the mesh of a million-point stroke looks at its cancel
  // as it goes.
  constexpr size_t kSamplesBetweenCancelPoints = 4096;
  // All quads come first and all discs after them. Quads and discs overlap at the joints, which
  // does not show because this route is taken for opaque colours.
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    if (i % kSamplesBetweenCancelPoints == 0) cancel_point();
    push_ribbon_quad(mesh, samples[i], samples[i + 1]);
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    if (i % kSamplesBetweenCancelPoints == 0) cancel_point();
    push_disc(mesh, samples[i].pos, samples[i].half_width);
  }
  return mesh;
}

void push_ribbon_quad(StrokeMesh& mesh, const RibbonSample& a, const RibbonSample& b) {
  const Vec2 d = b.pos - a.pos;
  const float len = length(d);
  // Two samples at one place still get a quad, a flat one, so that each segment adds four vertices
  // as stroke_mesh_size counts them.
  const Vec2 nrm = len < 1e-6f ? Vec2{0.0f, 1.0f} : Vec2{-d.y / len, d.x / len};
  const uint32_t v = index_of(mesh.positions.size());
  mesh.positions.insert(mesh.positions.end(),
                        {a.pos + nrm * a.half_width, b.pos + nrm * b.half_width,
                         b.pos - nrm * b.half_width, a.pos - nrm * a.half_width});
  mesh.indices.insert(mesh.indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
}

std::array<Vec2, 2> strip_vertices(std::span<const RibbonSample> s, size_t i) {
  const size_t n = s.size();
  Vec2 t;
  if (i == 0) {
    t = s[1].pos - s[0].pos;
  } else if (i == n - 1) {
    t = s[i].pos - s[i - 1].pos;
  } else {
    // Both directions are made unit length first, so a long segment does not outweigh a short one:
    // right then up gives the diagonal. A full reversal sums to zero and falls back to +x in
    // unit_or_x.
    t = unit_or_x(s[i + 1].pos - s[i].pos) + unit_or_x(s[i].pos - s[i - 1].pos);
  }
  t = unit_or_x(t);
  const Vec2 nrm{-t.y, t.x};
  const float h = s[i].half_width;
  return {s[i].pos + nrm * h, s[i].pos - nrm * h};
}

std::vector<RibbonSample> ribbon_samples(const Stroke& stroke) {
  if (stroke.smooth) return smooth_ribbon_samples(stroke.points);
  std::vector<RibbonSample> samples;
  samples.reserve(stroke.points.size());
  for (const auto& p : stroke.points) samples.push_back({p.pos, point_half_width(p.width)});
  return samples;
}

StrokeMesh stroke_mesh(const Stroke& stroke) {
  // Tested before anything else: for a filled stroke smoothing, widths and alpha play no part in
  // the mesh.
  if (stroke.fill) return filled_mesh(stroke.points);
  const std::vector<RibbonSample> samples = ribbon_samples(stroke);
  if (stroke.color[3] == 255) return ribbon_from_samples(samples);
  return translucent_strip(samples);
}

Rgba premultiply_in_linear_light(Rgba c) {
  const uint8_t a = c[3];
  if (a == 0) return {0, 0, 0, 0};
  if (a == 255) return c;
  // White at alpha 128 has k of about 0.502 and comes out near 188, where scaling the byte itself
  // would give 128.
  const float k = static_cast<float>(a) / 255.0f;
  return {linear_to_srgb(srgb_to_linear(c[0]) * k), linear_to_srgb(srgb_to_linear(c[1]) * k),
          linear_to_srgb(srgb_to_linear(c[2]) * k), a};
}

void push_ribbon_mesh(Painter& painter, const StrokeMesh& mesh, Rgba premul_color,
                      const ViewTransform& view) {
  push_ribbon_mesh(painter, mesh.positions, mesh.indices, premul_color, view);
}

void push_ribbon_mesh(Painter& painter, std::span<const Vec2> positions,
                      std::span<const uint32_t> indices, Rgba premul_color,
                      const ViewTransform& view) {
  if (indices.empty()) return;
  std::vector<PaintVertex> vertices;
  vertices.reserve(positions.size());
  for (const Vec2 p : positions) {
    // One vertex per position in the same order, so the indices stay valid unchanged.
    vertices.push_back({view.doc_to_screen(p), Vec2{0.0f, 0.0f}, premul_color});
  }
  painter.add_mesh(vertices, indices, kNoTexture);
}

void paint_stroke(Painter& painter, const Stroke& stroke, const ViewTransform& view,
                  Rgba eraser_color) {
  // Only the colour differs for an eraser. stroke_mesh still looks at the stroke's own alpha to
  // choose between discs and strip.
  const Rgba color =
      stroke.tool == StrokeTool::Eraser ? eraser_color : premultiply_in_linear_light(stroke.color);
  push_ribbon_mesh(painter, stroke_mesh(stroke), color, view);
}

}  // namespace morv
