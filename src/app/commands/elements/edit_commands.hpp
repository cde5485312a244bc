// The Edit menu's own commands on the App: whether the Booleans submenu can
// act, emptying the active layer, lining the whole active layer up with the
// document, taking gradients off the selected strokes, and Cut. Every other
// Edit menu entry calls a command that lives with its subject.
#pragma once

#include "app/commands/elements/element_commands.hpp"

namespace morv {

class App;

// Exactly two elements are selected and both are filled strokes of the
// active layer.
bool booleans_enabled(const App& app);

// Empties the active layer's strokes and painted pixels in one ClearLayer
// edit; texts, images, mask, fill, styles and the selection stay as they
// are. Nothing to clear: no edit, no message. A locked layer is left alone
// with the editor's lock message.
void clear_active_layer(App& app);

// Moves every element of the active layer by one offset so that the union
// of their boxes meets the document's edge or centre named by `mode` (Left
// to Bottom; the distribute modes do nothing). The selection plays no part
// and the layer's pixels stay where they are. One AlignElements edit and
// "Calque aligné." / "Layer aligned."; a layer without elements reports
// "Calque vide." / "Empty layer."; an offset of 0.001 px or less is no change.
void align_layer_content(App& app, AlignMode mode);

// Drops the gradient of every selected stroke of the active layer that has
// one and reports how many, as one "Dégradé" / "Gradient" step.
void remove_gradient_from_selection(App& app);

// Copy then delete of the selected elements, as one command: on a locked
// layer neither happens, so a refused cut leaves the clipboard as it was
// too. The deletion reports nothing, so the copy's message stays.
void cut_selection(App& app);

}  // namespace morv
