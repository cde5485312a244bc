// Document-level layer commands of the Layer menu and the layers panel: new
// fill and adjustment layers, moving, deleting, distributing and flattening
// layers. Each is one undoable edit; each reports as its comment says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

#include "model/adjustment.hpp"
#include "model/document.hpp"

namespace morv {

class App;

// A new layer "Remplissage : <kind>" / "Fill : <kind>" holding the fill,
// inserted just above the active layer and made active. Status "Calque de
// remplissage « <kind> » ajouté." / "Fill layer « <kind> » added.".
void add_fill_layer(App& app, LayerFill fill);

// The same for "Réglage : <name>" / "Adjustment : <name>", holding the
// adjustment. Status "Calque d'ajustement « <name> » ajouté." /
// "Adjustment layer « <name> » added.".
void add_adjustment_layer(App& app, Adjustment adjustment);

// Swaps the active layer with its neighbour `step` places up (+1) or down
// (−1) as one ReplaceLayers edit; the active index follows the layer.
// Nothing happens past either end. No status.
void move_active_layer(App& app, int step);

// Removes the active layer (at least two layers) as one DeleteLayer edit,
// clears the element selection and drops the meshes of its strokes. No status.
void delete_active_layer(App& app);

// One picked layer that holds elements: its list index and the box of its
// elements (stroke points widened by half their width, text boxes, unrotated
// image rectangles), document pixels. Pixels do not count.
struct PickedLayerBounds {
  size_t index = 0;
  Vec2 min;
  Vec2 max;
  friend bool operator==(const PickedLayerBounds&, const PickedLayerBounds&) = default;
};

// The walk over a document's layers in list order; `next` is where it goes on.
struct PickedLayerWalk {
  const Document& document;
  const std::set<uint64_t>& picked;
  size_t next = 0;
};

// The next picked layer with elements, or none once the walk is over.
std::optional<PickedLayerBounds> next_picked_layer_bounds(PickedLayerWalk& walk);

// Spaces the centres of the picked layers with elements evenly along x
// (horizontal) or y, the outer two fixed, as one Snapshot "Calques répartis
// horizontalement" / "… verticalement"; pen anchors and gradient ends move
// with the points. Fewer than three such layers: a status message and nothing
// else. No status on success.
void distribute_layers(App& app, bool horizontal);

// Replaces the layers by one "Calque 1" / "Layer 1" (id 1) that looks like
// the document: the visible layers' elements over their merged pixels when
// that keeps the picture (z renumbered in painting order), otherwise the
// picture of the visible layers as pixels. Hidden layers are left out. One
// ReplaceLayers edit; status "Calques aplatis." / "Layers flattened.". Fewer
// than two layers: nothing. Pixels kept as stored because they could not be
// decoded are never dropped: such a flatten is refused with an error.
void flatten_layers(App& app);

// Which way flatten_layers keeps the picture.
enum class FlattenPath : uint8_t { Merge, Picture };
FlattenPath flatten_path(const Document& document);

}  // namespace morv
