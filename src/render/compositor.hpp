// The document compositor: renders a whole Document into one premultiplied
// RGBA8 image of the document size (layers bottom to top with their content
// or fill, mask, styles, clipping, opacity and blend mode; adjustment layers
// rework what lies below), flattens it over a background for exports, and
// keeps per-layer and per-tile results between calls in a CompositorCache.
//
// Change detection: every layer has a content fingerprint
// (layer_content_hash) made of its rendered fields and the 64-bit
// generations of its raster, its mask and its image buffers, so that it is
// exact without reading a pixel; raster tiles are refreshed by their own
// generations. A call that finds only some raster tiles changed recomposes
// just their area (grown by the reach of the layer's styles), with the same
// bytes as a whole recomposition. The picture just above each adjustment
// layer that reads its neighbours is kept too: an edit below it recomposes
// the damage grown by how far each such adjustment above carries it, and an
// edit above it starts from the kept picture without running it again.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "model/document.hpp"
#include "model/raster.hpp"
#include "render/painter.hpp"
#include "render/premul_image.hpp"
#include "render/stroke_damage.hpp"
#include "render/stroke_tile_cache.hpp"
#include "render/text_context.hpp"
#include "render/thin_ribbon.hpp"

namespace morv {

// Widest document the compositor renders (2^29 − 1).
inline constexpr uint32_t kMaxCompositeWidth = 536870911;

// The result of compose_document: premultiplied RGBA8, one word per pixel
// with R in the lowest byte. The pixels are the cache's own composite, shared
// and never changed while a caller holds them (the next call copies them
// first).
struct CompositeImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::shared_ptr<const PremulImage> image;
  // The area that may differ from the previous image of the same cache: the
  // whole image after a change of the layer stack, the background or the
  // size; empty when nothing changed. Lets a canvas upload only that part.
  PixelRect changed;

  std::span<const uint32_t> pixels() const { return image->pixels; }
};

// The result of flatten_document_rgba: straight RGBA8, width × height × 4
// bytes, rows from the top-left.
struct FlatImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bytes;
};

// What a layer picture was last made from for one raster tile: the tile's
// generation.
struct TileStamp {
  uint64_t generation = 0;
  friend bool operator==(const TileStamp&, const TileStamp&) = default;
};
using TileStamps = std::unordered_map<TileKey, TileStamp, TileKeyHash>;

// A layer's rendered content after its mask and styles, before clipping,
// opacity and blend, at the document size. A layer that is raster pixels
// alone (no fill, mask, style, element or clipping, and no clipped layer
// above it) keeps no image: it is drawn straight from its tiles, which hold
// the same pixels, and `from_tiles` is set with `image` empty.
struct LayerImageEntry {
  uint64_t content_hash = 0;
  PremulImage image;
  bool from_tiles = false;
  // The layer drew nothing (no image, no tiles): its hashes are kept so
  // that its first stroke or pixels change the composite over their own
  // area alone.
  bool drew_nothing = false;
  Size2u tiles_size{};  // the document size the tile stamps were taken at
  // layer_content_hash without the raster's part, to recognise a change of
  // raster tiles alone.
  uint64_t rest_hash = 0;
  // The rest hash without the strokes, and the strokes the image was
  // rendered from: with an equal frame, a stroke that came, went or changed
  // is painted again over its own area only. Kept for a layer drawn from its
  // tiles too, whose first stroke then changes only its own area.
  uint64_t frame_hash = 0;
  std::vector<StrokeStamp> strokes;
  // The raster and elements by tile, before the mask: a stroke added on
  // top is painted over them alone.
  StrokeTileCache stroke_tiles;
  // The layouts its texts were painted from: held here, they stay kept in
  // the text engine, so that an edit that leaves the texts as they are does
  // not lay them out again.
  std::vector<std::shared_ptr<const TextLayout>> text_layouts;
};

// The generation of each raster tile that a layer's image (or, for a layer
// drawn from its tiles, the last composite) was made from. No premultiplied
// copy of the raster is kept: a layer image is written from the tiles
// themselves, which saves a full-size image per layer and its copy.
struct RasterStamps {
  TileStamps tile_hashes;
};

// The "composite" texture the canvas uploaded, with the size it was made at.
struct CompositeTexture {
  TextureHandle texture = kNoTexture;
  uint32_t width = 0;
  uint32_t height = 0;
};

// A change of the composite too large to write into its texture within one
// frame, written a band of rows per frame: the picture it is written from
// (the cache's own composite, shared), the area still to write (bands are
// taken from its top), and how many rows from the top of the texture hold a
// picture at all (a texture made for it holds nothing below the rows written
// so far; the others hold the previous picture there).
struct CompositeUpload {
  std::shared_ptr<const PremulImage> image;
  PixelRect left;
  uint32_t defined_rows = 0;
};

