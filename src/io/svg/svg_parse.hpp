// SVG bytes (plain or gzip) to the tree of groups, paths, images and texts.
// The input is untrusted: sizes, nesting, element and point counts are
// checked against the bounds of model/image_size.hpp, and every refusal is
// one of the texts below.
#pragma once

#include <cstdint>
#include <span>

#include "io/svg/svg_tree.hpp"
#include "result.hpp"

namespace morv::svg {

inline constexpr const char* kErrorNotUtf8 = "provided data has not an UTF-8 encoding";
inline constexpr const char* kErrorBadGzip = "provided data has a malformed GZip content";
inline constexpr const char* kErrorTooManyElements =
    "the maximum number of SVG elements has been reached";
inline constexpr const char* kErrorInvalidSize = "SVG has an invalid size";
inline constexpr const char* kErrorParsePrefix = "SVG data parsing failed cause ";

Result<Tree> parse_svg(std::span<const uint8_t> bytes);

}  // namespace morv::svg
