// What a layer's raster and committed elements give over each 256 × 256 tile,
// kept between compositor calls so that a stroke added on top repaints only
// itself over the tiles it touches, however many strokes lie beneath.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "model/document.hpp"
#include "model/raster.hpp"
#include "render/premul_image.hpp"
#include "render/stroke_damage.hpp"
#include "render/text_context.hpp"
#include "render/thin_ribbon.hpp"

namespace morv {

struct FontAtlasSnapshot;

// One tile of a layer image before its mask and styles: premultiplied, rows
// of kTileSize words (the part outside the document is left unused).
struct StrokeTile {
  // The layer's frame hash, the document size and the raster tile's
  // generation: any change there makes the pixels useless.
  uint64_t base = 0;
  // The hashes of the elements that may touch the tile, in painting order,
  // as painted into `pixels`. A list of which this is the start only adds
  // elements on top.
  std::vector<uint64_t> painted;
  std::vector<uint32_t> pixels;
  uint64_t last_use = 0;  // the compositor call that last read or wrote it
};

// One layer's tiles. Owned by the layer's image entry, so that the layers
// brought up to date side by side never share one.
struct StrokeTileCache {
  std::unordered_map<TileKey, StrokeTile, TileKeyHash> tiles;
};

// What painting over one area of a layer image needs to know.
struct TilePaint {
  const Layer& layer;  // its raster tiles are premultiplied as the tiles start
  // The stamps of the layer's strokes now, in list order.
  std::span<const StrokeStamp> strokes;
  uint64_t frame_hash = 0;
  uint64_t now = 0;  // the number of this compositor call
  TextContext text;
  std::optional<uint64_t> edited_text;
  std::optional<FontAtlasSnapshot>* atlas = nullptr;
  ThinRibbons thin_ribbons = ThinRibbons::Exact;
};

// The tiles of `image` (a layer image of the document size) that meet
// `area` made what a whole paint of the raster and the elements gives
// there, before the mask: started from the cached tile when what it was
// painted from is the start of what the tile holds now, from the raster
// otherwise. Returns the tile-aligned area written (inside the image),
// which the caller masks.
PixelRect paint_tiles(StrokeTileCache& cache, const TilePaint& paint, PremulImage& image,
                      PixelRect area);

// Bytes held by the cache's pixels.
uint64_t stroke_tile_bytes(const StrokeTileCache& cache);

// Drops the least recently used tiles of all the given caches until they
// hold at most `budget` bytes.
void trim_stroke_tiles(std::span<StrokeTileCache* const> caches, uint64_t budget);

}  // namespace morv
