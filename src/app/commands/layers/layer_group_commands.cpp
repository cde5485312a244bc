/*
 * Both commands work on a copy of the layer list, change only its `group` texts and push the old
 * and new lists as one ReplaceLayers edit, the active index being the same on both sides. They ask
 * the command rules under the same command id first, so a refusal leaves the document and its
 * counter untouched.
 */
#include "app/commands/layers/layer_group_commands.hpp"

#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"

namespace morv {

void group_with_below(App& app) {
  if (refuse_command(app, CommandId::GroupLayers)) return;
  Document& doc = app.document;
  const uint64_t active = doc.active_layer;
  // Index 0 has no layer below it, and `i - 1` would wrap around.
  if (active == 0 || active >= doc.layers.size()) return;
  const size_t i = static_cast<size_t>(active);
  // With next_layer_id 7 and an ungrouped lower layer the name is "Group 7", and the counter goes
  // on to 8.
  const std::string name = doc.layers[i - 1].group
                               ? *doc.layers[i - 1].group
                               : std::string(tr("Groupe", "Group")) + " " +
                                     std::to_string(doc.next_layer_id);
  ++doc.next_layer_id;
  std::vector<Layer> after = doc.layers;
  after[i].group = name;
  after[i - 1].group = name;
  app.history.push_edit(doc, ReplaceLayers{active, active, doc.layers, std::move(after)});
  app.set_status(tr("Calques groupés.", "Layers grouped."));
}

void ungroup_active_layer(App& app) {
  if (refuse_command(app, CommandId::GroupLayers)) return;
  Document& doc = app.document;
  const uint64_t active = doc.active_layer;
  if (active >= doc.layers.size() || !doc.layers[active].group) return;
  std::vector<Layer> after = doc.layers;
  after[static_cast<size_t>(active)].group.reset();
  app.history.push_edit(doc, ReplaceLayers{active, active, doc.layers, std::move(after)});
}

}  // namespace morv
