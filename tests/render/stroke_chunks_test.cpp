// The bookkeeping of the stroke chunks kept on the device: the chunks draw
// the very triangles the mapped meshes draw, a frame that changes nothing
// uploads nothing, and every change (restyle, eviction from the mesh cache,
// removal, an added stroke) rebuilds and frees only the chunks it touches.
#include "render/stroke_chunks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "recording_painter.hpp"
#include "render/canvas_draw.hpp"
#include "text_fixture.hpp"

namespace morv {
namespace {

using test::RecordingPainter;

// One triangle as the screen gets it.
struct Triangle {
  std::array<Vec2, 3> corners;
  Rgba color;
  friend bool operator==(const Triangle&, const Triangle&) = default;
};

std::vector<Triangle> triangles(const RecordingPainter& painter) {
  std::vector<Triangle> out;
  for (const test::RecordedMesh& m : painter.meshes) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const PaintVertex& a = m.vertices[m.indices[t]];
      out.push_back(
          {{a.pos, m.vertices[m.indices[t + 1]].pos, m.vertices[m.indices[t + 2]].pos}, a.color});
    }
  }
  return out;
}

// Draws chunks by mapping the device's copies through the view, as the
// device's shader does, and records them as meshes.
class DevicePainter : public RecordingPainter {
 public:
  explicit DevicePainter(const MemoryStrokeBuffers& device) : device_(device) {}
  bool draws_stroke_buffers() const override { return true; }
  void add_stroke_buffers(std::span<const StrokeBufferHandle> buffers,
                          const ViewTransform& view) override {
    for (StrokeBufferHandle h : buffers) {
      const MemoryStrokeBuffers::Buffer& b = device_.live().at(h);
      test::RecordedMesh mesh{{}, b.indices, kNoTexture};
      for (const ChunkVertex& v : b.vertices)
        mesh.vertices.push_back({view.doc_to_screen(v.pos), {}, v.color});
      meshes.push_back(std::move(mesh));
    }
  }

 private:
  const MemoryStrokeBuffers& device_;
};

struct Colours final : DirectDrawChoices {
  std::optional<Rgba> stroke_color(const Layer&, const Stroke& s, float) override {
    if (s.id == hidden) return std::nullopt;
    return s.color;
  }
  std::optional<TextureHandle> image_texture(const Layer&, const ImageItem&) override {
    return TextureHandle{9};
  }
  bool draws_text(const Layer&, const TextItem&) override { return false; }
  uint64_t hidden = 0;
};

Document strokes_document(uint64_t count) {
  Document doc;
  doc.layers = {Layer("a", 1), Layer("b", 2)};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coord(0.0f, 500.0f), step(-10.0f, 10.0f);
  for (uint64_t id = 1; id <= count; ++id) {
    Stroke s{.id = id, .color = {uint8_t(id), 20, 30, 255}, .z = double(id)};
    s.fill = id % 9 == 0;
    Vec2 p{coord(rng), coord(rng)};
    for (int i = 0; i < 12; ++i) {
      s.points.push_back({p, 3.0f});
      p = p + Vec2{step(rng), step(rng)};
    }
    doc.layers[id <= count / 2 ? 0 : 1].strokes.push_back(std::move(s));
  }
  return doc;
}

struct Fixture {
  test::TextFixture fonts;
  Document doc = strokes_document(300);
  StrokeMeshCache meshes;
  Colours choices;
  std::shared_ptr<MemoryStrokeBuffers> device = std::make_shared<MemoryStrokeBuffers>();
  StrokeChunkCache chunks{device};
  ViewTransform view{{13.5f, -7.25f}, 1.7f, 0.3f};

  std::vector<Triangle> mapped() {
    RecordingPainter painter;
    paint_document_directly(painter, doc, view, meshes, CanvasText{fonts.context(), 1}, choices);
    return triangles(painter);
  }
  std::vector<Triangle> on_device() {
    DevicePainter painter(*device);
    paint_document_directly(painter, doc, view, meshes, CanvasText{fonts.context(), 1}, choices,
                            &chunks);
    return triangles(painter);
  }
};

TEST(StrokeChunks, ChunksDrawTheTrianglesOfTheMappedMeshes) {
  Fixture f;
  // An image between two strokes keeps its place in the drawing order.
  f.doc.layers[0].images = {ImageItem{.id = 1000, .size = {5, 5}, .z = 10.5}};
  const std::vector<Triangle> expected = f.mapped();
  ASSERT_GT(expected.size(), 1000u);
  DevicePainter painter(*f.device);
  paint_document_directly(painter, f.doc, f.view, f.meshes, CanvasText{f.fonts.context(), 1},
                          f.choices, &f.chunks);
  EXPECT_EQ(triangles(painter), expected);
  const auto image = std::find_if(painter.meshes.begin(), painter.meshes.end(),
                                  [](const auto& m) { return m.texture == 9; });
  ASSERT_NE(image, painter.meshes.end());
  EXPECT_GT(image - painter.meshes.begin(), 0) << "strokes under the image come first";
  EXPECT_LT(f.chunks.chunk_count(), 60u) << "strokes share chunks";
  EXPECT_GT(f.chunks.chunk_count(), 3u) << "runs are cut into chunks";

  // The next frame uploads nothing, even through another view.
  const size_t created = f.device->created();
  f.view = ViewTransform{{0, 0}, 8.0f, 0.0f};
  EXPECT_EQ(f.on_device(), f.mapped());
  EXPECT_EQ(f.device->created(), created);
  EXPECT_EQ(f.chunks.bytes_uploaded(), 0u);
  EXPECT_EQ(f.device->destroyed(), 0u);
}

