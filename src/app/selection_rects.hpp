// The boxes of the selected elements of the active layer, for the canvas's
// selection outlines, snapping and the align commands.
#pragma once

#include <cstdint>
#include <vector>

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

}  // namespace morv
