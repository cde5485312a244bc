/*
 * Reduces each layer of a picture to hashes, a raster generation and two highest z values, then
 * checks a later document against them to find strokes that were only appended. stamp_picture
 * takes the record and strokes_laid_on compares with it, pairing layers by index and giving up at
 * the first difference. Both go through layer_hashes and extra_hash, so a field left out of those
 * hashes goes unnoticed by the comparison.
 */
#include "render/laid_strokes.hpp"

#include <algorithm>

#include "base/num.hpp"
#include "render/compositor_internal.hpp"
#include "render/layer_fingerprint.hpp"

namespace morv {
namespace {

uint64_t extra_hash(const Layer& layer) {
  return fnv_mix(layer.clip ? 1u : 0u, adjustment_fingerprint(layer.adjustment));
}

void note_z(std::optional<double>& top, double z) { top = top ? std::max(*top, z) : z; }

// Whether a stroke of z paints over every element stamped.
bool paints_on_top(const LayerStamp& stamp, double z) {
  // A tie with a stroke passes and a tie with an image or text fails. With a top stroke at 2 and a
  // top item at 5, a new stroke at 5 is refused and one at 5.5 accepted.
  return !(stamp.top_stroke_z && z < *stamp.top_stroke_z) &&
         !(stamp.top_item_z && z <= *stamp.top_item_z);
}

}  // namespace

PictureStamp stamp_picture(const Document& document, std::optional<uint64_t> edited_text) {
  PictureStamp out{document.size, {}};
  out.layers.reserve(document.layers.size());
  for (const Layer& layer : document.layers) {
    // Not const, so that the stroke hashes can be moved into the stamp below.
    compositor_detail::LayerHashes hashes = compositor_detail::layer_hashes(layer, edited_text);
    LayerStamp& stamp = out.layers.emplace_back();
    stamp.id = layer.id;
    stamp.frame = hashes.frame;
    stamp.raster = layer.raster.generation();
    stamp.extra = extra_hash(layer);
    stamp.strokes = std::move(hashes.strokes);
    for (const Stroke& stroke : layer.strokes) note_z(stamp.top_stroke_z, stroke.z);
    for (const ImageItem& item : layer.images) note_z(stamp.top_item_z, item.z);
    for (const TextItem& item : layer.texts) note_z(stamp.top_item_z, item.z);
  }
  return out;
}

std::optional<std::vector<LaidStroke>> strokes_laid_on(const PictureStamp& stamp,
                                                       const Document& document,
                                                       std::optional<uint64_t> edited_text) {
  if (!(stamp.size == document.size) || stamp.layers.size() != document.layers.size()) {
    return std::nullopt;
  }
  std::vector<LaidStroke> laid;
  for (size_t l = 0; l < document.layers.size(); ++l) {
    const Layer& layer = document.layers[l];
    const LayerStamp& was = stamp.layers[l];
    // These cheaper tests run before the layer is hashed. The stroke count test also protects
    // std::equal below, which is given no end for the second range.
    if (layer.id != was.id || layer.raster.generation() != was.raster ||
        extra_hash(layer) != was.extra || layer.strokes.size() < was.strokes.size()) {
      return std::nullopt;
    }
    const compositor_detail::LayerHashes now = compositor_detail::layer_hashes(layer, edited_text);
    if (now.frame != was.frame ||
        !std::equal(was.strokes.begin(), was.strokes.end(), now.strokes.begin())) {
      return std::nullopt;
    }
    // The stamped strokes matched as a prefix, so the new ones start at the old count: 3 stamped
    // and 5 now gives indices 3 and 4.
    for (size_t s = was.strokes.size(); s < layer.strokes.size(); ++s) {
      // Shown over the picture, a stroke below an element would cover it.
      if (!paints_on_top(was, layer.strokes[s].z)) return std::nullopt;
      laid.push_back({l, s});
    }
  }
  return laid;
}

}  // namespace morv
