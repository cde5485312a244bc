// The Layer menu's two group commands. A group is only the same `group` text
// on several layers; each command is one ReplaceLayers edit. A group is a
// panel value: a lock does not refuse it, a running long job does.
#pragma once

namespace morv {

class App;

// Puts the active layer and the one below under one group name: the lower
// layer's own when it has one, else "Groupe N" / "Group N" with N the
// document's next_layer_id. The counter grows in both cases, outside the
// edit, so an undo never hands the number out again. Status "Calques
// groupés." / "Layers grouped.". The lowest layer active: nothing happens.
void group_with_below(App& app);

// Takes the active layer alone out of its group, without a status message;
// a layer without a group is left as it is.
void ungroup_active_layer(App& app);

}  // namespace morv
