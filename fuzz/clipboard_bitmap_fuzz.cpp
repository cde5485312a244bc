// Fuzz target of the clipboard's bitmap reader: the bytes are read both as a
// bare bitmap (header first) and as a BMP file (the file header dropped).
#include <cstddef>
#include <cstdint>

#include "io/codecs/dib_codec.hpp"
#include "io/memory_budget.hpp"

namespace {

void check(const morv::DibReading& r) {
  // A decoded picture is whole; a refusal takes no pixel memory.
  const bool decoded = r.outcome == morv::DibReading::Outcome::Decoded;
  if (decoded && r.rgba.size() != size_t{r.width} * r.height * 4) __builtin_trap();
  if (!decoded && !r.rgba.empty()) __builtin_trap();
}

}  // namespace

// A memory budget that refuses the largest bitmaps the size guard allows
// (64 million pixels, 320 MB with a run-length picture's indices), which
// would take tens of seconds each under the sanitizers.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  morv::MemoryBudget::set_process_limit_for_tests(uint64_t{256} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(morv::read_clipboard_dib({data, size}));
  check(morv::read_clipboard_bmp_file({data, size}));
  return 0;
}
