// The layers panel on the right edge: the heading, the command rows, the
// filter row of long lists, the layer list with its group headers, drop zones
// and thumbnails, the active-layer section, the element list and the
// history section; everything below the command rows lies in one region
// that scrolls (ui/layers/panel_scroll.hpp). What the rows
// report is applied after the list, so the section below already shows the
// layer made active in this frame.
#pragma once

#include "app/ui_text.hpp"

namespace morv {

class App;

inline constexpr UiText kLayersHeading{"Calques", "Layers"};
inline constexpr UiText kActiveLayerLabel{"Calque actif :", "Active layer:"};

// Draws the panel's content into the current window; everything it changes
// takes effect in this frame. What its widgets change in place is recorded as
// one Layer properties step per gesture (app/commands/direct_change_steps.hpp):
// once the widget is let go. The widgets are traced: the heading and the
// label by their texts, each drop zone as "zone:<layer id>", the active
// layer's name field as "active_layer_name", and the rows (ui/layers/layer_row.hpp,
// layer_properties.hpp, adjustment_controls.hpp, curve_editor.hpp).
void show_layers_panel(App& app);

}  // namespace morv
