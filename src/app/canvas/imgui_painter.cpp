#include "app/canvas/imgui_painter.hpp"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "io/memory_budget.hpp"
#include "platform/gui/gl_stroke_buffers.hpp"
#include "platform/gui/premultiplied_draw.hpp"

namespace morv {
namespace {

ImU32 packed(const Rgba& c) { return IM_COL32(c[0], c[1], c[2], c[3]); }

// What growing `v` by `more` elements holds while the toolkit copies it into
// its larger buffer (the old and the new one): 0 within its capacity.
template <class T>
uint64_t growth_bytes(const ImVector<T>& v, uint64_t more) {
  const auto capacity = static_cast<uint64_t>(v.Capacity);
  const uint64_t size = static_cast<uint64_t>(v.Size) + more;
  if (size <= capacity) return 0;
  return (std::max(size, capacity + capacity / 2) + capacity) * sizeof(T);
}

// The toolkit's buffers count in int and grow by half their capacity
// through an allocator whose failure it writes through as a success: no
// count may pass a third of INT_MAX (past which the growth itself would
// overflow), and a growth the memory budget refuses is not begun.
bool list_has_room(const ImDrawList& list, uint64_t vertices, uint64_t indices) {
  constexpr uint64_t kMaxCount = INT_MAX / 3;
  if (static_cast<uint64_t>(list.VtxBuffer.Size) + vertices > kMaxCount ||
      static_cast<uint64_t>(list.IdxBuffer.Size) + indices > kMaxCount) {
    return false;
  }
  const uint64_t grown =
      growth_bytes(list.VtxBuffer, vertices) + growth_bytes(list.IdxBuffer, indices);
  return grown == 0 || MemoryBudget::process().allows(grown);
}

}  // namespace

void ImGuiPainter::open_bracket() {
  if (bracket_open_) return;
  begin_premultiplied_draws(list_);
  bracket_open_ = true;
}

void ImGuiPainter::close_bracket() {
  end_smoothing();
  if (!bracket_open_) return;
  end_premultiplied_draws(list_);
  bracket_open_ = false;
}

void ImGuiPainter::smooth(float x0, float y0, float x1, float y1, bool any_order) {
  if (drawer_ == nullptr) return;
  // A pixel more each way: an edge's samples reach into the next pixel.
  const ImVec2 clip_min = list_->GetClipRectMin(), clip_max = list_->GetClipRectMax();
  x0 = std::max(x0 - 1.0f, clip_min.x);
  y0 = std::max(y0 - 1.0f, clip_min.y);
  x1 = std::min(x1 + 1.0f, clip_max.x);
  y1 = std::min(y1 + 1.0f, clip_max.y);
  if (!(x0 < x1 && y0 < y1)) return;
  if (smoothed_ == nullptr) smoothed_ = drawer_->begin_smoothed(list_);
  if (smoothed_ == nullptr) return;
  smoothed_->add({x0, y0, x1, y1});
  if (!any_order) smoothed_->blend_in_order();
}

void ImGuiPainter::end_smoothing() {
  if (smoothed_ == nullptr) return;
  drawer_->end_smoothed(list_, smoothed_);
  smoothed_ = nullptr;
}

bool ImGuiPainter::has_room(uint64_t vertices, uint64_t indices) const {
  return list_has_room(*list_, vertices, indices);
}

void ImGuiPainter::add_mesh(std::span<const PaintVertex> vertices,
                            std::span<const uint32_t> indices, TextureHandle texture) {
  const size_t triangles = indices.size() / 3;
  if (triangles == 0) return;
  // Pieces copy their shared vertices: each piece asks for its own again.
  if (!has_room(vertices.size(), triangles * 3)) return;
  open_bracket();
  const bool textured = texture != kNoTexture;
  if (textured) {
    end_smoothing();
  } else {
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    bool any_order = true;
    for (const PaintVertex& v : vertices) {
      x0 = std::min(x0, v.pos.x);
      y0 = std::min(y0, v.pos.y);
      x1 = std::max(x1, v.pos.x);
      y1 = std::max(y1, v.pos.y);
      any_order = any_order && blends_in_any_order(v.color);
    }
    smooth(x0, y0, x1, y1, any_order);
  }
  if (textured) list_->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
  const ImVec2 white = list_->_Data->TexUvWhitePixel;
  auto write_vertex = [&](const PaintVertex& v) {
    list_->_VtxWritePtr->pos = ImVec2(v.pos.x, v.pos.y);
    list_->_VtxWritePtr->uv = textured ? ImVec2(v.uv.x, v.uv.y) : white;
    list_->_VtxWritePtr->col = packed(v.color);
    ++list_->_VtxWritePtr;
  };

  // Most meshes fit one piece as they are.
  if (vertices.size() <= kMaxChunkVertices &&
      std::all_of(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(triangles * 3),
                  [&](uint32_t i) { return i < vertices.size(); })) {
    list_->PrimReserve(static_cast<int>(triangles * 3), static_cast<int>(vertices.size()));
    const auto base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
    for (const PaintVertex& v : vertices) write_vertex(v);
    for (size_t i = 0; i < triangles * 3; ++i) {
      *list_->_IdxWritePtr++ = static_cast<ImDrawIdx>(base + indices[i]);
    }
    list_->_VtxCurrentIdx += static_cast<unsigned int>(vertices.size());
    if (textured) list_->PopTextureID();
    return;
  }

  // Each piece maps the mesh's vertex indices to its own, first use first.
  constexpr uint32_t kUnset = UINT32_MAX;
  std::vector<uint32_t> local(vertices.size(), kUnset);
  std::vector<uint32_t> used;        // mesh indices of this piece's vertices
  std::vector<ImDrawIdx> piece_idx;  // this piece's triangles, local indices
  bool full = false;
  auto flush = [&] {
    if (piece_idx.empty() || full) return;
    if (!has_room(used.size(), piece_idx.size())) {
      full = true;
      return;
    }
    list_->PrimReserve(static_cast<int>(piece_idx.size()), static_cast<int>(used.size()));
    const auto base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
    for (uint32_t m : used) write_vertex(vertices[m]);
    for (ImDrawIdx i : piece_idx) *list_->_IdxWritePtr++ = static_cast<ImDrawIdx>(base + i);
    list_->_VtxCurrentIdx += static_cast<unsigned int>(used.size());
    for (uint32_t m : used) local[m] = kUnset;
    used.clear();
    piece_idx.clear();
  };
  for (size_t t = 0; t < triangles && !full; ++t) {
    const uint32_t* tri = &indices[t * 3];
    if (tri[0] >= vertices.size() || tri[1] >= vertices.size() || tri[2] >= vertices.size()) {
      continue;
    }
    size_t fresh = 0;
    for (int k = 0; k < 3; ++k) fresh += local[tri[k]] == kUnset ? 1 : 0;
    if (used.size() + fresh > kMaxChunkVertices) flush();
    for (int k = 0; k < 3; ++k) {
      uint32_t& l = local[tri[k]];
      if (l == kUnset) {
        l = static_cast<uint32_t>(used.size());
        used.push_back(tri[k]);
      }
      piece_idx.push_back(static_cast<ImDrawIdx>(l));
    }
  }
  flush();
  if (textured) list_->PopTextureID();
}

void ImGuiPainter::add_stroke_buffers(std::span<const StrokeBufferHandle> buffers,
                                      const ViewTransform& view) {
  if (drawer_ == nullptr || buffers.empty()) return;
  open_bracket();
  // Smoothed over what the chunks cover: a run costs every frame in
  // proportion to its area, and a stroke being drawn covers a small part of
  // the page. A device that cannot tell leaves the clip as the bound.
  const bool any_order = drawer_->blend_in_any_order(buffers);
  if (const auto b = drawer_->screen_bounds(buffers, view)) {
    smooth(b->x0, b->y0, b->x1, b->y1, any_order);
  } else {
    const ImVec2 clip_min = list_->GetClipRectMin(), clip_max = list_->GetClipRectMax();
    smooth(clip_min.x + 1.0f, clip_min.y + 1.0f, clip_max.x - 1.0f, clip_max.y - 1.0f, any_order);
  }
  drawer_->add_draw(list_, buffers, view);
}

void ImGuiClippedPainter::add_stroke_buffers(std::span<const StrokeBufferHandle> buffers,
                                             const ViewTransform& view) {
  ImDrawList* list = base_.draw_list();
  list->PushClipRect(ImVec2(min_.x, min_.y), ImVec2(max_.x, max_.y), true);
  base_.add_stroke_buffers(buffers, view);
  list->PopClipRect();
}

bool ImGuiClippedPainter::has_room(uint64_t vertices, uint64_t indices) const {
  return base_.has_room(vertices, indices);
}

void ImGuiClippedPainter::add_mesh(std::span<const PaintVertex> vertices,
                                   std::span<const uint32_t> indices, TextureHandle texture) {
  ImDrawList* list = base_.draw_list();
  list->PushClipRect(ImVec2(min_.x, min_.y), ImVec2(max_.x, max_.y), true);
  base_.add_mesh(vertices, indices, texture);
  list->PopClipRect();
}

}  // namespace morv
