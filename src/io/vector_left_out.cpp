#include "io/vector_left_out.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "i18n.hpp"

namespace morv {
namespace {

// A JPEG's sides are 16-bit numbers.
constexpr uint32_t kMaxJpegSide = 65535;

bool shown(const Layer& layer) { return layer.visible && layer.opacity > 0.0f; }

}  // namespace

VectorLeftOut vector_left_out(const Document& document) {
  VectorLeftOut out;
  for (const Layer& layer : document.layers) {
    if (!shown(layer)) continue;
    out.adjustments |= layer.adjustment.has_value();
    out.masks |= (layer.mask && !layer.mask->empty()) || !layer.undecoded_mask_png.empty();
    // An adjustment or fill layer's pixels are not shown either.
    out.pixels |= !layer.adjustment && !layer.fill &&
                  (!layer.raster.empty() || !layer.undecoded_raster_png.empty());
    out.fills |= layer.fill.has_value();
    out.styles |= !layer.styles.empty();
    out.blend_modes |= layer.blend != BlendMode::Normal;
  }
  return out;
}

bool pictures_too_large_for_pdf(const Document& document) {
  for (const Layer& layer : document.layers) {
    if (!shown(layer) || layer.adjustment || layer.fill) continue;
    for (const ImageItem& image : layer.images) {
      if (image.pixel_width() > kMaxJpegSide || image.pixel_height() > kMaxJpegSide) return true;
    }
  }
  return false;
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
    if (!list.empty()) list += ", ";
    list += name;
  }
  if (list.empty()) return {};
  return std::string(tr("Non exporté en vectoriel : ", "Not written as vector: ")) + list + ".";
}

}  // namespace morv
