// Pieces the compositor's source files share; not for other callers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.hpp"
#include "base/num.hpp"
#include "render/premul_image.hpp"

namespace morv::compositor_detail {

// layer_content_hash with the raster left out: equal values mean the layer
// differs at most in its raster.
uint64_t layer_rest_hash(const Layer& layer, std::optional<uint64_t> edited_text);

// Everything a stroke renders from.
uint64_t stroke_hash(const Stroke& stroke);

// The rest hash in parts: the frame (every field but the strokes) and each
// stroke's hash in list order; `rest` is
// layer_rest_hash. Equal frames mean that the layer image differs at most
// inside the raster's changed tiles and the areas of strokes that came, went
// or changed.
struct LayerHashes {
  uint64_t frame = 0;
  std::vector<uint64_t> strokes;
  uint64_t rest = 0;
};
LayerHashes layer_hashes(const Layer& layer, std::optional<uint64_t> edited_text);

// The rest hash joined with the raster's generation: layer_content_hash.
inline uint64_t light_hash(uint64_t rest_hash, const Layer& layer) {
  return fnv_mix(rest_hash, layer.raster.generation());
}

// Whether each entry of a stack (the visible layers, bottom to top) is an
// ordinary layer of raster pixels alone that nothing is clipped to: the
// compositor draws such a layer straight from its tiles and keeps no image
// of it. `has_raster` tells whether a layer holds raster pixels (stored
// text still to decode counts).
std::vector<bool> drawn_from_tiles(const std::vector<const Layer*>& stack,
                                   bool (*has_raster)(const Layer&));

// How far (in pixels, on each axis) the styles can carry a change of the
// layer's pixels, saturated at `limit`.
int64_t style_reach(const std::vector<LayerStyle>& styles, int64_t limit);

// How far (in pixels, on each axis) the adjustment carries a change of one
// pixel of what lies below it on a picture of `size`, saturated at its
// longer side (the whole picture): 0 for the kinds that read each pixel
// alone. The compositor grows its recomposed area by this and nothing else.
int64_t adjustment_reach(const Adjustment& adjustment, Size2u size);

// Whether the adjustment changes each pixel from that pixel alone, so that it
// can run on part of the image.
bool adjustment_is_pointwise(const Adjustment& adjustment);

}  // namespace morv::compositor_detail
