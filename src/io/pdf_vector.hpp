// The vector PDF: one page of the document's size (one document pixel per PDF
// unit, y turned upwards) with the strokes as paths, the texts in the
// standard Helvetica fonts and the placed images as JPEG pictures, each with
// its layer's and its own opacity through shared graphics states, over the
// page colour. Built in memory, the same bytes every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/document.hpp"
#include "model/types.hpp"

namespace morv {

// The graphics states of one file in order of first use: (key, name) with
// key = the opacity × 1000 and name "GS0", "GS1", … by position.
using OpacityStateTable = std::vector<std::pair<uint16_t, std::string>>;

// The name of the state for `opacity` (held to 0–1, then × 1000 rounded
// half away from zero in 32-bit floats; not a number counts as 0), added to
// the table when no state has its key yet.
std::string lookup_opacity_state(OpacityStateTable& table, float opacity);

// The file around `objects` (object i + 1 is objects[i], bodies as bytes):
// header, the objects, a cross-reference table of 20-byte entries and the
// trailer naming object 1 the catalog; no line feed after the final "%%EOF".
std::vector<uint8_t> write_pdf_document(const std::vector<std::string>& objects);

// The whole file. Objects: 1 catalog, 2 page tree, 3 page, 4 content, 5 and 6
// the regular and bold font, then each image (and its soft mask, when it is
// not opaque) in the order met. `quality` is the images' JPEG quality (0
// counts as 1, above 100 as 100). Texts go out in the fonts' WinAnsi set
// (Windows-1252), a character outside it as "?". An image that cannot be
// encoded (one too large for a JPEG) is left out and counted in
// `images_left_out` when given, as is every value a reader cannot take (see
// build_svg_text): nothing here fails. As on the canvas, an adjustment or
// fill layer's elements are not drawn.
std::vector<uint8_t> build_vector_pdf(const Document& document, Rgb background, uint8_t quality,
                                      size_t* images_left_out = nullptr);

}  // namespace morv
