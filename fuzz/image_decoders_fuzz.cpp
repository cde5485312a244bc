// Fuzz target of the six picture decoders. The first byte picks the format
// (as a file's extension would), the rest is the file, read through the same
// checks as an imported file: the memory limit and the size guard from the
// header, then the decoding into one buffer. The memory budget is half the
// malloc limit the runs set (-malloc_limit_mb=1024), so that a file the
// budget lets through and that still allocates more is a finding.
#include <cstddef>
#include <cstdint>

#include "io/codecs/image_decoder.hpp"
#include "io/memory_budget.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  morv::MemoryBudget::set_process_limit_for_tests(uint64_t{512} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto format = static_cast<morv::ImageFileFormat>(data[0] % 6);
  morv::MemorySource source({data + 1, size - 1});
  auto decoded = morv::decode_picture_pixels(format, source);
  // A decoded picture is whole: its buffer matches its size.
  if (decoded && (*decoded)->bytes.size() != size_t{(*decoded)->width} * (*decoded)->height * 4) {
    __builtin_trap();
  }
  return 0;
}
