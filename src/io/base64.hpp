// Base64 with the standard alphabet and "=" padding, as embedded pixels are
// stored. Decoding is strict: no line breaks, no white space, no missing or
// misplaced padding and no stray bits in the last character.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace morv {

std::string base64_encode(std::span<const uint8_t> bytes);

// The bytes, or a message in the current language for any text that is not
// exactly what base64_encode produces for some bytes.
Result<std::vector<uint8_t>> base64_decode(std::string_view text);

// base64_decode over the text's own bytes, for texts too large to copy: on
// success the first (returned) bytes of `text` are the decoded bytes and the
// rest is left as it was; on failure, with the same message, `text` is
// untouched.
Result<size_t> base64_decode_in_place(std::span<char> text);

// Gives back the text that base64_decode_in_place decoded into its first
// `decoded` bytes, encoding them over the same buffer (strict decoding means
// the text comes back byte for byte). Allocates nothing.
void base64_encode_back_in_place(std::span<char> text, size_t decoded);

}  // namespace morv
