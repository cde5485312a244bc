// Stroke meshes: the triangles of every stroke (filled outlines, opaque
// ribbons with round joins and caps, translucent strips), the smoothing of a
// stroke's samples, and the hand-over of a mesh to a Painter in screen space.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "model/document.hpp"
#include "render/painter.hpp"
#include "render/stroke_mesh.hpp"
#include "render/view_transform.hpp"

namespace morv {

// One sample of a ribbon: document position and half of the width there.
struct RibbonSample {
  Vec2 pos;
  float half_width = 0.0f;
  friend bool operator==(const RibbonSample&, const RibbonSample&) = default;
};

// The mesh of a stroke in document coordinates; the same stroke always gives
// the same vertices in the same order. Filled strokes become triangles that
// cover their outline; other strokes become ribbons (separate quads and discs
// when opaque, one strip without overlaps when translucent, so that no pixel
// is painted twice at partial alpha).
StrokeMesh stroke_mesh(const Stroke& stroke);

// How many vertices and indices stroke_mesh gives for the stroke, counted
// from its points without building anything: exact for ribbons, but where a
// smoothed segment's ends differ in width around the smallest disc (its
// samples all count a disc there); the centroid fan's count for filled
// strokes.
struct MeshSize {
  uint64_t vertices = 0;
  uint64_t indices = 0;
};
MeshSize stroke_mesh_size(const Stroke& stroke);

// Samples along a uniform Catmull-Rom curve through the points (at most 64
// per segment, every point kept), with half-widths of at least 0.5.
std::vector<RibbonSample> smooth_ribbon_samples(std::span<const StrokePoint> points);

// Separate quads per segment plus a disc at every sample.
StrokeMesh ribbon_from_samples(std::span<const RibbonSample> samples);

// The quad between two samples of an opaque ribbon (two triangles), as
// ribbon_from_samples makes it.
void push_ribbon_quad(StrokeMesh& mesh, const RibbonSample& a, const RibbonSample& b);

// The two vertices of a translucent ribbon's strip at sample i (of at least
// two): the sample moved by its half-width to either side of the mean
// direction there.
std::array<Vec2, 2> strip_vertices(std::span<const RibbonSample> samples, size_t i);

// The samples a ribbon is made of: smoothed or as stored.
std::vector<RibbonSample> ribbon_samples(const Stroke& stroke);

// Appends a fan of 14 triangles (a centre and 14 rim vertices); a radius below
// 0.75 (or NaN) adds nothing.
void push_disc(StrokeMesh& mesh, Vec2 centre, float radius);

// A straight colour in the painter's premultiplied form: alpha 0 gives
// transparent black, alpha 255 the colour unchanged, anything else scales R,
// G and B by alpha in linear light and encodes them back to sRGB.
Rgba premultiply_in_linear_light(Rgba straight);

// Adds the mesh to the painter in screen coordinates, untextured, every vertex
// in `premul_color`. An empty index list adds nothing.
void push_ribbon_mesh(Painter& painter, const StrokeMesh& mesh, Rgba premul_color,
                      const ViewTransform& view);
// The same for a mesh held as separate position and index lists.
void push_ribbon_mesh(Painter& painter, std::span<const Vec2> positions,
                      std::span<const uint32_t> indices, Rgba premul_color,
                      const ViewTransform& view);

// Builds the stroke's mesh and paints it: brush strokes in their own colour
// (premultiplied in linear light), eraser strokes in `eraser_color` as given
// (the canvas passes its background colour).
void paint_stroke(Painter& painter, const Stroke& stroke, const ViewTransform& view,
                  Rgba eraser_color);

}  // namespace morv
