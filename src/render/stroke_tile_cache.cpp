/*
 * Repaints a layer image tile by tile, keeping a copy of each result for the next call. For a
 * tile, paint_tiles gathers the hashes of the elements that reach it and compares them with those
 * the cached pixels were painted from. It then copies either those pixels or the raster into the
 * image, draws the missing elements there, and stores the tile again. The last_use it stamps is
 * what trim_stroke_tiles later evicts by.
 */
#include "render/stroke_tile_cache.hpp"

#include <algorithm>
#include <tuple>

#include "base/num.hpp"
#include "render/compositor.hpp"
#include "render/vector_paint.hpp"

namespace morv {
namespace {

constexpr size_t kTilePixels = size_t{kTileSize} * kTileSize;

PixelRect tile_rect(TileKey key) {
  return {key.tx * kTileSize, key.ty * kTileSize, (key.tx + 1) * kTileSize,
          (key.ty + 1) * kTileSize};
}

// Images and texts have no cheap box: they count as touching every tile,
// named by their place in their list (their content is in the frame hash).
uint64_t item_hash(const DrawOrderEntry& e) {
  return fnv_mix(fnv_mix(kFnvOffset ^ 0x5eed, static_cast<uint64_t>(e.kind) + 1), e.index);
}

// Copies the rectangle between the image and a tile buffer whose first
// word is the tile's top-left pixel.
void copy_rect(PremulImage& image, PixelRect r, TileKey key, std::vector<uint32_t>& tile,
               bool into_tile) {
  // Rows in the buffer are kTileSize words apart even where the image ends inside the tile: with
  // an image 300 wide, tile tx = 1 copies 44 words a row, starting at buffer column 0.
  for (int32_t y = r.y0; y < r.y1; ++y) {
    uint32_t* img = image.pixels.data() + size_t(y) * image.width + size_t(r.x0);
    uint32_t* buf = tile.data() + size_t(y - key.ty * kTileSize) * kTileSize +
                    size_t(r.x0 - key.tx * kTileSize);
    if (into_tile) {
      std::copy(img, img + r.width(), buf);
    } else {
      std::copy(buf, buf + r.width(), img);
    }
  }
}

}  // namespace

PixelRect paint_tiles(StrokeTileCache& cache, const TilePaint& paint, PremulImage& image,
                      PixelRect area) {
  const PixelRect bounds = image.bounds();
  area = intersect(area, bounds);
  if (area.empty()) return {};
  const Layer& layer = paint.layer;
  const std::vector<DrawOrderEntry> order = layer.draw_order();
  // Whatever has no stamp keeps the whole image as its reach, so it is listed in every tile.
  std::vector<PixelRect> reach(order.size(), bounds);
  std::vector<uint64_t> hashes(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const DrawOrderEntry& e = order[k];
    if (e.kind == ElementKind::Stroke && e.index < paint.strokes.size()) {
      reach[k] = paint.strokes[e.index].area;
      hashes[k] = paint.strokes[e.index].hash;
    } else {
      hashes[k] = item_hash(e);
    }
  }
  // The size counts because an edge tile's buffer holds nothing useful past the old image border.
  const uint64_t sized = fnv_mix(fnv_mix(paint.frame_hash, image.width), image.height);
  PixelRect written;
  std::vector<DrawOrderEntry> todo;
  std::vector<uint64_t> painted;
  // Ends are exclusive, hence the - 1: rows 200 to 512 give ty 0 and 1, not 2. The shift by 8
  // matches a kTileSize of 256.
  for (int32_t ty = area.y0 >> 8; ty <= (area.y1 - 1) >> 8; ++ty) {
    for (int32_t tx = area.x0 >> 8; tx <= (area.x1 - 1) >> 8; ++tx) {
      const TileKey key{tx, ty};
      const PixelRect r = intersect(tile_rect(key), bounds);
      written = unite(written, r);
      painted.clear();
      std::vector<size_t> touching;
      for (size_t k = 0; k < order.size(); ++k) {
        if (intersect(reach[k], r).empty()) continue;
        touching.push_back(k);
        painted.push_back(hashes[k]);
      }
      if (painted.empty()) {
        // Nothing to keep: the raster alone is cheaper to write again than to cache.
        write_raster_rect(image, layer.raster, r);
        cache.tiles.erase(key);
        continue;
      }
      const Tile* raster_tile = layer.raster.find_tile(key);
      const uint64_t base = fnv_mix(sized, raster_tile ? raster_tile->generation() : 0);
      // A tile seen for the first time is created here without pixels, so it fails the size test
      // below and starts from the raster.
      StrokeTile& tile = cache.tiles[key];
      tile.last_use = paint.now;
      size_t start = 0;
      // Painted {a, b} against {a, b, c} now gives start = 2, and c alone is drawn. With b
      // removed, {a, c} is shorter and everything is drawn again over the raster. Comparing the
      // lengths first keeps std::equal within `painted`.
      if (tile.base == base && tile.pixels.size() == kTilePixels &&
          tile.painted.size() <= painted.size() &&
          std::equal(tile.painted.begin(), tile.painted.end(), painted.begin())) {
        start = tile.painted.size();
        copy_rect(image, r, key, tile.pixels, false);
      } else {
        write_raster_rect(image, layer.raster, r);
      }
      // Only a cached tile gets here with nothing left to draw, since `painted` is not empty; its
      // copy is already in the image.
      if (start == painted.size() && !tile.pixels.empty()) continue;
      todo.clear();
      for (size_t i = start; i < touching.size(); ++i) todo.push_back(order[touching[i]]);
      // `paint.atlas` is dereferenced, so the caller must set it despite its null default.
      draw_layer_entries(image, layer, todo, paint.text, paint.edited_text, *paint.atlas, r,
                         paint.thin_ribbons);
      tile.pixels.resize(kTilePixels);
      copy_rect(image, r, key, tile.pixels, true);
      tile.base = base;
      tile.painted = painted;
    }
  }
  return written;
}

uint64_t stroke_tile_bytes(const StrokeTileCache& cache) {
  uint64_t bytes = 0;
  for (const auto& [key, tile] : cache.tiles) bytes += tile.pixels.size() * sizeof(uint32_t);
  return bytes;
}

void trim_stroke_tiles(std::span<StrokeTileCache* const> caches, uint64_t budget) {
  uint64_t total = 0;
  for (const StrokeTileCache* c : caches) total += stroke_tile_bytes(*c);
  if (total <= budget) return;
  std::vector<std::tuple<uint64_t, size_t, TileKey>> by_use;
  for (size_t i = 0; i < caches.size(); ++i) {
    for (const auto& [key, tile] : caches[i]->tiles) by_use.emplace_back(tile.last_use, i, key);
  }
  // Oldest call first; cache index and tile key settle ties. Each cache must be listed once, or
  // the find below would miss a tile already erased.
  std::sort(by_use.begin(), by_use.end());
  for (const auto& [use, i, key] : by_use) {
    if (total <= budget) break;
    const auto it = caches[i]->tiles.find(key);
    total -= it->second.pixels.size() * sizeof(uint32_t);
    caches[i]->tiles.erase(it);
  }
}

}  // namespace morv
