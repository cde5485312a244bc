// Encoded pixel texts kept between saves by the generation of what they
// encode, so that a save after a stroke on one layer encodes only that
// layer, and the encoding of a document snapshot with its layers in
// parallel. Gives the very texts encode_document_pixels gives, lent to the
// document (shared, never copied): at the peak of a save each text is held
// once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "io/embedded_pixels.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

// Owned by one writer at a time (a background job holds it while it runs).
// Entries not used by the last pass are dropped by it.
struct EncodedPixelCache {
  // By raster (or mask) generation.
  std::unordered_map<uint64_t, std::shared_ptr<const EncodedRaster>> rasters;
  // By image pixel-buffer generation: the base64 PNG.
  std::unordered_map<uint64_t, StoredText> images;
  // Encodings made (not found) by all passes so far, for tests and benchmarks.
  uint64_t encoded = 0;
};

// Renews the pending generations of the document's rasters and masks, so
// that a copy taken afterwards (a snapshot) holds the same settled values
// and reading them from another thread changes nothing.
void settle_pixel_generations(const Document& document);

// The one encoding failure known without encoding: a raster or mask whose
// tile box is over the embedded-pixels guard, with the message the encoder
// would give. Lets a save refuse before asking for a path.
Status check_document_pixels_fit(const Document& document);

// encode_document_pixels through the cache, the layers of the document and
// of its frames encoded in parallel. On failure the message is the one the
// first failing layer (in document order) gives.
Status encode_document_pixels_cached(Document& document, EncodedPixelCache& cache);
Status encode_document_pixels_cached(Document& document, EncodedPixelCache& cache,
                                     const PngEncoder& encoder);

}  // namespace morv
