// Fuzz target of the SVG import: the bytes go through the same reader and
// conversion as a dropped file (gzip layer, UTF-8 check, XML, styles,
// references, shapes, texts and the bounds on all of them). Seeds:
// fuzz/svg_seeds (plain and gzip); dictionary fuzz/svg.dict.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/memory_budget.hpp"
#include "io/svg_import.hpp"

// The memory budget is half the malloc limit the runs set.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  morv::MemoryBudget::set_process_limit_for_tests(uint64_t{512} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto document = morv::import_svg_bytes({data, size});
  if (!document) return 0;
  // What the import builds is whole: outlines of at least two finite points,
  // identifiers 1 to n, each once.
  const morv::Layer& layer = document->layers.at(0);
  std::vector<uint64_t> ids;
  for (const morv::Stroke& stroke : layer.strokes) ids.push_back(stroke.id);
  for (const morv::TextItem& text : layer.texts) ids.push_back(text.id);
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] != i + 1) __builtin_trap();
  }
  for (const morv::Stroke& stroke : layer.strokes) {
    if (stroke.points.size() < 2) __builtin_trap();
    for (const morv::StrokePoint& p : stroke.points) {
      if (!std::isfinite(p.pos.x) || !std::isfinite(p.pos.y) || !std::isfinite(p.width)) {
        __builtin_trap();
      }
    }
  }
  for (const morv::TextItem& text : layer.texts) {
    if (!std::isfinite(text.pos.x) || !std::isfinite(text.pos.y) || !(text.size >= 1.0f)) {
      __builtin_trap();
    }
  }
  return 0;
}
