#include "render/stroke_coverage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "jobs/cancel_point.hpp"

namespace morv {
namespace {

// Hands the mesh's triangles that reach the area to `add`, each turning the
// same way.
void add_triangles(const StrokeMesh& mesh, const PathBounds& area, const ContourSource::Add& add) {
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vec2 p0 = mesh.positions[mesh.indices[i]];
    const Vec2 p1 = mesh.positions[mesh.indices[i + 1]];
    const Vec2 p2 = mesh.positions[mesh.indices[i + 2]];
    // Written so that a NaN coordinate keeps the triangle: the rasteriser
    // and the bounds decide about non-finite contours.
    if (std::max({p0.y, p1.y, p2.y}) < area.top || std::min({p0.y, p1.y, p2.y}) > area.bottom ||
        std::max({p0.x, p1.x, p2.x}) < area.left || std::min({p0.x, p1.x, p2.x}) > area.right) {
      continue;
    }
    const float cross = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    const std::array<Vec2, 3> triangle =
        cross < 0.0f ? std::array<Vec2, 3>{p0, p2, p1} : std::array<Vec2, 3>{p0, p1, p2};
    add(triangle);
  }
}

// A disc's rim as one contour. The fan's spokes, each shared by two of its
// triangles, cancel under the non-zero rule; handed to the rasteriser, they
// made dense strokes cost it more than twice what the rims do. push_disc
// lays the rim at rising angles, so it turns as add_triangles keeps each
// triangle of the fan. The coverage may differ from the fan's by a few
// levels at a rare edge pixel: the rasteriser settles a row that no edge
// ends in otherwise than one that the spokes end in.
void add_rim(const StrokeMesh& disc, const PathBounds& area, const ContourSource::Add& add) {
  // The first position is the centre.
  if (disc.positions.size() < 4) return;
  const std::span<const Vec2> rim(disc.positions.begin() + 1, disc.positions.end());
  std::optional<PathBounds> box;
  grow_bounds(box, rim);
  // As for a triangle: a NaN coordinate keeps the rim for the rasteriser to
  // decide about.
  if (box->bottom < area.top || box->top > area.bottom || box->right < area.left ||
      box->left > area.right) {
    return;
  }
  add(rim);
}

// Whether a piece around these samples (every vertex within a half-width of
// one of them) may reach the rows; one pixel of margin for rounding.
bool may_reach_rows(const RibbonSample& a, const RibbonSample& b, float top, float bottom) {
  const float reach = std::max(a.half_width, b.half_width) + 1.0f;
  return !(std::max(a.pos.y, b.pos.y) + reach < top || std::min(a.pos.y, b.pos.y) - reach > bottom);
}

bool may_reach(const RibbonSample& a, const RibbonSample& b, const PathBounds& area) {
  const float reach = std::max(a.half_width, b.half_width) + 1.0f;
  return may_reach_rows(a, b, area.top, area.bottom) &&
         !(std::max(a.pos.x, b.pos.x) + reach < area.left ||
           std::min(a.pos.x, b.pos.x) - reach > area.right);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// A million-point stroke takes seconds to go through; a job drawing it looks
// at its cancel this often.
constexpr size_t kPiecesBetweenCancelPoints = 4096;

bool negligible_step(const RibbonSample& from, const RibbonSample& to) {
  const Vec2 d = to.pos - from.pos;
  return std::sqrt(d.x * d.x + d.y * d.y) < kNegligibleSampleDistance &&
         std::abs(to.half_width - from.half_width) < kNegligibleSampleDistance;
}

}  // namespace

std::vector<RibbonSample> drawn_ribbon_samples(const Stroke& stroke) {
  std::vector<RibbonSample> samples = ribbon_samples(stroke);
  // Thinned in place; the last sample always stays, so the ribbon ends
  // where the stroke does.
  size_t kept = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (i % kPiecesBetweenCancelPoints == 0) cancel_point();
    if (kept > 0 && i + 1 < samples.size() && negligible_step(samples[kept - 1], samples[i])) {
      continue;
    }
    samples[kept++] = samples[i];
  }
  samples.resize(kept);
  return samples;
}

