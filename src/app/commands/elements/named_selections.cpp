/*
 * Keeps element selections in the document as entries of name, layer id and element ids. Saving
 * and deleting build a ChangeNamedSelections step of positioned entries and hand it to the
 * history, which is given the document to edit. Reloading pushes no edit: it switches the active
 * layer if needed, then refills the live selection.
 */
#include "app/commands/elements/named_selections.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/gestures/gesture_end.hpp"
#include "base/i18n.hpp"
#include "base/text_util.hpp"
#include "history/history.hpp"

namespace morv {

bool can_save_named_selection(const App& app) {
  return !trim_unicode(app.tool_options.selection_name_input).empty() && !app.selection.empty();
}

void save_named_selection(App& app) {
  // Refused before the typed name is taken, so that it waits in its field.
  if (refuse_command_on(app, CommandId::NamedSelections, nullptr)) return;
  const std::string typed = std::move(app.tool_options.selection_name_input);
  // A moved-from string has unspecified contents, so the field is emptied explicitly.
  app.tool_options.selection_name_input.clear();
  const std::string name(trim_unicode(typed));
  const Layer* layer = active_layer_or_none(app.document);
  if (name.empty() || app.selection.empty() || !layer) return;
  std::vector<uint64_t> ids(app.selection.begin(), app.selection.end());
  // The selection is an unordered set; sorting makes the stored list independent of its iteration
  // order.
  std::sort(ids.begin(), ids.end());
  const auto& entries = app.document.named_selections;
  const auto same = std::find_if(entries.begin(), entries.end(), [&](const NamedSelection& n) {
    return n.name == name && n.layer == layer->id;
  });
  // The step holds the one entry, replaced in its place or added at the end.
  const size_t at = static_cast<size_t>(same - entries.begin());
  // Without a match, the position equals the entry count: with three entries, the new one goes in
  // at 3 and nothing is removed.
  ChangeNamedSelections step;
  if (same != entries.end()) step.removed.push_back({at, *same});
  step.added.push_back({at, {name, layer->id, std::move(ids)}});
  app.history.push_edit(app.document, std::move(step));
  app.set_status(std::string(tr("Sélection enregistrée", "Selection saved")) + " « " + name +
                 " ».");
}

void reload_named_selection(App& app, std::string_view name) {
  const auto& entries = app.document.named_selections;
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const NamedSelection& n) { return n.name == name; });
  if (entry == entries.end()) return;
  const NamedSelection chosen = *entry;
  const auto& layers = app.document.layers;
  // Entries hold a layer id while the active layer is an index. If no layer has that id, this
  // stays empty and the active layer is kept.
  std::optional<size_t> found;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].id == chosen.layer) found = i;
  }
  if (found && *found != app.document.active_layer) {
    // A gesture belongs to the layer it was made on.
    end_gestures(app);
    app.document.active_layer = *found;
  }
  // Collected after the layer switch, since the boxes come from the active layer. Saved ids 3, 5,
  // 9 with 5 since deleted select 3 and 9.
  std::unordered_set<uint64_t> present;
  for (const ElementBox& b : collect_element_boxes(app)) present.insert(b.id);
  app.selection.clear();
  for (uint64_t id : chosen.ids) {
    if (present.contains(id)) app.selection.insert(id);
  }
  report_selection_count(app);
}

void delete_named_selection(App& app, std::string_view name) {
  if (refuse_command_on(app, CommandId::NamedSelections, nullptr)) return;
  const auto& entries = app.document.named_selections;
  ChangeNamedSelections step;
  // Positions refer to the list before the edit, in ascending order: deleting A from A, B, A
  // records 0 and 2.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) step.removed.push_back({i, entries[i]});
  }
  if (step.removed.empty()) return;
  app.history.push_edit(app.document, std::move(step));
}

}  // namespace morv
