// A Painter that keeps every mesh it is given, for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "render/painter.hpp"

namespace morv::test {

struct RecordedMesh {
  std::vector<PaintVertex> vertices;
  std::vector<uint32_t> indices;
  TextureHandle texture = kNoTexture;
};

class RecordingPainter : public Painter {
 public:
  void add_mesh(std::span<const PaintVertex> vertices, std::span<const uint32_t> indices,
                TextureHandle texture) override {
    meshes.push_back(
        {{vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}, texture});
  }
  bool has_room(uint64_t vertices, uint64_t) const override { return vertices <= room_vertices; }
  std::vector<RecordedMesh> meshes;
  // The most vertices one mesh may have (a painter without room for more).
  uint64_t room_vertices = UINT64_MAX;
};

}  // namespace morv::test
