// The boxes of the elements of the active layer, for the canvas's selection
// outlines, snapping, the align commands and the selection commands, and the
// status message that counts the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "model/types.hpp"

namespace morv {

class App;

// An element's axis-aligned box in document pixels.
struct ElementRect {
  uint64_t id = 0;
  float x0 = 0.0f;  // minimum x
  float y0 = 0.0f;  // minimum y
  float x1 = 0.0f;  // maximum x
  float y1 = 0.0f;  // maximum y
  friend bool operator==(const ElementRect&, const ElementRect&) = default;
};

// Every selected element of the active layer: strokes, then text items, then
// image items, each kind in layer order. A stroke's box holds its points
// widened by half their width (a stroke without points is left out); a text
// item's is text_item_size; an image item's runs from pos to pos + size,
// rotation ignored. Identifiers of other layers or of no element are left
// out.
std::vector<ElementRect> selected_element_rects(const App& app);

// One element of the active layer as an axis-aligned box, document pixels.
struct ElementBox {
  Vec2 min;
  Vec2 max;
  uint64_t id = 0;
  Vec2 box_centre() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  friend bool operator==(const ElementBox&, const ElementBox&) = default;
};

// Every element of the active layer that has a box (the rules above), in
// the order strokes, text items, image items, each in list order.
std::vector<ElementBox> collect_element_boxes(const App& app);

// The selected images of the active layer, in list order. When there is
// none the status line asks for one ("Select an image (Select tool).") and
// the list is empty.
std::vector<uint64_t> selected_image_ids_or_prompt(App& app);

// The number of selected elements on the status line: "No element
// selected.", "1 element selected." or "N elements selected.".
void report_selection_count(App& app);

}  // namespace morv
