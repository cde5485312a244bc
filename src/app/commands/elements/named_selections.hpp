// Named selections: the element selection of a layer saved in the document
// under a name, reloaded and deleted from the tool options bar. Saving and
// deleting are each one "Sélection nommée" / "Named selection" step;
// reloading changes only the selection and the active layer.
#pragma once

#include <string_view>

namespace morv {

class App;

// The name field, trimmed, is not blank and at least one element is selected.
bool can_save_named_selection(const App& app);

// Takes the name out of the field (leaving it empty) and stores the selected
// ids, ascending, under the trimmed name and the active layer: an entry of
// that name and layer has its ids replaced, otherwise one is appended.
// Nothing is stored for a blank name or an empty selection.
void save_named_selection(App& app);

// The first entry of that name, on any layer: its layer becomes the active
// one when it still exists, and the selection becomes those of its ids that
// name an element of the active layer with a box; the status counts them.
// The pixel selection is left alone.
void reload_named_selection(App& app, std::string_view name);

// Removes every entry of that name, on every layer (no step when none has it).
void delete_named_selection(App& app, std::string_view name);

}  // namespace morv
