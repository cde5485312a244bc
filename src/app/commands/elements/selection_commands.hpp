// The Select tool's commands on the selected elements and images of the active
// layer: composition (merge into one image, move to a new layer), the image
// commands of its options bar (side by side, crop, upscale, retouch arming)
// and the gradient given to selected filled shapes. Each reports through the
// status line; only a refused upscale sets the error flag.
#pragma once

#include <cstdint>
#include <vector>

#include "app/commands/elements/element_selection.hpp"
#include "app/gestures/image_retouch.hpp"
#include "model/document.hpp"

namespace morv {

class App;

// Copies of the items whose id is selected, in list order.
template <class Item>
std::vector<Item> collect_selected_items(const std::vector<Item>& items,
                                         const ElementSelection& selection) {
  std::vector<Item> out;
  if (selection.empty()) return out;
  for (const Item& item : items) {
    if (selection.contains(item.id)) out.push_back(item);
  }
  return out;
}

// With at least two elements selected: replaces the selected elements of the
// active layer by one image of what they draw (transparent where they draw
// nothing), clipped to the document, one document pixel per image pixel, at
// the largest z among them; the image becomes the selection. One undo step.
void merge_selection_to_image(App& app);

// With at least two elements selected: moves them (ids, z and order kept)
// to a new layer "Groupe" / "Group" directly above the active one, which
// becomes active. The layer id counter is raised outside the undo step, so
// undo never hands the same id out twice.
void move_selection_to_new_layer(App& app);

// Lines up every image of the active layer, selected or not, left to right
// from (16, 16) with 16 px gaps, all scaled to the tallest one's height.
void arrange_images_side_by_side(App& app);

// Turns crop mode on for the one selected image (the ratio chosen earlier
// stays, the straighten angle returns to 0, Select becomes current).
void start_crop_mode(App& app);

// Raises the pixel resolution of every selected image of the active layer by
// `factor` (Lanczos3), keeping its position, displayed size, z and rotation;
// one undo step per image. A result over the size limits is refused with the
// error flag and the others go on.
void upscale_selected_images(App& app, uint32_t factor);

// Arms a rectangle retouch of the one selected image; the canvas applies it
// to the next rectangle dragged with the Select tool.
void start_retouch_mode(App& app, RetouchMode mode);

// Gives every selected filled shape of the active layer (with at least one
// point) a two-stop gradient of `kind` over its bounds, from the current
// colour to white at the same alpha, as one "Dégradé" / "Gradient" step;
// stroke meshes dropped.
void apply_gradient_to_selection(App& app, GradientKind kind);

}  // namespace morv
