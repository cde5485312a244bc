/*
 * Supplies the sinks' default working-memory check, put to the process-wide budget, and the
 * overflow-checked size arithmetic behind their decoded-size check.
 */
#include "io/codecs/pixel_sink.hpp"

#include <limits>

#include "io/memory_budget.hpp"

namespace morv {

Status PixelRowSink::accept_working_bytes(uint64_t bytes) {
  return MemoryBudget::process().ask(bytes, picture_memory_text());
}

uint64_t packed_picture_bytes(uint64_t width, uint64_t height, uint64_t channels, uint64_t bits) {
  // Saturating keeps a wrapped product from passing a size limit as a small number.
  constexpr uint64_t kOverflow = std::numeric_limits<uint64_t>::max();
  uint64_t row_bits = 0;
  uint64_t total = 0;
  if (__builtin_mul_overflow(width, channels, &row_bits) ||
      __builtin_mul_overflow(row_bits, bits, &row_bits)) {
    return kOverflow;
  }
  // Rounds up without adding 7 first, which could wrap: 10 one-bit gray pixels give 10 / 8 + 1 = 2
  // bytes.
  const uint64_t row_bytes = row_bits / 8 + (row_bits % 8 != 0);
  if (__builtin_mul_overflow(row_bytes, height, &total)) return kOverflow;
  return total;
}

}  // namespace morv
