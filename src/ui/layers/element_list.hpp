// The layers panel's list of the active layer's elements: its label, a
// scroll area of at most 220 points that builds only the visible rows, and
// the clicks that select elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/commands/elements/element_selection.hpp"
#include "app/ui_text.hpp"
#include "model/document.hpp"

namespace morv {

class App;

inline constexpr UiText kElementListLabel{"Éléments du calque :", "Layer elements :"};
inline constexpr UiText kElementRowHover{
    "Clic : sélectionner · ⇧+clic : plage · ⌘/Ctrl+clic : ajouter/retirer",
    "Click: select · Shift+click: range · Cmd/Ctrl+click: add/remove"};
inline constexpr float kElementListMaxHeight = 220.0f;

struct ElementRowClick {
  size_t row = 0;
  uint64_t element_id = 0;
};

// Rows [first, last) of the layer's element list as selectable labels, the
// selected ones shown selected, each traced by its text. At most one click.
std::optional<ElementRowClick> show_layer_element_rows(App& app, size_t first, size_t last,
                                                       const Layer& layer,
                                                       const ElementSelection& selection);

// The label, the scroll area and its rows (traced "element_list"); a click
// goes through apply_element_click with this frame's modifiers.
void show_element_list(App& app);

}  // namespace morv
