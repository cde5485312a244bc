/*
 * Turns runs of stroke meshes into device buffers and reuses them from frame to frame. A frame
 * calls begin_frame, then add_run for its runs, then end_frame: the first clears the used marks,
 * the lookups set them again, the last frees whatever stayed unmarked. add_run picks the cuts,
 * chunk_for looks a chunk up by its strokes' ids, generations and colours, and build fills the
 * shared scratch vectors on a miss, which upload hands to the device and empties. The cache owns
 * the handles it keeps; callers only get copies.
 */
#include "render/stroke_chunks.hpp"

#include <algorithm>
#include <new>

namespace morv {
namespace {

// splitmix64's finaliser: ids given out in order still spread over the bits.
uint64_t mix(uint64_t x) {
  // Each step can be undone, so distinct ids give distinct results; 0 stays 0.
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

StrokeBufferHandle MemoryStrokeBuffers::create(std::span<const ChunkVertex> vertices,
                                               std::span<const uint32_t> indices) {
  if (refuse) return kNoStrokeBuffer;
  // Thrown before anything changes, so a failed create leaves no buffer and uses up no handle.
  if (memory_for && live_.size() >= *memory_for) throw std::bad_alloc();
  const StrokeBufferHandle handle = next_++;
  live_[handle] = Buffer{{vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}};
  ++created_;
  return handle;
}

void MemoryStrokeBuffers::destroy(StrokeBufferHandle handle) {
  if (live_.erase(handle) != 0) ++destroyed_;
}

void StrokeChunkCache::begin_frame() {
  bytes_uploaded_ = 0;
  for (auto& [hash, list] : chunks_) {
    for (Chunk& c : list) c.used = false;
  }
}

bool StrokeChunkCache::add_run(std::span<const RunStroke> run,
                               std::vector<StrokeBufferHandle>& out) {
  size_t start = 0, vertices = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    vertices += run[i].mesh->positions.size();
    const bool last = i + 1 == run.size();
    // Cuts after about one id in 16. The vertex limit is tested after adding the stroke, so a
    // chunk may pass it: 30000 vertices and then 10000 make one chunk of 40000.
    if (!last && (mix(run[i].stroke_id) & kCutMask) != kCutMask && vertices < kMaxChunkVertices) {
      continue;
    }
    if (!chunk_for(run.subspan(start, i + 1 - start), out)) return false;
    start = i + 1;
    vertices = 0;
  }
  return true;
}

bool StrokeChunkCache::chunk_for(std::span<const RunStroke> strokes,
                                 std::vector<StrokeBufferHandle>& out) {
  key_scratch_.clear();
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const RunStroke& s : strokes) {
    key_scratch_.push_back({s.stroke_id, s.mesh->generation, s.color});
    uint32_t color = 0;
    for (uint8_t b : s.color) color = color << 8 | b;
    // The hash leaves out the stroke id; that is harmless, since the full key, id included, is
    // compared below.
    hash = mix(hash ^ s.mesh->generation) ^ color;
  }
  // This may add an empty list, which stays if the build fails; end_frame drops it.
  std::vector<Chunk>& list = chunks_[hash];
  for (Chunk& c : list) {
    if (c.key == key_scratch_) {
      c.used = true;
      out.insert(out.end(), c.handles.begin(), c.handles.end());
      return true;
    }
  }
  // Until the chunk is stored, these handles belong to this call alone, so a refusal or a failed
  // allocation must destroy them here.
  std::vector<StrokeBufferHandle> handles;
  const auto release = [&] {
    for (const StrokeBufferHandle h : handles) device_->destroy(h);
  };
  try {
    if (!build(strokes, handles)) {
      release();
      return false;
    }
    out.insert(out.end(), handles.begin(), handles.end());
    list.push_back(Chunk{key_scratch_, handles, true});
  } catch (const std::bad_alloc&) {
    release();
    throw;
  }
  return true;
}

bool StrokeChunkCache::build(std::span<const RunStroke> strokes,
                             std::vector<StrokeBufferHandle>& handles) {
  // A failed upload leaves its data in the scratch, so it is emptied here too.
  vertex_scratch_.clear();
  index_scratch_.clear();
  // Reserved whole up to two chunks, the most the copy ever holds: growing by
  // doubling would hold up to twice that, and half as much again while it
  // moves.
  size_t vertex_count = 0, index_count = 0;
  for (const RunStroke& s : strokes) {
    vertex_count += s.mesh->positions.size();
    index_count += s.mesh->indices.size();
  }
  if (vertex_count <= 2 * kMaxChunkVertices) {
    vertex_scratch_.reserve(vertex_count);
    index_scratch_.reserve(index_count);
  }
  for (const RunStroke& s : strokes) {
    const std::vector<Vec2>& positions = s.mesh->positions;
    const std::vector<uint32_t>& idx = s.mesh->indices;
    const auto count = static_cast<uint32_t>(positions.size());
    // A triangle pointing outside its own mesh is left out, as the painter does.
    const auto inside = [&](size_t t) {
      return idx[t] < count && idx[t + 1] < count && idx[t + 2] < count;
    };
    if (count <= kMaxChunkVertices) {
      // Indices count from the stroke's own first vertex: after a stroke of 4 vertices, index 2
      // becomes 6.
      const auto base = static_cast<uint32_t>(vertex_scratch_.size());
      for (const Vec2 p : positions) vertex_scratch_.push_back({p, s.color});
      for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (!inside(t)) continue;
        for (size_t k = 0; k < 3; ++k) index_scratch_.push_back(base + idx[t + k]);
      }
      continue;
    }
    // A long stroke: the strokes before it go up first, then the stroke in
    // pieces, each the span of vertices its triangles use. The meshes'
    // triangles use nearby vertices, so that a piece holds about as many
    // vertices as its span.
    if (!vertex_scratch_.empty() && !upload(handles)) return false;
    size_t first = 0;  // the piece's first index
    uint32_t lo = UINT32_MAX, hi = 0;
    const auto piece = [&](size_t end) {
      // lo above hi means no triangle is waiting, which counts as success without an upload.
      if (lo > hi) return true;
      for (uint32_t v = lo; v <= hi; ++v) vertex_scratch_.push_back({positions[v], s.color});
      for (size_t t = first; t + 2 < end; t += 3) {
        if (!inside(t)) continue;
        for (size_t k = 0; k < 3; ++k) index_scratch_.push_back(idx[t + k] - lo);
      }
      lo = UINT32_MAX;
      hi = 0;
      return upload(handles);
    };
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      if (!inside(t)) continue;
      const uint32_t t_lo = std::min({idx[t], idx[t + 1], idx[t + 2]});
      const uint32_t t_hi = std::max({idx[t], idx[t + 1], idx[t + 2]});
      // A span holds hi - lo + 1 vertices: with lo 0 and hi 32767 the piece is full, and a
      // triangle using vertex 32768 starts the next one.
      if (lo <= hi && std::max(hi, t_hi) - std::min(lo, t_lo) >= kMaxChunkVertices) {
        if (!piece(t)) return false;
        first = t;
      }
      lo = std::min(lo, t_lo);
      hi = std::max(hi, t_hi);
      // Only a triangle that starts a piece can get here, so the scratch is empty and corners 0,
      // 1, 2 are right.
      if (hi - lo >= kMaxChunkVertices) {
        // One triangle spanning more than a piece: its three corners alone.
        for (size_t k = 0; k < 3; ++k) {
          vertex_scratch_.push_back({positions[idx[t + k]], s.color});
          index_scratch_.push_back(static_cast<uint32_t>(k));
        }
        if (!upload(handles)) return false;
        first = t + 3;
        lo = UINT32_MAX;
        hi = 0;
      }
    }
    if (!piece(idx.size())) return false;
  }
  // Uploads the short strokes after the last long one. A chunk with nothing to draw still gets one
  // empty buffer.
  if (!vertex_scratch_.empty() || handles.empty()) return upload(handles);
  return true;
}

