// Merging an adjustment or fill layer down: its effect becomes the pixels
// of the content layer below, as flatten does for the whole stack, so that
// the page looks as it did.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "jobs/work_progress.hpp"
#include "model/document.hpp"

namespace morv {

class App;

// An adjustment or fill layer: what it shows comes from its effect, not
// from elements or pixels of its own.
bool is_effect_layer(const Layer& layer);

// The outcome of merge_effect_layers: the new layer list, or why the merge
// would change what the page shows. Neither once cancelled.
struct EffectMerge {
  std::optional<std::vector<Layer>> layers;
  std::optional<std::string> refusal;
};

// Why merging the content layer `upper` down would change the page: its
// elements are appended to the layer below, where its opacity, blending,
// mask and styles no longer reach them. None when nothing would be lost.
std::optional<std::string> content_merge_refusal(const Layer& upper);

// `document`'s layers with the effect layer at `upper_index` merged into
// the layer below: that layer's content (its elements and pixels, composed
// on their own) under the effect becomes its pixels; its own opacity,
// blending, mask, styles and name stay. Refused when the document composed
// afterwards differs from before by more than rounding: an adjustment also
// changes the layers further down, which a single layer cannot carry.
EffectMerge merge_effect_layers(const Document& document, size_t upper_index,
                                ProgressSpan progress);

// A merge's result made current as one undo step, the merged layer active.
void install_merged_layers(App& app, size_t upper_index, std::vector<Layer> before,
                           std::vector<Layer> after);

// merge_layer_down for an effect layer at `upper_index` (the active one,
// above a content layer): the merge above as a long job, one undo step.
void merge_effect_layer_down(App& app, size_t upper_index);

}  // namespace morv
