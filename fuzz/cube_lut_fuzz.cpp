// libFuzzer target of the .cube reader: every input goes through the UTF-8
// check (as an import does) and the reader; a table that reads must hold
// n ≥ 2 and n³ samples, and is applied to a small buffer at two intensities.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>
#include <vector>

#include "io/memory_budget.hpp"
#include "base/text_util.hpp"
#include "editing/cube_lut.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morv;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!is_valid_utf8(text)) return 0;
  // The editor's budget, fixed at half the malloc limit the runs set.
  const auto result = parse_cube_lut(text, [](uint64_t bytes) {
    return MemoryBudget(uint64_t{512} << 20).ask(bytes, "LUT");
  });
  const auto* lut = std::get_if<Lut3d>(&result);
  if (!lut) return 0;
  if (lut->n < 2 || lut->samples.size() / lut->n / lut->n != lut->n ||
      lut->samples.size() != lut->n * lut->n * lut->n) {
    std::fprintf(stderr, "table of size %llu with %zu samples\n",
                 static_cast<unsigned long long>(lut->n), lut->samples.size());
    std::abort();
  }
  std::vector<uint8_t> px;
  for (int i = 0; i < 64; ++i) {
    px.insert(px.end(), {uint8_t(i * 4), uint8_t(255 - i * 4), uint8_t(i * 37), uint8_t(i)});
  }
  px.push_back(7);  // a partial pixel, never touched
  const std::vector<uint8_t> original = px;
  apply_lut(px, *lut, 0.5f);
  apply_lut(px, *lut, 1.0f);
  for (size_t i = 3; i < px.size(); i += 4) {
    if (px[i] != original[i]) std::abort();
  }
  if (px.back() != 7) std::abort();
  return 0;
}