namespace compositor_detail {

// One layer of the last composite, as it was drawn.
struct StackEntry {
  uint64_t layer_id = 0;
  bool clip = false;
  std::optional<Adjustment> adjustment;  // adjustment layers
  float opacity = 0.0f;                  // adjustment layers (ordinary ones hash it)
  uint64_t content_hash = 0;             // ordinary layers; the mask's generation + 1 of
                                         // adjustment layers (0 without a mask)
};

// What the next call compares against, to recompose only what changed.
struct LastComposite {
  std::shared_ptr<PremulImage> image;
  std::optional<Rgb> background;
  std::vector<StackEntry> stack;
};

// The composite just above one spatial adjustment layer (one whose pixels
// read their neighbours), kept with the stack up to and including that layer
// so that an edit above it never runs the adjustment again and an edit
// below runs it only where it reaches.
struct SpatialLevel {
  uint64_t layer_id = 0;
  std::vector<StackEntry> below;
  std::optional<Rgb> background;
  PremulImage image;
};

struct SpatialCache {
  std::list<SpatialLevel> levels;  // stable: each level's image is read by the next
  // What lies below an adjustment being brought up to date in part.
  PremulImage scratch;
  // Pixels given to spatial adjustments by all calls so far.
  uint64_t pixels_run = 0;
};

}  // namespace compositor_detail

class RasterAhead;

// Owned by its caller (the App keeps one for the canvas and the exports;
// one-off renders use a fresh one). A fresh cache gives the same image, only
// more slowly.
struct CompositorCache {
  // Read and written by the canvas only, but for `canvas_damage`: every
  // compose_document call unites its changed area into it, and the canvas
  // empties it once its texture holds the composite, so that a call made by
  // another user of the cache is never missed by the next upload.
  std::optional<CompositeTexture> composite_texture;
  std::optional<uint64_t> composite_key;
  PixelRect canvas_damage;
  std::optional<CompositeUpload> composite_upload;
  // Storage made ahead for the page an open is about to show.
  std::optional<CompositeTexture> texture_ahead;
  // The most bytes of the composite written into the texture in one band.
  uint64_t upload_piece_bytes = uint64_t{8} << 20;
  // A frame writes more bands while its bands so far took less than this:
  // a software driver writes a band of 8 MB with its levels in 2–2.5 ms,
  // and a photo page's texture filled one band a frame, in eight frames of
  // a pace the drawing sets (some 45 ms each). 0: one band a frame.
  double upload_band_seconds = 0.006;

  // By layer id.
  std::unordered_map<uint64_t, LayerImageEntry> layer_images;
  std::unordered_map<uint64_t, RasterStamps> raster_stamps;

  // Layer images rendered (whole or in part) by all calls so far.
  uint64_t layer_renders = 0;

  // How the layers' long sub-pixel ribbons are covered. Set before the
  // first call and kept: the layer images do not say which rule drew them.
  // Only a cache whose pictures are seen small (the thumbnails') takes
  // ByArea; the canvas and exports keep the exact rule.
  ThinRibbons thin_ribbons = ThinRibbons::Exact;

  // The most bytes the layers' stroke tiles hold after a call; the least
  // recently used go first.
  uint64_t stroke_tile_budget = uint64_t{256} << 20;
  uint64_t calls = 0;

  compositor_detail::LastComposite last;
  compositor_detail::SpatialCache spatial;

  // The raster image made ahead for a layer drawn from its tiles, taken by
  // the first call that needs that layer's whole image (none: made there).
  // Stays with the canvas's cache when its state is lent to a job, which
  // shares it.
  std::shared_ptr<RasterAhead> raster_ahead;
};

// Whether an ordinary layer has nothing to draw: no fill, no raster tiles (nor
// stored raster text still to decode), no stroke, text or image. Its mask
// and styles can only take away from or grow what is there, so it renders
// transparent and the compositor keeps no image for it.
bool layer_draws_nothing(const Layer& layer);

// The bytes compose_document holds for the document at `size` (its own size
// when none), from a fresh cache: the composite, and for every visible layer
// that draws something but its raster pixels alone, its layer image and the
// working copies of its styles, and the layouts of every visible text kept
// from one composite to the next, the longest as it is being laid out.
// Counts the layers as stored
// too (raster text not decoded yet counts as pixels), so that a document can
// be judged before it is decoded. The widest of the animation frames' stacks
// is counted, each frame being composed on its own. Saturating.
uint64_t compose_working_set_bytes(const Document& document,
                                   std::optional<Size2u> size = std::nullopt);

