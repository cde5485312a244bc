// The history's share of the memory budget and what the user is told when
// it makes the history drop its oldest steps.
#pragma once

#include <cstdint>
#include <string>

namespace morv {

class App;

// A quarter of the process's memory budget (0: no limit when the budget has
// none): the rest stays for the work the steps were made on.
uint64_t history_byte_share();

// "Historique limité aux N dernières étapes." / "History kept to the last N
// steps."
std::string history_limit_text(uint64_t kept_steps);

// Says so in the status the first time the history drops steps (again after
// a new document's history starts whole).
void report_history_limit(App& app);

}  // namespace morv
