/*
 * Gathers flags from the drawn layers for content a vector export drops, then turns such flags,
 * including one an exporter sets itself, into one translated sentence.
 */
#include "io/vector_left_out.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "base/i18n.hpp"
#include "model/layer_shown.hpp"

namespace morv {

VectorLeftOut vector_left_out(const Document& document) {
  VectorLeftOut out;
  for (const Layer& layer : document.layers) {
    if (!layer_drawn(layer)) continue;
    out.adjustments |= layer.adjustment.has_value();
    // A mask still held as undecoded PNG bytes counts too, while a decoded but empty one does not.
    out.masks |= (layer.mask && !layer.mask->empty()) || !layer.undecoded_mask_png.empty();
    // The parentheses keep undecoded pixels under the same own-content test as decoded ones.
    out.pixels |= layer_shows_own_content(layer) &&
                  (!layer.raster.empty() || !layer.undecoded_raster_png.empty());
    out.fills |= layer.fill.has_value();
    out.styles |= !layer.styles.empty();
    out.blend_modes |= layer.blend != BlendMode::Normal;
  }
  return out;
}

std::string vector_left_out_sentence(const VectorLeftOut& left_out) {
  const std::pair<bool, std::string_view> kinds[] = {
      {left_out.adjustments, tr("réglages", "adjustments")},
      {left_out.masks, tr("masques", "masks")},
      {left_out.pixels, tr("pixels", "pixels")},
      {left_out.fills, tr("calques de remplissage", "fill layers")},
      {left_out.styles, tr("styles de calque", "layer styles")},
      {left_out.blend_modes, tr("modes de fusion", "blend modes")},
      {left_out.pictures, tr("images trop grandes", "pictures too large")},
  };
  std::string list;
  for (const auto& [present, name] : kinds) {
    if (!present) continue;
    // The separator waits for a first name, so masks and pixels alone give "masks, pixels" with no
    // leading comma.
    if (!list.empty()) list += ", ";
    list += name;
  }
  if (list.empty()) return {};
  return std::string(tr("Non exporté en vectoriel : ", "Not written as vector: ")) + list + ".";
}

}  // namespace morv
