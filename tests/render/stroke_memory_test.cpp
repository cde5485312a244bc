// What drawing strokes element by element holds, counted before anything is
// built: the mesh sizes, and the bytes a chunk hands the device per sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "render/canvas_draw.hpp"
#include "render/ribbon.hpp"
#include "render/stroke_chunks.hpp"

namespace morv {
namespace {

Stroke line_of(size_t points, float spacing, float width, uint8_t alpha, bool smooth) {
  Stroke stroke{.id = 1, .color = {10, 20, 30, alpha}};
  stroke.smooth = smooth;
  for (size_t i = 0; i < points; ++i) {
    // A wobble, so that segments differ in length and direction.
    const float x = static_cast<float>(i) * spacing;
    stroke.points.push_back({{x, static_cast<float>(i % 3) * spacing}, width});
  }
  return stroke;
}

TEST(StrokeMemory, MeshSizesAreCountedWithoutBuildingTheMesh) {
  Stroke filled = line_of(40, 5.0f, 3.0f, 255, false);
  filled.fill = true;
  filled.points.push_back({{0, 50}, 3});
  struct Case {
    const char* name;
    Stroke stroke;
  };
  const std::vector<Case> cases = {
      {"opaque", line_of(50, 4.0f, 6.0f, 255, false)},
      {"opaque, smoothed far apart", line_of(30, 250.0f, 6.0f, 255, true)},
      {"opaque, smoothed close", line_of(30, 1.0f, 6.0f, 255, true)},
      {"translucent", line_of(50, 4.0f, 6.0f, 128, false)},
      {"translucent, smoothed", line_of(20, 40.0f, 6.0f, 128, true)},
      {"one point", line_of(1, 1.0f, 6.0f, 255, false)},
      {"two smoothed points", line_of(2, 90.0f, 6.0f, 255, true)},
      {"no point", line_of(0, 1.0f, 6.0f, 255, false)},
      // Thin strokes have no discs, and count none.
      {"thin", line_of(50, 4.0f, 1.0f, 255, false)},
      {"thin, smoothed", line_of(30, 40.0f, 1.0f, 255, true)},
      {"one thin point", line_of(1, 1.0f, 1.0f, 255, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StrokeMesh mesh = stroke_mesh(c.stroke);
    const MeshSize size = stroke_mesh_size(c.stroke);
    EXPECT_EQ(size.vertices, mesh.positions.size());
    EXPECT_EQ(size.indices, mesh.indices.size());
  }
  // A fill's triangulation may differ from the fan; the fan is the count.
  const MeshSize fan = stroke_mesh_size(filled);
  EXPECT_EQ(fan.vertices, 3 * (filled.points.size() - 1));
  // A smoothed segment widening past the smallest disc counts one at each of
  // its samples: an upper bound.
  Stroke widening = line_of(20, 40.0f, 1.0f, 255, true);
  for (size_t i = 0; i < widening.points.size(); i += 2) widening.points[i].width = 2.0f;
  const MeshSize bound = stroke_mesh_size(widening);
  const StrokeMesh built = stroke_mesh(widening);
  EXPECT_GE(bound.vertices, built.positions.size());
  EXPECT_GE(bound.indices, built.indices.size());
}

// The figure the points limits are derived from: an opaque unsmoothed
// sample is 19 vertices and 48 indices, uploaded as 420 bytes and held twice
// (mesh, device) as 764. The upload copy does not count: a long stroke goes
// up in pieces of at most two chunks, whose edges repeat a few vertices.
TEST(StrokeMemory, AnOpaqueSampleCosts764BytesDrawnAsChunks) {
  constexpr size_t kSamples = 100'000;
  const Stroke stroke = line_of(kSamples, 2.0f, 6.0f, 255, false);
  StrokeMeshCache meshes;
  meshes.emplace(stroke.id, stroke_mesh(stroke));
  const CachedStrokeMesh& mesh = meshes.at(stroke.id);
  auto device = std::make_shared<MemoryStrokeBuffers>();
  StrokeChunkCache chunks(device);
  chunks.begin_frame();
  std::vector<StrokeBufferHandle> handles;
  const RunStroke run[] = {{stroke.id, &mesh, stroke.color}};
  ASSERT_TRUE(chunks.add_run(run, handles));
  // Every sample but the last has its quad: 4 vertices and 6 indices fewer.
  const uint64_t per_sample_upload = 19 * sizeof(ChunkVertex) + 48 * sizeof(uint32_t);
  EXPECT_EQ(per_sample_upload, 420u);
  const uint64_t mesh_upload =
      kSamples * per_sample_upload - 4 * sizeof(ChunkVertex) - 6 * sizeof(uint32_t);
  EXPECT_GE(chunks.bytes_uploaded(), mesh_upload);
  EXPECT_LE(chunks.bytes_uploaded(), mesh_upload + mesh_upload / 1000);
  size_t largest = 0;
  for (const auto& [handle, buffer] : device->live()) {
    largest = std::max(largest, buffer.vertices.size());
  }
  EXPECT_LE(largest, 2 * StrokeChunkCache::kMaxChunkVertices);
  EXPECT_EQ(kSamples * 19 * kChunkBytesPerVertex + kSamples * 48 * kChunkBytesPerIndex,
            kSamples * 764);

  Document doc;
  doc.size = {100, 100};
  doc.layers.emplace_back("a", 1);
  doc.layers[0].strokes = {stroke};
  const uint64_t expected =
      (19 * kSamples - 4) * kChunkBytesPerVertex + (48 * kSamples - 6) * kChunkBytesPerIndex;
  EXPECT_EQ(direct_stroke_bytes(doc, meshes, true), expected) << "from the cached mesh";
  EXPECT_EQ(direct_stroke_bytes(doc, {}, true), expected) << "counted from the points";
  EXPECT_EQ(direct_stroke_bytes(doc, meshes, false),
            (19 * kSamples - 4) * kListBytesPerVertex + (48 * kSamples - 6) * kListBytesPerIndex)
      << "through the toolkit's draw list";
  doc.layers[0].visible = false;
  EXPECT_EQ(direct_stroke_bytes(doc, meshes, true), 0u);
}

}  // namespace
}  // namespace morv
