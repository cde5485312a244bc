// Reading an SVG file (plain or gzip) as a new document: every visible shape
// becomes a stroke (an outline or a filled polygon) and every text a text
// item, all on one layer, so they stay editable.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "io/svg/svg_tree.hpp"
#include "model/document.hpp"
#include "base/result.hpp"

namespace morv {

// The document the file at `path` describes, or the reason it cannot be read
// (the system's text for a file that does not read, else the reader's).
Result<Document> import_svg(const std::string& path);

// The same from the file's bytes.
Result<Document> import_svg_bytes(std::span<const uint8_t> bytes);

// Appends the content of `group` to `layer`, with `inherited_opacity` the
// product of the enclosing groups' opacities (1 at the root) and `next_id`
// the identifier the next element takes. Refuses a drawing whose curves
// sample to more points than the reader's bound, or whose points or texts
// the memory budget refuses; both are counted before a curve is sampled or a
// text joined.
Status convert_svg_node(const svg::Group& group, float inherited_opacity, Layer& layer,
                        uint64_t& next_id);

}  // namespace morv
