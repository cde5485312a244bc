// Drawing the document on the canvas through a Painter, in screen
// coordinates: the composite as one textured quad, and plain documents
// element by element (stroke meshes, image quads, text glyph quads on the
// text engine's atlas) without rendering any pixel. Colours handed to the
// painter are premultiplied.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.hpp"
#include "render/painter.hpp"
#include "render/stroke_chunks.hpp"
#include "render/stroke_mesh.hpp"
#include "render/stroke_textures.hpp"
#include "render/text/text_layout.hpp"
#include "render/text_context.hpp"
#include "render/view_transform.hpp"

namespace morv {

// Text drawn on the canvas: the text services and the texture under which
// the canvas uploaded the text engine's coverage atlas, premultiplied as
// (a, a, a, a). Texture coordinates are normalised by the atlas size after
// each item's layout: the canvas uploads the atlas after all texts of the
// frame are laid out.
struct CanvasText {
  TextContext text;
  TextureHandle atlas = kNoTexture;
};

// The document rectangle (0, 0)–(width, height) as one textured quad through
// the view, texture coordinates (0, 0) to (1, 1), every vertex in `tint`.
void paint_document_texture(Painter& painter, uint32_t width, uint32_t height,
                            const ViewTransform& view, TextureHandle texture, Rgba tint);
// Its top `rows` rows alone (texture coordinates (0, 0) to (1, rows / height)),
// for a texture whose lower rows are not written yet.
void paint_document_texture_rows(Painter& painter, uint32_t width, uint32_t height, uint32_t rows,
                                 const ViewTransform& view, TextureHandle texture, Rgba tint);

// The image's texture on its placement, tinted (v, v, v, v) with
// v = ⌊opacity · 255 + 0.5⌋: an axis-aligned rectangle when neither the image
// (|rot| < 0.0001) nor the view is turned, else the turned quad.
void paint_image_item(Painter& painter, const ImageItem& item, TextureHandle texture,
                      const ViewTransform& view, float opacity);

// Lays the text out at `zoom` as paint_text_item will, without drawing:
// glyphs the atlas lacks are added now. A frame lays out all its texts
// before it paints any, so that the atlas does not grow between two texts
// and leave the first with texture coordinates for its old size.
void lay_out_text_item(const CanvasText& text, const TextItem& item, float zoom);

// The text laid out at the view's zoom, one glyph mesh per draw pass (per
// character and pass on an arc), turned with the item and the view, in each
// pass's colour premultiplied in linear light and scaled by the opacity.
void paint_text_item(Painter& painter, const CanvasText& text, const TextItem& item,
                     const ViewTransform& view, float opacity);

// What drawing one glyph of one pass directly holds in a frame: its quad
// built here (4 PaintVertex, 6 indices) and the toolkit's copy of it
// (4 × 20 + 6 × 2 bytes), which grows by half while it copies.
inline constexpr uint64_t kDirectTextBytesPerGlyphPass = 4 * 20 + 6 * 4 + (4 * 20 + 6 * 2) * 5 / 2;

// What drawing the document's visible texts element by element holds in one
// frame: for every byte of their text (an upper bound of its characters),
// its layout and one glyph quad per draw pass.
uint64_t direct_text_bytes(const Document& document);

// What drawing a stroke's mesh through the toolkit's draw list holds, where
// the painter draws no device buffers: the cached mesh (an 8-byte position,
// a 4-byte index), the painted copy of its vertices (a 20-byte PaintVertex)
// and add_mesh's map of them into pieces (4 bytes), and the toolkit's copy
// (a 20-byte vertex, a 2-byte index), which grows by half while it copies.
inline constexpr uint64_t kListBytesPerVertex = 8 + 20 + 4 + 20 * 5 / 2;
inline constexpr uint64_t kListBytesPerIndex = 4 + 2 * 5 / 2;

// What drawing the document element by element holds for its strokes, over
// their meshes: kChunkBytesPerVertex and kChunkBytesPerIndex when they go as
// device buffers, else kListBytesPerVertex and kListBytesPerIndex. A mesh
// counts the cached mesh's own size when there is one, else
// stroke_mesh_size. Visible layers only; reads no point of a stroke already
// meshed.
uint64_t direct_stroke_bytes(const Document& document, const StrokeMeshCache& meshes,
                             bool device_buffers);

// Drops the meshes of strokes no longer in the document, once the cache has
// more entries than the document has strokes (the animation frames' own
// layers do not count).
void prune_stroke_mesh_cache(StrokeMeshCache& cache, const std::vector<Layer>& layers);

// Whether the canvas may draw the document element by element: every
// visible layer has blend Normal, opacity of at least 0.999, no clip flag,
// no raster tiles, no adjustment, mask, fill or styles and no gradient
// stroke. Hidden layers do not count.
bool is_plain_document(const Document& document);

// What the canvas decides while a plain document is drawn directly.
class DirectDrawChoices {
 public:
  virtual ~DirectDrawChoices() = default;
  // The premultiplied colour of a stroke of a layer drawn at `opacity`, or
  // none to leave the stroke out.
  virtual std::optional<Rgba> stroke_color(const Layer& layer, const Stroke& stroke,
                                           float opacity) = 0;
  // The texture of an image item's pixels, or none to leave the item out.
  virtual std::optional<TextureHandle> image_texture(const Layer& layer, const ImageItem& item) = 0;
  // Whether to draw a text item (the canvas leaves out the edited one).
  virtual bool draws_text(const Layer& layer, const TextItem& item) = 0;
};

// Every visible layer with opacity above 0, from the bottom, each element in
// Layer::draw_order: a stroke as its cached mesh (built and kept when
// missing), image items and text items at the layer's opacity (at most 1).
// With `chunks` and a painter that draws device buffers, the strokes go as
// the chunks kept on the device; the frame frees the chunks it no longer
// draws. With `textures` (begun for this frame by the caller, who also ends
// it), each layer's strokes are drawn from its stroke texture instead.
// Pointers into `meshes` are held for the call only. Throws std::bad_alloc
// before building a mesh the painter has no room for (Painter::has_room):
// the caller then shows the document another way.
void paint_document_directly(Painter& painter, const Document& document, const ViewTransform& view,
                             StrokeMeshCache& meshes, const CanvasText& text,
                             DirectDrawChoices& choices, StrokeChunkCache* chunks = nullptr,
                             StrokeTextureCache* textures = nullptr);

}  // namespace morv
