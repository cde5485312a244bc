// Picking and region helpers of the paint bucket, the cutout, the eyedropper
// and the Feather command: the flood-filled region, the tile changes of a
// fill or cutout, the stroke colour under a point and the mask blur pass.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "model/document.hpp"
#include "model/tile_change.hpp"

namespace morv {

// The colour (alpha dropped) of the topmost stroke under `point` among the
// visible layers: layers from the top, strokes of a layer from the last of the
// list; eraser strokes, text items and image items never count.
std::optional<Rgb> pick_stroke_color_at(std::span<const Layer> layers, Vec2 point);

// The 4-connected region around the seed whose pixels differ from the seed's
// colour by at most `tolerance` in each of R, G, B and A: width × height
// bytes, 1 inside and 0 elsewhere. All zero when the seed lies outside the
// image or `pixels` (straight RGBA8, rows from the top-left) is too short.
std::vector<uint8_t> flood_fill_mask(const std::vector<uint8_t>& pixels, uint32_t width,
                                     uint32_t height, uint32_t seed_x, uint32_t seed_y,
                                     uint32_t tolerance);

// Tiles saved before a fill or cutout wrote into a layer: null where the tile
// did not exist yet.
using SavedTiles = std::map<TileKey, SharedTile>;

// One change per saved tile: before as saved, after the layer raster's tile
// now (null when there is none).
std::vector<TileChange> collect_fill_tile_changes(SavedTiles before, const Layer& layer);
// The same read from the layer's mask; every after is null without a mask.
std::vector<TileChange> collect_cutout_tile_changes(SavedTiles before, const Layer& layer);

// One Feather pass over a width × height byte mask: the truncated mean of the
// bytes within `radius` along the row (horizontal) or the column, the window
// cut at the edges. A negative radius, or a mask that is not width × height
// bytes, gives all zero; radius 0 gives a copy.
std::vector<uint8_t> box_blur_selection_mask_pass(uint32_t width, uint32_t height, int32_t radius,
                                                  const std::vector<uint8_t>& mask,
                                                  bool horizontal);

}  // namespace morv
