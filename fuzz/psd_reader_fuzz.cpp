// Fuzz target of the PSD import: the bytes go through the same reader and
// checks as a dropped file (header, canvas guard, layer records and budget,
// channel data). Seeds: fuzz/psd_seeds (files written by ImageMagick and
// ag-psd). Run with -rss_limit_mb=4096: the layer budget allows that much.
#include <cstddef>
#include <cstdint>

#include "io/psd_import.hpp"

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
