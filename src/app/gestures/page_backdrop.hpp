// The one page-backdrop rule of the gestures that remove or select the
// elements they pass over (the Eraser in both modes, the area selections):
// a template's page backdrop lies under every such gesture, and taking it
// along would wipe the page itself. It goes only when the user selected it.
#pragma once

#include "app/commands/elements/element_selection.hpp"
#include "editing/hit.hpp"
#include "model/document.hpp"

namespace morv {

inline bool backdrop_left_alone(const Stroke& stroke, Size2u page,
                                const ElementSelection& selection) {
  return !selection.contains(stroke.id) && is_page_backdrop(stroke, page);
}

}  // namespace morv
