// Base64 with the standard alphabet and "=" padding, as embedded pixels are
// stored. Decoding is strict: no line breaks, no white space, no missing or
// misplaced padding and no stray bits in the last character.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace morv {

std::string base64_encode(std::span<const uint8_t> bytes);

// The bytes, or a message in the current language for any text that is not
// exactly what base64_encode produces for some bytes.
Result<std::vector<uint8_t>> base64_decode(std::string_view text);

}  // namespace morv
