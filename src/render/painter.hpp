// The drawing surface of the direct canvas drawing: a sink for coloured,
// optionally textured triangle meshes in screen coordinates. The GUI side
// implements it on its toolkit; tests record what they are given.
#pragma once

#include <cstdint>
#include <span>

#include "model/types.hpp"
#include "render/view_transform.hpp"

namespace morv {

// A texture known to the painter's implementation; kNoTexture draws flat
// colour (the implementation picks its own white texel).
using TextureHandle = uint64_t;
inline constexpr TextureHandle kNoTexture = 0;

// A stroke chunk kept on the graphics device (see render/stroke_chunks.hpp).
using StrokeBufferHandle = uint64_t;
inline constexpr StrokeBufferHandle kNoStrokeBuffer = 0;

struct PaintVertex {
  Vec2 pos;      // screen pixels
  Vec2 uv;       // normalised texture coordinate; ignored with kNoTexture
  Rgba color{};  // premultiplied R, G, B, A
  friend bool operator==(const PaintVertex&, const PaintVertex&) = default;
};

// Whether draws of a premultiplied colour blended first among themselves,
// then over what lies beneath, give what they give blended one by one over
// it. A colour premultiplied in linear light may exceed its alpha (a bright
// translucent stroke); blended over a light page it then saturates at every
// draw, where among transparent pixels it does not.
inline bool blends_in_any_order(const Rgba& premultiplied) {
  const Rgba& c = premultiplied;
  return c[0] <= c[3] && c[1] <= c[3] && c[2] <= c[3];
}

class Painter {
 public:
  virtual ~Painter() = default;
  // One mesh: three indices per triangle into `vertices`. Indices are 32-bit
  // because stroke meshes easily pass 65,535 vertices; an implementation with
  // narrower indices splits the mesh itself.
  virtual void add_mesh(std::span<const PaintVertex> vertices, std::span<const uint32_t> indices,
                        TextureHandle texture) = 0;
  // Whether `vertices` and `indices` more still fit what the implementation
  // may hold in one frame (its own counts, the memory it would grow by).
  // Whoever draws a mesh built from the document asks first and goes
  // another way when not; add_mesh itself leaves out what does not fit.
  virtual bool has_room(uint64_t /*vertices*/, uint64_t /*indices*/) const { return true; }

  // Whether add_stroke_buffers draws: only a painter on the device that
  // holds the buffers of the App's StrokeChunkCache does.
  virtual bool draws_stroke_buffers() const { return false; }
  // Stroke chunks kept on the device (document coordinates, premultiplied
  // colours), drawn in order through `view` as add_mesh would draw their
  // meshes mapped on the CPU.
  virtual void add_stroke_buffers(std::span<const StrokeBufferHandle> /*buffers*/,
                                  const ViewTransform& /*view*/) {}
};

}  // namespace morv
