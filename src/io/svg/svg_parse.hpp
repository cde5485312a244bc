// SVG bytes (plain or gzip) to the tree of groups, paths, images and texts.
// The input is untrusted: sizes, nesting, element and point counts are
// checked against the bounds of model/image_size.hpp, and every refusal is
// one of the texts below.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/svg/svg_tree.hpp"
#include "base/result.hpp"

namespace morv::svg {

// The refusals, in the interface's language (the English texts are the
// ones such readers give).
std::string_view error_not_utf8();           // "provided data has not an UTF-8 encoding"
std::string_view error_bad_gzip();           // "provided data has a malformed GZip content"
std::string_view error_too_many_elements();  // "the maximum number of SVG elements has been reached"
std::string_view error_invalid_size();       // "SVG has an invalid size"
// "SVG data parsing failed cause " and the cause.
std::string parse_failure(std::string_view cause);
// "the elements nest deeper than N levels", the depth bound's cause.
std::string nesting_cause();

Result<Tree> parse_svg(std::span<const uint8_t> bytes);

}  // namespace morv::svg
