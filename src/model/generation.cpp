/*
 * Issues process-wide generation numbers from a single atomic counter.
 */
#include "model/generation.hpp"

#include <atomic>

namespace morv {

uint64_t next_generation() {
  static std::atomic<uint64_t> counter{0};
  // fetch_add returns the old value, hence + 1: the first result is 1.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace morv
