// What a composed picture was made from, kept to tell whether a later
// document differs from it only by strokes laid on top of its layers' other
// elements: those strokes can then be shown over the picture while the new
// one is composed elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.hpp"

namespace morv {

// One visible or hidden layer as it was composed: everything it renders
// from, the strokes apart (their hashes in list order), and the highest z of
// its strokes and of its other elements, which a stroke laid on top must
// reach and pass (at equal z, strokes paint first).
struct LayerStamp {
  uint64_t id = 0;
  uint64_t frame = 0;  // every rendered field but the strokes and the raster
  uint64_t raster = 0;  // the raster's generation
  uint64_t extra = 0;   // clip and adjustment, which the frame leaves out
  std::vector<uint64_t> strokes;
  std::optional<double> top_stroke_z;
  std::optional<double> top_item_z;  // images and texts
};

struct PictureStamp {
  Size2u size{};
  std::vector<LayerStamp> layers;  // the document's, bottom to top
};

PictureStamp stamp_picture(const Document& document, std::optional<uint64_t> edited_text);

// A stroke of the document: its layer's index and its index in that layer.
struct LaidStroke {
  size_t layer = 0;
  size_t stroke = 0;
  friend bool operator==(const LaidStroke&, const LaidStroke&) = default;
};

// The strokes `document` holds beyond those of the stamped picture, bottom
// layer first, each layer's in list order; empty when nothing changed. None
// when anything else differs: a layer or its fields, a stamped stroke
// changed, gone or reordered, or a new stroke below another element.
std::optional<std::vector<LaidStroke>> strokes_laid_on(const PictureStamp& stamp,
                                                       const Document& document,
                                                       std::optional<uint64_t> edited_text);

}  // namespace morv