bool StrokeChunkCache::upload(std::vector<StrokeBufferHandle>& handles) {
  // Room is made before create, so push_back cannot throw and lose a handle the device has already
  // given.
  handles.reserve(handles.size() + 1);
  const StrokeBufferHandle handle = device_->create(vertex_scratch_, index_scratch_);
  if (handle == kNoStrokeBuffer) return false;
  handles.push_back(handle);
  bytes_uploaded_ +=
      vertex_scratch_.size() * sizeof(ChunkVertex) + index_scratch_.size() * sizeof(uint32_t);
  vertex_scratch_.clear();
  index_scratch_.clear();
  return true;
}

void StrokeChunkCache::end_frame() {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    std::erase_if(it->second, [&](const Chunk& c) {
      if (!c.used) {
        // The predicate runs once per chunk, so each handle is destroyed once.
        for (const StrokeBufferHandle h : c.handles) device_->destroy(h);
      }
      return !c.used;
    });
    it = it->second.empty() ? chunks_.erase(it) : std::next(it);
  }
}

void StrokeChunkCache::clear() {
  for (auto& [hash, list] : chunks_) {
    for (const Chunk& c : list) {
      for (const StrokeBufferHandle h : c.handles) device_->destroy(h);
    }
  }
  chunks_.clear();
}

size_t StrokeChunkCache::chunk_count() const {
  size_t n = 0;
  for (const auto& [hash, list] : chunks_) {
    for (const Chunk& c : list) n += c.handles.size();
  }
  return n;
}

}  // namespace morv
