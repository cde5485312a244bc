// Pixels embedded in a document as base64 PNG text: layer rasters and masks
// (`raster_png`, `mask_png` with their origins) and placed images (`png`).
// While a document is open its pixels live decoded; these functions convert
// at the two edges, installation (text → pixels) and saving (pixels → text).
//
// Rasters travel as the tile-aligned box of their tiles. Both directions work
// row by row straight between tiles and the PNG stream, so memory follows the
// painted tiles, never the whole box.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "io/codecs/png_codec.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

// Text of a raster: the base64 PNG of its tile box and the box's top-left.
struct EncodedRaster {
  StoredText png_base64;
  IVec2 origin;
};

// Decodes a stored raster or mask placed at `origin`. An empty text gives an
// empty raster. A text that is not strict base64, not a readable picture, or
// whose size is over the embedded-pixels guard (checked from the header,
// before decoding) gives a message. Pixels of alpha 0 create no tile.
Result<Raster> raster_from_png_base64(std::string_view text, IVec2 origin);
// The same, decoding the base64 over the text's own buffer instead of into a
// copy as large (pictures of tens of megabytes are opened by the dozen). The
// text is left as it was on failure or a cancel of the job, and unspecified
// on success.
Result<Raster> raster_from_stored_text(std::string& text, IVec2 origin);
// The same over any buffer of text, such as a file's bytes read into memory,
// telling `done` now and then how many of the picture's pixels arrived (on
// the decoder's threads; again from 0 when a second decoder reads it).
using PixelsDone = std::function<void(uint64_t pixels, uint64_t total)>;
Result<Raster> raster_from_text_in_place(std::span<char> text, IVec2 origin,
                                         const PixelsDone& done = {});

// The PNG encoder used for saving; tests replace it to make it fail.
using PngEncoder = std::function<Result<std::vector<uint8_t>>(uint32_t width, uint32_t height,
                                                              const PngRowSource& rows)>;

// Encodes a raster's tile box. A raster without tiles gives an empty text and
// (0, 0). A box over the embedded-pixels guard is refused before encoding,
// since it could not be read back.
Result<EncodedRaster> raster_to_png(const Raster& raster);
Result<EncodedRaster> raster_to_png(const Raster& raster, const PngEncoder& encoder);

// Decodes an image item's `png` text into its pixels when it has none, held to
// check_image_size. Returns whether the item has pixels afterwards. `png` is
// never changed; a failure leaves the item without pixels.
bool ensure_pixels(ImageItem& item);

// Fills the stored texts of every layer of the document, then of every layer
// of every animation frame, right before the document is written:
// - each image item whose `png` is empty and whose pixels exist gets its PNG;
// - a raster with tiles gets (`raster_png`, `raster_origin`); one without
//   tiles writes back its undecoded stored text if it has one, else an empty
//   text with the origin left as it was;
// - a present mask likewise (empty text and (0, 0) when it has nothing to
//   write); an absent mask gives an empty `mask_png`.
// Stops at the first failure with a message naming the layer or the image, so
// that the caller writes nothing rather than a file missing those pixels.
Status encode_document_pixels(Document& document);
Status encode_document_pixels(Document& document, const PngEncoder& encoder);

}  // namespace morv