// The document as one premultiplied image of its size, or none when a side
// is 0 or the width exceeds kMaxCompositeWidth (the cache is then left as it
// was). The edited text is left out of its layer; with a background every
// pixel starts as that opaque colour, otherwise transparent.
std::optional<CompositeImage> compose_document(CompositorCache& cache, TextContext text,
                                               const Document& document,
                                               std::optional<uint64_t> edited_text,
                                               std::optional<Rgb> background);

// The document as the canvas shows it: the layers composed over nothing,
// as the canvas composes them, then laid over the opaque background with
// over_page, so an adjustment layer changes the layers below it and never
// the page. Opaque: straight and premultiplied agree.
std::optional<FlatImage> flatten_document_rgba(CompositorCache& cache, TextContext text,
                                               const Document& document, Rgb background);

// A premultiplied image as straight RGBA8 in linear light: each colour byte
// decoded from sRGB, divided by α = A / 255 (when not 0) and encoded back;
// alpha kept. Opaque pixels come out unchanged.
FlatImage flatten_premultiplied(const PremulImage& image);

// The 64-bit fingerprint of what a layer renders: FNV-1a style over whole
// values (floats as bit patterns, colours as R-lowest words), every byte of
// each text, then stroke tool and smoothing, the text layout fields, and the
// generations of the mask, each image buffer and the raster (pixels enter
// only by their generations, which change with every write and never
// repeat, so equal fingerprints mean equal pictures). The edited text adds
// only 0xdead. Reads no pixel: cheap enough to take every frame.
uint64_t layer_content_hash(const Layer& layer, std::optional<uint64_t> edited_text);

// Steps through the keys of `stamps` that `raster` no longer holds: returns
// the next one at or after `it` (leaving `it` just past it), or none.
std::optional<TileKey> next_stale_tile(TileStamps::const_iterator& it, const TileStamps& stamps,
                                       const Raster& raster);

// A layer's tile stamps brought up to date with its Raster. Returns the
// document area whose pixels may differ from the ones stamped before: tiles
// gone, new or rewritten.
PixelRect refresh_tile_stamps(TileStamps& stamps, const Raster& raster, PixelRect bounds);

// The raster's tiles premultiplied (⌊c · a / 255⌋) over `rect` of the
// image, transparent where no tile lies: the layer image's starting pixels.
void write_raster_rect(PremulImage& image, const Raster& raster, PixelRect rect);

// A transparent image of `size` with every raster tile written into it as
// write_raster_rect writes it, the tiles split between all cores (on a fresh
// image, so are its first-touch page faults).
PremulImage premultiplied_raster(const Raster& raster, Size2u size);

// Draws the raster's tiles, premultiplied as write_raster_rect writes them,
// onto the composite inside rect with the blend mode and opacity: the bytes
// composite_layer_image gives from premultiplied_raster's image.
void composite_raster_tiles(PremulImage& composite, const Raster& raster, BlendMode mode,
                            float opacity, PixelRect rect);

// Whether every pixel inside rect is opaque: in the raster's tiles (where
// there is no tile, it is clear), in the premultiplied image.
bool raster_opaque_in(const Raster& raster, PixelRect rect);
bool image_opaque_in(const PremulImage& image, PixelRect rect);

// The content of a fill layer on a transparent image: a solid colour, or
// the fill gradient's shader over the whole image (nothing without one).
void fill_layer_image(PremulImage& image, const LayerFill& fill);

// Draws the layer image onto the composite inside rect with the layer's
// blend mode and opacity; a clipped layer is first cut to the clip base's
// alpha (⌊(c · b + 127) / 255⌋ on all four bytes).
void composite_layer_image(PremulImage& composite, const PremulImage& layer_image,
                           const Layer& layer, float opacity, const PremulImage* clip_base,
                           PixelRect rect);

// apply_adjustment_layer reading `below` and writing `out` (both of the
// same size): the adjustment runs over `read`, as if the image ended there,
// and only `write` (within it) is mixed and stored. Pixels the adjustment
// leaves alone are copied from below.
void apply_adjustment_layer_into(const PremulImage& below, PremulImage& out, const Layer& layer,
                                 float opacity, const PremulImage* clip_base, PixelRect read,
                                 PixelRect write);

// Reworks the composite inside rect by the layer's adjustment at the given
// opacity, mixing before and after in straight RGBA (alpha included); with
// the clip flag and a clip base, pixels where the base is transparent are
// left alone. The layer's mask scales the opacity pixel by pixel.
void apply_adjustment_layer(PremulImage& composite, const Layer& layer, float opacity,
                            const PremulImage* clip_base, PixelRect rect);

}  // namespace morv
