// Painting a layer's vector elements into its layer image: strokes as
// anti-aliased fills (solid, linear or radial shader, conic computed per
// pixel), image items as transformed bilinear pictures, text items glyph by
// glyph from the text engine's coverage atlas, once per draw pass. The layer
// image is premultiplied RGBA8 of the document size, in document pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/document.hpp"
#include "model/draw_order.hpp"
#include "model/text_geometry.hpp"
#include "render/coverage.hpp"
#include "render/premul_image.hpp"
#include "render/stroke_mesh.hpp"
#include "render/text/text_layout.hpp"
#include "render/text_context.hpp"
#include "render/thin_ribbon.hpp"

union pixman_image;

namespace morv {

class TextEngine;

struct PixmanImageRelease {
  void operator()(pixman_image* image) const;
};
// A paint of the rasteriser in document coordinates: a solid colour or a
// gradient (or a transformed picture). Empty means "no shader".
struct Shader {
  std::unique_ptr<pixman_image, PixmanImageRelease> image;
  bool uniform = false;  // the same colour everywhere

  explicit operator bool() const { return image != nullptr; }
};

// Read access to the text engine's coverage atlas during one compositor
// call. The caller keeps the atlas pinned for the whole call, so texel
// rectangles of earlier layouts stay valid; a glyph added later in the call
// changes the version, and the view is taken again before it is read.
struct FontAtlasSnapshot {
  uint32_t width = 0;
  uint32_t height = 0;
  std::span<const uint8_t> coverage;  // width × height bytes, 255 = fully covered
  uint64_t version = 0;

  static FontAtlasSnapshot take(const TextEngine& engine);
  // Coverage 0..1 of the texel (clamped into the atlas).
  float coverage_at(float u, float v) const;
};

// Paints the layer's strokes, image items and text items in Layer::draw_order
// over the image, inside `clip` (the whole image when painting a layer anew;
// pixels outside it are left as they are, pixels inside get exactly what a
// whole-image paint gives them). The edited text is left out. `atlas` is the
// call's snapshot slot: taken at the first text item painted. `thin` says
// how the ribbons thin_ribbon_applies accepts are covered.
void draw_layer_elements(PremulImage& image, const Layer& layer, TextContext text,
                         std::optional<uint64_t> edited_text,
                         std::optional<FontAtlasSnapshot>& atlas, PixelRect clip,
                         ThinRibbons thin = ThinRibbons::Exact);

// The layouts a text item is painted from at scale 1: one for a straight
// text, one per glyph on an arc (in layout_text_on_arc's order). With the
// context's `laid_out`, each item is laid out once per call and its
// layouts are kept in the engine for the next call.
std::vector<std::shared_ptr<const TextLayout>> text_item_layouts(TextContext text,
                                                                 const TextItem& item);

// draw_layer_elements over the given entries of the layer's draw order
// only, in the order given.
void draw_layer_entries(PremulImage& image, const Layer& layer,
                        std::span<const DrawOrderEntry> entries, TextContext text,
                        std::optional<uint64_t> edited_text,
                        std::optional<FontAtlasSnapshot>& atlas, PixelRect clip,
                        ThinRibbons thin = ThinRibbons::Exact);

// Every triangle of the mesh as one closed contour, all turning the same way
// so that overlapping triangles add up under the non-zero rule. None for a
// mesh without triangles.
std::optional<Path> stroke_path_from_mesh(const StrokeMesh& mesh);

// A filled outline: one closed contour through the stroke's points.
Path outline_path(const Stroke& stroke);

// Linear and radial gradients with pad spread (stops in list order, each
// position clamped to 0..1 and raised to the one before); a solid colour
// for one stop or a linear gradient of length ≤ 1/32768; null for no stops,
// a radial gradient of radius ≤ 1/4096 or the Conic kind.
Shader make_gradient_shader(const Gradient& gradient);

// A solid paint of a straight colour.
Shader solid_shader(Rgba straight);

// Source-over of the paint through the path's coverage, inside clip.
void fill_path(PremulImage& image, const Path& path, const Shader& paint, PixelRect clip);

// Fills the whole of `clip` with the paint, source-over, no coverage.
void fill_rect(PremulImage& image, const Shader& paint, PixelRect clip);

// The conic gradient computed pixel by pixel inside the path's coverage:
// t runs from 0 to 1 clockwise on screen from the direction from → to.
void conic_fill_path(PremulImage& image, const Path& path, const Gradient& gradient,
                     PixelRect clip);

// The glyphs of a laid-out text (rows from the layout, in layout pixels,
// placed at origin and turned by angle about pivot), once per pass in
// order, each in its pass colour.
void draw_text_passes(PremulImage& image, const FontAtlasSnapshot& atlas,
                      std::span<const LayoutRow> rows, Vec2 origin, Vec2 pivot, float angle,
                      std::span<const DrawPass> passes, PixelRect clip);

// One pixel of a conic fill or a glyph: each colour byte becomes
// round(dst · (1 − α) + α · src), alpha round(dst alpha · (1 − α) + α · 255),
// written only when the new alpha is at least every new colour byte.
void blend_straight_pixel(uint32_t& premul_pixel, Rgba straight, float alpha);

// Draws the item's decoded pixels (premultiplied by ⌊c · a / 255⌋) through
// its placement: scaled to its size, turned by rot about its centre,
// bilinearly sampled, with anti-aliased edges. Items whose pixels do not
// match their pixel size, or of an empty or non-finite placement, are left
// out.
void draw_image_item(PremulImage& image, const ImageItem& item, PixelRect clip);

}  // namespace morv
