// The triangle mesh of one stroke, in document coordinates, and the App's
// cache of meshes by stroke id for the direct canvas drawing. The mesh
// carries no colour; the painter gets one colour per mesh.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/generation.hpp"
#include "model/types.hpp"

namespace morv {

struct StrokeMesh {
  std::vector<Vec2> positions;
  std::vector<uint32_t> indices;  // three per triangle, into positions
  friend bool operator==(const StrokeMesh&, const StrokeMesh&) = default;
};

// A cached mesh with the generation it was made under: every mesh put into
// the cache gets a new one, so whatever was built from a cached mesh (the
// device buffers of the canvas) knows it is stale once the entry was evicted
// and made again, whoever evicted it.
//
// Its measures are taken where it is made (an opened project's meshes on all
// cores, in the open's job), not in the frame that first places it.
struct StrokeMeshMeasures {
  float x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // the box of its positions; empty when x0 > x1
  float area = 0;  // what its triangles cover, overlaps counted as often as drawn
};
StrokeMeshMeasures measure_stroke_mesh(const StrokeMesh& mesh);

struct CachedStrokeMesh : StrokeMesh {
  uint64_t generation = next_generation();
  StrokeMeshMeasures measures;
  CachedStrokeMesh() = default;
  CachedStrokeMesh(StrokeMesh mesh)  // NOLINT: implicit on purpose
      : StrokeMesh(std::move(mesh)), measures(measure_stroke_mesh(*this)) {}
};

using StrokeMeshCache = std::unordered_map<uint64_t, CachedStrokeMesh>;

}  // namespace morv
