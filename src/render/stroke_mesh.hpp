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
struct CachedStrokeMesh : StrokeMesh {
  uint64_t generation = next_generation();
  CachedStrokeMesh() = default;
  CachedStrokeMesh(StrokeMesh mesh) : StrokeMesh(std::move(mesh)) {}  // NOLINT: implicit on purpose
};

using StrokeMeshCache = std::unordered_map<uint64_t, CachedStrokeMesh>;

}  // namespace morv
