// The process's memory budget set for one test and given back on every way
// out of it, an ASSERT's early return included.
#pragma once

#include <cstdint>

#include "io/memory_budget.hpp"

namespace morv::testing {

struct BudgetGuard {
  explicit BudgetGuard(uint64_t bytes) { MemoryBudget::set_process_limit_for_tests(bytes); }
  ~BudgetGuard() { MemoryBudget::set_process_limit_for_tests(UINT64_MAX); }
  BudgetGuard(const BudgetGuard&) = delete;
  BudgetGuard& operator=(const BudgetGuard&) = delete;
};

}  // namespace morv::testing
