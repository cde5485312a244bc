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
inline constexpr float kHistoryListMaxHeight = 180.0f;

// Rows [first, last) (row 0 the initial state), each traced by its text.
// Returns the clicked row.
std::optional<size_t> show_history_rows(App& app, size_t first, size_t last,
                                        const std::vector<std::string>& labels, size_t position);

// The scroll area (traced "history_list") and its rows; a click jumps.
void show_history_list(App& app);

// The collapsible section, closed until opened, whose open state survives
// the language switch; traced by its title.
void show_history_section(App& app);

}  // namespace morv
