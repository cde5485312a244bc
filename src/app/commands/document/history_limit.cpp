/*
 * Takes the history's byte share from the process memory budget and announces dropped steps once,
 * with a flag on App holding back repeats.
 */
#include "app/commands/document/history_limit.hpp"

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "io/memory_budget.hpp"

namespace morv {

uint64_t history_byte_share() { return MemoryBudget::process().limit() / 4; }

std::string history_limit_text(uint64_t kept_steps) {
  return std::string(tr("Historique limité aux ", "History kept to the last ")) +
         std::to_string(kept_steps) + std::string(tr(" dernières étapes.", " steps."));
}

void report_history_limit(App& app) {
  const History& history = app.history;
  if (history.dropped_steps == 0) {
    // A count back at zero re-arms the notice for the next drop.
    app.history_limit_reported = false;
  } else if (!app.history_limit_reported) {
    app.history_limit_reported = true;
    // Undone steps still count as kept: 30 to undo and 10 to redo give 40.
    app.set_status(history_limit_text(history.undo_list.size() + history.redo_list.size()));
  }
}

}  // namespace morv