// Each change rebuilds only the chunks it touches and frees the ones it
// replaced in the same frame; the picture is always the mapped one.
TEST(StrokeChunks, ChangesRebuildAndFreeOnlyTheirChunks) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
    size_t most_rebuilt;
    bool frees = true;  // a chunk drawn before is no longer drawn
  };
  const auto stroke = [](Fixture& f, uint64_t id) -> Stroke& {
    for (Layer& l : f.doc.layers)
      for (Stroke& s : l.strokes)
        if (s.id == id) return s;
    throw std::logic_error("no stroke");
  };
  const std::vector<Case> cases{
      // A colour change keeps the mesh in its cache: nothing is evicted.
      {"restyle",
       [&](Fixture& f) {
         stroke(f, 40).color = {1, 2, 3, 200};
       },
       1},
      {"mesh evicted (move, transform, undo)",
       [&](Fixture& f) {
         for (StrokePoint& p : stroke(f, 200).points) p.pos = p.pos + Vec2{4, 4};
         f.meshes.erase(200);
       },
       1},
      {"left out by the canvas", [](Fixture& f) { f.choices.hidden = 7; }, 1},
      {"removed",
       [](Fixture& f) { f.doc.layers[1].strokes.erase(f.doc.layers[1].strokes.begin() + 5); }, 1},
      {"added on top",
       [](Fixture& f) {
         Stroke s{.id = 999, .points = {{{1, 1}, 5}, {{80, 40}, 5}}, .z = 1e6};
         f.doc.layers[1].strokes.push_back(s);
       },
       1, false},
      {"layer removed", [](Fixture& f) { f.doc.layers.erase(f.doc.layers.begin()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.on_device();
    const size_t before = f.chunks.chunk_count();
    const size_t created = f.device->created();
    c.change(f);
    EXPECT_EQ(f.on_device(), f.mapped());
    const size_t rebuilt = f.device->created() - created;
    EXPECT_LE(rebuilt, c.most_rebuilt);
    EXPECT_LE(f.chunks.bytes_uploaded(), size_t{1} << 20);
    // Nothing stale stays on the device.
    EXPECT_EQ(f.device->live().size(), f.chunks.chunk_count());
    EXPECT_EQ(f.chunks.chunk_count() + f.device->destroyed(), before + rebuilt);
    if (c.frees) {
      EXPECT_GE(f.device->destroyed(), 1u);
    }
  }
}

// A stroke of more vertices than a chunk goes up in pieces no larger than
// one, so that no copy of the whole mesh is ever made beside it, and draws
// the same triangles; a device out of memory keeps nothing of it.
TEST(StrokeChunks, ALongStrokeGoesUpInPieces) {
  struct Case {
    const char* name;
    uint8_t alpha;
    bool fill;
  };
  const Case cases[] = {
      {"opaque ribbon", 255, false},
      {"translucent strip", 128, false},
      {"filled outline", 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // A short stroke before it shares its run.
    Stroke s{.id = 500, .color = {200, 10, 10, c.alpha}, .fill = c.fill, .z = 1e6};
    for (int i = 0; i < 17'000; ++i) {
      const float a = static_cast<float>(i) * 3.6e-4f;
      s.points.push_back({{250 + 200 * std::cos(a), 250 + 200 * std::sin(a)}, 4});
    }
    f.doc.layers[1].strokes.push_back(std::move(s));
    const std::vector<Triangle> expected = f.mapped();
    ASSERT_GT(f.meshes.at(500).positions.size(), StrokeChunkCache::kMaxChunkVertices);
    EXPECT_EQ(f.on_device(), expected);
    size_t largest = 0;
    for (const auto& [handle, buffer] : f.device->live()) {
      largest = std::max(largest, buffer.vertices.size());
    }
    EXPECT_LE(largest, 2 * StrokeChunkCache::kMaxChunkVertices);
    EXPECT_EQ(f.device->live().size(), f.chunks.chunk_count());

    // Restyled, it is built again; the device runs out of memory halfway.
    f.doc.layers[1].strokes.back().color[0] = 100;
    const size_t live = f.device->live().size();
    f.device->memory_for = live + 2;
    EXPECT_THROW(f.on_device(), std::bad_alloc);
    EXPECT_EQ(f.device->live().size(), live) << "nothing of the failed chunk is kept";
    f.device->memory_for.reset();
    EXPECT_EQ(f.on_device(), f.mapped());
    EXPECT_EQ(f.device->live().size(), f.chunks.chunk_count());
  }
}

TEST(StrokeChunks, ARefusingDeviceLeavesTheMeshesToThePainter) {
  Fixture f;
  f.device->refuse = true;
  EXPECT_EQ(f.on_device(), f.mapped());
  EXPECT_EQ(f.chunks.chunk_count(), 0u);

  // A frame drawing no chunk frees them all (the compositor path).
  f.device->refuse = false;
  f.on_device();
  ASSERT_GT(f.device->live().size(), 0u);
  f.chunks.clear();
  EXPECT_TRUE(f.device->live().empty());
}

}  // namespace
}  // namespace morv
