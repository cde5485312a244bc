// Fuzz target of the PSD import: the bytes go through the same reader and
// checks as a dropped file (header, canvas guard, layer records and budget,
// channel data). Seeds: fuzz/psd_seeds (files written by ImageMagick and
// ag-psd). The memory budget is half the malloc limit the runs set
// (-malloc_limit_mb=1024), so that a file the budget lets through and that
// still allocates more is a finding.
#include <cstddef>
#include <cstdint>

#include "io/memory_budget.hpp"
#include "io/psd_import.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  morv::MemoryBudget::set_process_limit_for_tests(uint64_t{512} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto document = morv::import_psd_bytes({data, size});
  if (!document) return 0;
  // An imported image is whole: its buffer matches its size and its box.
  for (const morv::Layer& layer : document->layers) {
    for (const morv::ImageItem& item : layer.images) {
      const auto& pixels = *item.pixels;
      if (pixels.bytes.size() != size_t{pixels.width} * pixels.height * 4 ||
          item.size.x != static_cast<float>(pixels.width)) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
