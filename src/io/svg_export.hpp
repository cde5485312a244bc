// The document's vector content as an SVG drawing: one group per visible
// layer holding its strokes as paths, its placed images as embedded PNGs and
// its texts, over a rectangle of the page colour.
#pragma once

#include <cstddef>
#include <string>

#include "model/document.hpp"
#include "model/types.hpp"

namespace morv {

// The whole file text, every line ending with one line feed. Images are
// written from their stored `png` texts only (an image without one is left
// out), so callers refresh those first; a text that is not strict base64 of a
// PNG or JPEG file is left out too (svg_images_left_out counts those). Eraser
// strokes, raster pixels, masks, fills, styles, gradients and rotations are
// not written. Values a reader
// cannot take are never written: a point with a coordinate that is not finite
// is dropped (a stroke left without points too), as is an element whose
// position, size or width is not finite, a layer whose opacity is not finite,
// and the characters XML forbids (xml_escape).
// Pictures whose stored PNG would pass the longest attribute readers accept
// (10 MB) are written smaller: at the size drawn on the page when that is
// smaller, else as JPEG (quality 92) when opaque, else left out; `report`
// counts each case.
struct SvgExportReport {
  int resized = 0;
  int as_jpeg = 0;
  int left_out = 0;
};
std::string build_svg_text(const Document& document, Rgb background,
                           SvgExportReport* report = nullptr);

// The images of the layers build_svg_text writes that it leaves out because
// their stored text is not a PNG or JPEG file in base64.
size_t svg_images_left_out(const Document& document);

}  // namespace morv
