// The layers panel's history list: the initial state and every undo and
// redo entry, the current one shown selected; a click jumps there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/ui_text.hpp"

namespace morv {

class App;

inline constexpr UiText kHistorySectionTitle{"Historique", "History"};
// The list below the panel's scroll region shows this many steps at most
// (it scrolls), so that the layers and their elements above keep their room.
inline constexpr size_t kHistoryShownRows = 3;

// Rows [first, last) (row 0 the initial state), each traced by its text.
// Returns the clicked row.
std::optional<size_t> show_history_rows(App& app, size_t first, size_t last,
                                        const std::vector<std::string>& labels, size_t position);

// The scroll area (traced "history_list") and its rows; a click jumps.
void show_history_list(App& app);

// The collapsible section below the panel's scroll region: open until closed, so that the steps are seen at any panel
// height; its open state survives the language switch; traced by its title.
void show_history_section(App& app);
// The height the section takes, drawn in the same place of the panel.
float history_section_height(const App& app);

}  // namespace morv
