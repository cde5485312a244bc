// Pieces the compositor's source files share; not for other callers.
#pragma once

#include <cstdint>
#include <optional>

#include "model/document.hpp"
#include "num.hpp"
#include "render/premul_image.hpp"

namespace morv::compositor_detail {

// layer_content_hash with the raster left out and the mask and image data
// entering by their generations instead of their samples: equal values mean
// the layer differs at most in its raster.
uint64_t layer_rest_hash(const Layer& layer, std::optional<uint64_t> edited_text);

// The rest hash joined with the raster's generation: equal values mean equal
// layer_content_hash, without reading any pixel.
inline uint64_t light_hash(uint64_t rest_hash, const Layer& layer) {
  return fnv_mix(rest_hash, layer.raster.generation());
}

// How far (in pixels, on each axis) the styles can carry a change of the
// layer's pixels, saturated at `limit`.
int64_t style_reach(const std::vector<LayerStyle>& styles, int64_t limit);

// Whether the adjustment changes each pixel from that pixel alone, so that it
// can run on part of the image.
bool adjustment_is_pointwise(const Adjustment& adjustment);

}  // namespace morv::compositor_detail
