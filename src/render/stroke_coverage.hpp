// The pieces of a ribbon stroke (the shapes, in the same order, that its mesh
// gives the canvas: each quad's two triangles, each disc's rim) produced on
// demand for the rasteriser, so that painting a stroke of a million points
// never holds a million polygons.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/document.hpp"
#include "render/coverage.hpp"
#include "render/ribbon.hpp"

namespace morv {

// Samples closer than this (in document pixels, with half-widths as close)
// to the last one kept add nothing visible and are left out of the drawing;
// the stored points never change.
inline constexpr float kNegligibleSampleDistance = 0.1f;

// The samples a stroke's ribbon is drawn through: ribbon_samples less those
// a negligible step from the last one kept (never the last).
std::vector<RibbonSample> drawn_ribbon_samples(const Stroke& stroke);

// A ribbon is made of pieces, numbered in drawing order: an opaque ribbon's
// quads then its discs, a translucent ribbon's strip segments, or the one
// disc of a single sample.
class RibbonContours final : public ContourSource {
 public:
  // The ribbon of a stroke that is not filled.
  explicit RibbonContours(const Stroke& stroke);

  // The extent of every finite contour; none when there is none.
  std::optional<PathBounds> bounds() const;

  // Every triangle and disc rim, each turning the same way, so that
  // overlaps add up under the non-zero rule.
  void contours(float top, float bottom, const Add& add) const override;

  // The pieces that may reach rows top … bottom, in drawing order.
  void pieces_reaching(float top, float bottom, std::vector<uint32_t>& out) const;
  // The same among `pieces` (in drawing order) alone.
  void pieces_reaching(float top, float bottom, std::span<const uint32_t> pieces,
                       std::vector<uint32_t>& out) const;

  // The contours of these pieces that reach the area (document units).
  void piece_contours(std::span<const uint32_t> pieces, const PathBounds& area,
                      const Add& add) const;

 private:
  uint32_t piece_count() const;
  // The samples a piece lies around (the same one twice for a disc).
  std::pair<const RibbonSample*, const RibbonSample*> piece_samples(uint32_t piece) const;
  void add_piece(uint32_t piece, const PathBounds& area, StrokeMesh& scratch, const Add& add) const;

  std::vector<RibbonSample> samples_;
  bool opaque_ = true;
};

// The triangles of some pieces of a ribbon that reach an area, as one source:
// what one band of a ribbon's coverage needs.
class RibbonArea final : public ContourSource {
 public:
  RibbonArea(const RibbonContours& ribbon, std::span<const uint32_t> pieces, PathBounds area)
      : ribbon_(ribbon), pieces_(pieces), area_(area) {}
  void contours(float top, float bottom, const Add& add) const override;

 private:
  const RibbonContours& ribbon_;
  std::span<const uint32_t> pieces_;
  PathBounds area_;
};

}  // namespace morv
