// The triangle mesh of one stroke, in document coordinates, and the App's
// cache of meshes by stroke id for the direct canvas drawing. The mesh
// carries no colour; the painter gets one colour per mesh.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/types.hpp"

namespace morv {

struct StrokeMesh {
  std::vector<Vec2> positions;
  std::vector<uint32_t> indices;  // three per triangle, into positions
  friend bool operator==(const StrokeMesh&, const StrokeMesh&) = default;
};

using StrokeMeshCache = std::unordered_map<uint64_t, StrokeMesh>;

}  // namespace morv
