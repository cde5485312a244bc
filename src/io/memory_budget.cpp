/*
 * Computes byte estimates with saturating arithmetic and holds them against a limit through allows
 * or ask. Two process-wide atomics are shared by all budgets: the replaced limit, which process()
 * reads, and the largest recorded estimate, which take_largest_ask reads and resets to 0. A budget
 * keeps the limit it was built with, so replacing the process limit later does not change it.
 */
#include "io/memory_budget.hpp"

#include <algorithm>
#include <atomic>
#include <string>

#include "base/i18n.hpp"
#include "platform/os/memory.hpp"

namespace morv {
namespace {

// Two values held to 2⁶² add up to at most 2⁶³, so budget_add cannot wrap in 64 bits.
constexpr uint64_t kNoMore = uint64_t{1} << 62;
// UINT64_MAX: not replaced.
std::atomic<uint64_t> g_test_limit{UINT64_MAX};
std::atomic<uint64_t> g_largest_ask{0};

uint64_t megabytes_up(uint64_t bytes) { return (bytes + (uint64_t{1} << 20) - 1) >> 20; }

}  // namespace

uint64_t budget_add(uint64_t a, uint64_t b) {
  return std::min(kNoMore, std::min(a, kNoMore) + std::min(b, kNoMore));
}

uint64_t budget_mul(uint64_t a, uint64_t b) {
  if (a == 0 || b == 0) return 0;
  // Dividing first tests the product without computing it, since the product itself could wrap.
  if (a > kNoMore / b) return kNoMore;
  return a * b;
}

uint64_t rgba_bytes(uint64_t width, uint64_t height) {
  return budget_mul(budget_mul(width, height), 4);
}

std::string_view picture_memory_text() {
  return tr("Image trop lourde pour la mémoire de cet ordinateur",
            "Picture too large for this computer's memory");
}

MemoryBudget MemoryBudget::process() {
  const uint64_t replaced = g_test_limit.load(std::memory_order_relaxed);
  if (replaced != UINT64_MAX) return MemoryBudget(replaced);
  return MemoryBudget(usable_memory_bytes() / 2);
}

void MemoryBudget::set_process_limit_for_tests(uint64_t limit_bytes) {
  g_test_limit.store(limit_bytes, std::memory_order_relaxed);
}

uint64_t MemoryBudget::take_largest_ask() { return g_largest_ask.exchange(0); }

namespace {

void record_ask(uint64_t bytes) {
  // A failed exchange reloads `seen`, so the loop ends once another thread has stored a value at
  // least as large.
  for (uint64_t seen = g_largest_ask.load(std::memory_order_relaxed);
       seen < bytes && !g_largest_ask.compare_exchange_weak(seen, bytes);) {
  }
}

}  // namespace

bool MemoryBudget::allows(uint64_t bytes) const {
  const bool fits = limit_ == 0 || bytes <= limit_;
  if (fits) record_ask(bytes);
  return fits;
}

Status MemoryBudget::ask(uint64_t bytes, std::string_view what) const {
  // Recorded before the test so that a refused estimate counts too; allows records only what fits.
  record_ask(bytes);
  if (allows(bytes)) return Status::success();
  return Error{std::string(what) + tr(" (", " (").data() + std::to_string(megabytes_up(bytes)) +
               tr(" Mo nécessaires, ", " MB needed, ").data() + std::to_string(limit_ >> 20) +
               tr(" Mo disponibles)", " MB available)").data()};
}

}  // namespace morv