RibbonContours::RibbonContours(const Stroke& stroke)
    : samples_(drawn_ribbon_samples(stroke)), opaque_(stroke.color[3] == 255) {}

uint32_t RibbonContours::piece_count() const {
  const size_t n = samples_.size();
  if (n <= 1) return static_cast<uint32_t>(n);
  return static_cast<uint32_t>(opaque_ ? 2 * n - 1 : n - 1);
}

std::pair<const RibbonSample*, const RibbonSample*> RibbonContours::piece_samples(
    uint32_t piece) const {
  const size_t n = samples_.size();
  if (n == 1) return {&samples_[0], &samples_[0]};
  if (piece + 1 < n) return {&samples_[piece], &samples_[piece + 1]};
  const RibbonSample* disc = &samples_[piece - (n - 1)];
  return {disc, disc};
}

void RibbonContours::add_piece(uint32_t piece, const PathBounds& area, StrokeMesh& scratch,
                               const Add& add) const {
  const size_t n = samples_.size();
  const auto [a, b] = piece_samples(piece);
  scratch.positions.clear();
  scratch.indices.clear();
  if (n == 1 || piece + 1 >= n) {
    push_disc(scratch, a->pos, a->half_width);
    add_rim(scratch, area, add);
    return;
  }
  if (opaque_) {
    push_ribbon_quad(scratch, *a, *b);
  } else {
    // The strip: the triangles (L_i, R_i, L_i+1) and (R_i, R_i+1, L_i+1).
    const auto [l0, r0] = strip_vertices(samples_, piece);
    const auto [l1, r1] = strip_vertices(samples_, piece + 1);
    scratch.positions = {l0, r0, l1, r1};
    scratch.indices = {0, 1, 2, 1, 3, 2};
  }
  add_triangles(scratch, area, add);
}

std::optional<PathBounds> RibbonContours::bounds() const {
  std::optional<PathBounds> out;
  contours(-kInf, kInf, [&](std::span<const Vec2> triangle) {
    for (Vec2 p : triangle) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    }
    grow_bounds(out, triangle);
  });
  return out;
}

void RibbonContours::contours(float top, float bottom, const Add& add) const {
  const PathBounds area{-kInf, top, kInf, bottom};
  StrokeMesh scratch;
  for (uint32_t piece = 0; piece < piece_count(); ++piece) {
    if (piece % kPiecesBetweenCancelPoints == 0) cancel_point();
    const auto [a, b] = piece_samples(piece);
    if (may_reach(*a, *b, area)) add_piece(piece, area, scratch, add);
  }
}

void RibbonContours::pieces_reaching(float top, float bottom, std::vector<uint32_t>& out) const {
  out.clear();
  for (uint32_t piece = 0; piece < piece_count(); ++piece) {
    if (piece % kPiecesBetweenCancelPoints == 0) cancel_point();
    const auto [a, b] = piece_samples(piece);
    if (may_reach_rows(*a, *b, top, bottom)) out.push_back(piece);
  }
}

void RibbonContours::pieces_reaching(float top, float bottom, std::span<const uint32_t> pieces,
                                     std::vector<uint32_t>& out) const {
  out.clear();
  size_t done = 0;
  for (uint32_t piece : pieces) {
    if (done++ % kPiecesBetweenCancelPoints == 0) cancel_point();
    const auto [a, b] = piece_samples(piece);
    if (may_reach_rows(*a, *b, top, bottom)) out.push_back(piece);
  }
}

void RibbonContours::piece_contours(std::span<const uint32_t> pieces, const PathBounds& area,
                                    const Add& add) const {
  StrokeMesh scratch;
  size_t done = 0;
  for (uint32_t piece : pieces) {
    if (done++ % kPiecesBetweenCancelPoints == 0) cancel_point();
    const auto [a, b] = piece_samples(piece);
    if (may_reach(*a, *b, area)) add_piece(piece, area, scratch, add);
  }
}

void RibbonArea::contours(float top, float bottom, const Add& add) const {
  PathBounds area = area_;
  area.top = std::max(area.top, top);
  area.bottom = std::min(area.bottom, bottom);
  ribbon_.piece_contours(pieces_, area, add);
}

}  // namespace morv
