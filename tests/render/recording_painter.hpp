// A Painter that keeps every mesh it is given, for tests.
#pragma once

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
  std::vector<RecordedMesh> meshes;
};

}  // namespace morv::test
