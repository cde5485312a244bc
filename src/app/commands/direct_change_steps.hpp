// Direct changes as undo steps. Panels and bars change the document in place
// so that a held slider shows its value at once; these functions turn each
// gesture's change into one edit: one step per slider drag (press to
// release), per field commit, per click.
//
// A gesture begins with the first change and lasts while the widget that
// made it stays held: the callers pass the toolkit id of the widget held at
// the end of their frame (0 for none). When it is let go, or another widget
// is taken, the gesture is recorded, so that no later command (a history
// jump, an undo) finds a change that is not in the history.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/elements/element_selection.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "history/history.hpp"

namespace morv {

class App;

// What a held widget changed so far, as it was when its gesture began, and
// the toolkit id of that widget (none in the frame the gesture begins).
struct PendingDirectChanges {
  // Per layer id, the values before the layers panel's gesture.
  std::vector<std::pair<uint64_t, LayerValues>> layer_values;
  std::optional<uint32_t> layer_values_widget;
  // The text item the text options restyle, before the gesture.
  std::optional<RestyleElements> text_restyle;
  std::optional<uint32_t> text_restyle_widget;
  // The animation frame whose delay is being dragged, and its delay before.
  std::optional<std::pair<size_t, uint32_t>> frame_delay;
  std::optional<uint32_t> frame_delay_widget;
};

// --- Layer values ---

// Every layer's values as the layers panel starts drawing.
struct LayerPanelBefore {
  uint64_t revision = 0;
  LayerPanelSignature signature;  // parallel to values
  std::vector<LayerValues> values;
};
LayerPanelBefore layer_panel_before(const App& app);

// Called once after the panel. The values the panel's widgets changed join
// the gesture (each layer keeps the values it had when it first changed),
// which is recorded as one Layer properties step once its widget is let go.
// A frame in which the panel recorded a step of its own (a layer moved, a
// mask removed) adds nothing.
void record_layer_panel_changes(App& app, const LayerPanelBefore& before, uint32_t held_widget);

// The layers' values through `change`, as one Layer properties step; no step
// when nothing changed or no layer has one of the ids. Returns whether it
// recorded.
bool change_layer_values(App& app, const std::vector<uint64_t>& layer_ids,
                         const std::function<void(LayerValues&)>& change);

// --- Element looks ---

// The selected strokes and text items of `layer` as they are now, ready to
// be changed in place and then recorded.
RestyleElements restyle_step(const Layer& layer, const ElementSelection& selection,
                             RestyleKind kind);
// Takes the elements' new looks from the document and records the step,
// leaving out elements that did not change; no step when none did. Empties
// the stroke mesh cache when it records. Returns whether it recorded.
bool record_restyle(App& app, RestyleElements step);

// The text options are about to change this item of this layer: the first
// change of a gesture keeps it as it is. Once its widget is let go, the
// gesture is recorded as one step.
void note_text_restyle(App& app, uint64_t layer_id, const TextItem& before);
void finish_text_restyle(App& app, uint32_t held_widget);

// --- Frame delays ---

// The delay of frame `index` is about to change from `before_ms`: the first
// change of a gesture keeps it. Once its widget is let go, the gesture is
// recorded as one "Délai de la frame" / "Frame delay" step.
void note_frame_delay(App& app, size_t index, uint32_t before_ms);
void finish_frame_delay(App& app, uint32_t held_widget);

// Records every gesture still open, as if its widget had been released:
// undo, redo and anything else that must not leave a change unrecorded call
// it first.
void commit_direct_changes(App& app);

}  // namespace morv
