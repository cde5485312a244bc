// The Filters menu's one-shot filters, applied destructively to the selected
// image elements of the active layer.
#pragma once

#include "model/adjustment.hpp"

namespace morv {

class App;

// Filters a copy of each selected image of the active layer (layer order) and
// records one ReplaceImage per image: the pixels change and the stored PNG is
// emptied so that the next save encodes the new pixels; position, size,
// rotation and z stay. Strokes, texts, other layers and an image whose pixels
// cannot be decoded are left alone. Reports "Filtre appliqué : <name>" /
// "Filter applied: <name>"; with no selected image "Sélectionne une image
// (outil Sélection)." / "Select an image (Select tool)." (no error flag); when
// no selected image could be decoded "Image illisible : filtre non appliqué."
// / "Unreadable image: filter not applied." with the error flag. The pixel
// work runs as a long job named after the filter (app/jobs/long_job.hpp): the
// edits and the report come when it ends, none when it is cancelled.
void apply_filter_to_selected_images(App& app, AdjustmentPreset preset);

}  // namespace morv
