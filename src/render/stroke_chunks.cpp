#include "render/stroke_chunks.hpp"

#include <algorithm>

namespace morv {
namespace {

// splitmix64's finaliser: ids given out in order still spread over the bits.
uint64_t mix(uint64_t x) {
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
    if (!last && (mix(run[i].stroke_id) & kCutMask) != kCutMask && vertices < kMaxChunkVertices) {
      continue;
    }
    const StrokeBufferHandle handle = chunk_for(run.subspan(start, i + 1 - start));
    if (handle == kNoStrokeBuffer) return false;
    out.push_back(handle);
    start = i + 1;
    vertices = 0;
  }
  return true;
}

StrokeBufferHandle StrokeChunkCache::chunk_for(std::span<const RunStroke> strokes) {
  key_scratch_.clear();
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const RunStroke& s : strokes) {
    key_scratch_.push_back({s.stroke_id, s.mesh->generation, s.color});
    uint32_t color = 0;
    for (uint8_t b : s.color) color = color << 8 | b;
    hash = mix(hash ^ s.mesh->generation) ^ color;
  }
  std::vector<Chunk>& list = chunks_[hash];
  for (Chunk& c : list) {
    if (c.key == key_scratch_) {
      c.used = true;
      return c.handle;
    }
  }
  vertex_scratch_.clear();
  index_scratch_.clear();
  // Reserved whole: growing by doubling would hold up to twice the chunk,
  // and half as much again while it moves.
  size_t vertex_count = 0, index_count = 0;
  for (const RunStroke& s : strokes) {
    vertex_count += s.mesh->positions.size();
    index_count += s.mesh->indices.size();
  }
  vertex_scratch_.reserve(vertex_count);
  index_scratch_.reserve(index_count);
  for (const RunStroke& s : strokes) {
    const auto base = static_cast<uint32_t>(vertex_scratch_.size());
    const auto count = static_cast<uint32_t>(s.mesh->positions.size());
    for (const Vec2 p : s.mesh->positions) vertex_scratch_.push_back({p, s.color});
    // A triangle pointing outside its own mesh is left out, as the painter does.
    const std::vector<uint32_t>& idx = s.mesh->indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      if (idx[t] >= count || idx[t + 1] >= count || idx[t + 2] >= count) continue;
      for (size_t k = 0; k < 3; ++k) index_scratch_.push_back(base + idx[t + k]);
    }
  }
  const StrokeBufferHandle handle = device_->create(vertex_scratch_, index_scratch_);
  const size_t uploaded =
      vertex_scratch_.size() * sizeof(ChunkVertex) + index_scratch_.size() * sizeof(uint32_t);
  // The copy of one long stroke is not kept for the frames after it: the
  // device holds the chunk now.
  if (vertex_scratch_.capacity() > 2 * kMaxChunkVertices) {
    vertex_scratch_ = {};
    index_scratch_ = {};
  }
  if (handle == kNoStrokeBuffer) return kNoStrokeBuffer;
  bytes_uploaded_ += uploaded;
  list.push_back(Chunk{key_scratch_, handle, true});
  return handle;
}

void StrokeChunkCache::end_frame() {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    std::erase_if(it->second, [&](const Chunk& c) {
      if (!c.used) device_->destroy(c.handle);
      return !c.used;
    });
    it = it->second.empty() ? chunks_.erase(it) : std::next(it);
  }
}

void StrokeChunkCache::clear() {
  for (auto& [hash, list] : chunks_) {
    for (const Chunk& c : list) device_->destroy(c.handle);
  }
  chunks_.clear();
}

size_t StrokeChunkCache::chunk_count() const {
  size_t n = 0;
  for (const auto& [hash, list] : chunks_) n += list.size();
  return n;
}

}  // namespace morv
