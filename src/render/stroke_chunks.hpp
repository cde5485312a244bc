// Committed stroke meshes kept on the graphics device for the direct canvas
// drawing. A run of strokes drawn one after the other (same layer, nothing
// else between them) is cut into chunks; each chunk is one device buffer of
// its strokes' vertices in document coordinates with their colours, drawn
// through the view by the device. A frame that changes nothing uploads
// nothing; a changed, added or removed stroke rebuilds only its chunk.
//
// This is the bookkeeping only: which chunks are valid, which to build and
// which to free. The device behind StrokeBufferDevice does the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/types.hpp"
#include "render/painter.hpp"
#include "render/stroke_mesh.hpp"

namespace morv {

// One vertex of a chunk: a document point and the stroke's premultiplied colour.
struct ChunkVertex {
  Vec2 pos;
  Rgba color{};
  friend bool operator==(const ChunkVertex&, const ChunkVertex&) = default;
};
static_assert(sizeof(ChunkVertex) == 12, "the device reads 12-byte vertices");

// What drawing strokes as chunks holds per vertex and per index of their
// meshes: the mesh in the mesh cache (an 8-byte position, a 4-byte index) and
// the device's buffer (a 12-byte ChunkVertex, a 4-byte index). The upload
// copy does not count: a stroke longer than a chunk goes up in pieces of at
// most kMaxChunkVertices vertices, so that copy stays below two chunks. An
// opaque ribbon sample (a quad and a disc: 19 vertices, 48 indices) thus
// costs 19 × 20 + 48 × 8 = 764 bytes.
inline constexpr uint64_t kChunkBytesPerVertex = 8 + 12;
inline constexpr uint64_t kChunkBytesPerIndex = 4 + 4;

// Where chunks are kept. Indices are 32-bit: chunks bypass the toolkit's
// 16-bit index buffer.
class StrokeBufferDevice {
 public:
  virtual ~StrokeBufferDevice() = default;
  // Keeps the mesh; kNoStrokeBuffer when the device cannot draw chunks at
  // all. Out of memory, it throws std::bad_alloc and keeps nothing.
  virtual StrokeBufferHandle create(std::span<const ChunkVertex> vertices,
                                    std::span<const uint32_t> indices) = 0;
  // Frees a buffer create gave; it is no longer drawn by any later frame.
  virtual void destroy(StrokeBufferHandle handle) = 0;
};

// The device of the tests and benchmarks: keeps the meshes in memory and
// counts what was created and destroyed.
class MemoryStrokeBuffers final : public StrokeBufferDevice {
 public:
  struct Buffer {
    std::vector<ChunkVertex> vertices;
    std::vector<uint32_t> indices;
  };
  StrokeBufferHandle create(std::span<const ChunkVertex> vertices,
                            std::span<const uint32_t> indices) override;
  void destroy(StrokeBufferHandle handle) override;
  const std::unordered_map<StrokeBufferHandle, Buffer>& live() const { return live_; }
  size_t created() const { return created_; }
  size_t destroyed() const { return destroyed_; }
  bool refuse = false;  // when set, create fails
  // When set, create runs out of memory once this many buffers are live.
  std::optional<size_t> memory_for;

 private:
  std::unordered_map<StrokeBufferHandle, Buffer> live_;
  StrokeBufferHandle next_ = 1;
  size_t created_ = 0;
  size_t destroyed_ = 0;
};

// One stroke of a run as the frame draws it.
struct RunStroke {
  uint64_t stroke_id = 0;
  const CachedStrokeMesh* mesh = nullptr;
  Rgba color{};  // premultiplied
  // The mesh's triangles drawn: from first_triangle, at most `triangles` of
  // them (all by default). A redraw in batches cuts a long stroke between
  // its triangles, which blend in order as one draw blends them.
  size_t first_triangle = 0;
  size_t triangles = SIZE_MAX;
};

class StrokeChunkCache {
 public:
  // A chunk is cut after a stroke whose id hashes to this value in its low
  // bits (so that an insertion moves no boundary elsewhere), or once it
  // holds this many vertices. A stroke of more vertices than that is a chunk
  // of its own, held by the device in pieces of at most that many.
  static constexpr uint64_t kCutMask = 15;
  static constexpr size_t kMaxChunkVertices = 32768;

  explicit StrokeChunkCache(std::shared_ptr<StrokeBufferDevice> device)
      : device_(std::move(device)) {}
  ~StrokeChunkCache() { clear(); }
  StrokeChunkCache(const StrokeChunkCache&) = delete;
  StrokeChunkCache& operator=(const StrokeChunkCache&) = delete;

  // Starts a frame: every chunk counts as unused until a run asks for it.
  void begin_frame();
  // The buffers that draw `run` in order, appended to `out`; chunks missing
  // are built now. False when the device refused one: the caller then draws
  // the run another way (what was appended stays valid but is not needed).
  // The device's std::bad_alloc is passed on, with nothing of the chunk it
  // was building left on the device.
  bool add_run(std::span<const RunStroke> run, std::vector<StrokeBufferHandle>& out);
  // Frees every chunk no run of this frame asked for: those of strokes
  // removed, evicted from the mesh cache, restyled or hidden.
  void end_frame();
  // Frees every chunk (a frame that draws no stroke chunk at all).
  void clear();

  // Device buffers held: one a chunk, one a piece of a long stroke.
  size_t chunk_count() const;
  // Vertex and index bytes handed to the device since begin_frame.
  size_t bytes_uploaded() const { return bytes_uploaded_; }

 private:
  struct KeyStroke {
    uint64_t stroke_id;
    uint64_t generation;
    Rgba color;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
  };
  struct Chunk {
    std::vector<KeyStroke> key;
    // One buffer, or the pieces of one long stroke in drawing order.
    std::vector<StrokeBufferHandle> handles;
    bool used = false;
  };
  // Appends the chunk's buffers to `out`; false when the device refused.
  bool chunk_for(std::span<const RunStroke> strokes, std::vector<StrokeBufferHandle>& out);
  // Builds the buffers of a chunk not kept yet.
  bool build(std::span<const RunStroke> strokes, std::vector<StrokeBufferHandle>& handles);
  // Hands the scratch copy to the device as one buffer and empties it.
  bool upload(std::vector<StrokeBufferHandle>& handles);

  std::shared_ptr<StrokeBufferDevice> device_;
  // By a hash of the key; equal hashes keep their chunks side by side.
  std::unordered_map<uint64_t, std::vector<Chunk>> chunks_;
  size_t bytes_uploaded_ = 0;
  std::vector<KeyStroke> key_scratch_;
  std::vector<ChunkVertex> vertex_scratch_;
  std::vector<uint32_t> index_scratch_;
};

}  // namespace morv
