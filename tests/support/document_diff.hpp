// Names the first part in which two documents differ, so that a failed
// equality check says where instead of dumping bytes.
#pragma once

#include <string>

#include "model/document.hpp"

namespace morv::testing {

// Returns the name of the first check that fails, so later differences go unreported. An empty
// string means every check passed, the whole-layer equality at the end included.
inline std::string layer_difference(const Layer& a, const Layer& b) {
  if (a.id != b.id) return "id";
  if (a.name != b.name) return "name";
  if (a.strokes != b.strokes) return "strokes";
  if (a.texts != b.texts) return "texts";
  if (a.images != b.images) return "images";
  if (!(a.raster == b.raster)) return "raster tiles";
  // Must come before the tile comparison: once presence agrees, testing `a.mask` alone is enough
  // to dereference both masks.
  if (a.mask.has_value() != b.mask.has_value()) return "mask presence";
  if (a.mask && !(*a.mask == *b.mask)) return "mask tiles";
  if (a.raster_png != b.raster_png || a.raster_origin != b.raster_origin) return "raster_png";
  if (a.mask_png != b.mask_png || a.mask_origin != b.mask_origin) return "mask_png";
  if (a.undecoded_raster_png != b.undecoded_raster_png ||
      a.undecoded_mask_png != b.undecoded_mask_png) {
    return "undecoded pixels";
  }
  // Catches whatever else the layer's own equality compares, so a field without a check above
  // still gives a non-empty answer.
  if (!(a == b)) return "layer settings";
  return "";
}

inline std::string document_difference(const Document& a, const Document& b) {
  if (a.size != b.size) return "size";
  if (a.active_layer != b.active_layer) {
    return "active_layer " + std::to_string(a.active_layer) + " vs " +
           std::to_string(b.active_layer);
  }
  if (a.next_layer_id != b.next_layer_id) return "next_layer_id";
  if (a.next_z != b.next_z) return "next_z";
  // The loop indexes `b.layers` by positions in `a.layers`, so the counts must match first.
  if (a.layers.size() != b.layers.size()) return "layer count";
  for (size_t i = 0; i < a.layers.size(); ++i) {
    std::string d = layer_difference(a.layers[i], b.layers[i]);
    // Layers are paired by position, counted from 0: differing strokes in the second give "layer
    // 1: strokes".
    if (!d.empty()) return "layer " + std::to_string(i) + ": " + d;
  }
  if (!(a == b)) return "frames, guides or named selections";
  return "";
}

}  // namespace morv::testing
