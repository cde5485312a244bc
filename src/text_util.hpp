// Unicode helpers shared by text code: decoding UTF-8 into scalar values with
// a lossy rule, so that text from any source can be measured and drawn.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morv {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the scalar value starting at byte `i` and advances `i` past it.
// A byte that does not start a well-formed sequence (stray continuation,
// overlong form, surrogate, value above U+10FFFF, truncated sequence) gives
// one U+FFFD and advances by that one byte. Requires i < text.size().
char32_t next_scalar(std::string_view text, size_t& i);

// Every scalar value of the text under the rule of next_scalar.
std::u32string decode_utf8_lossy(std::string_view text);

// The number of scalar values decode_utf8_lossy would return.
size_t count_scalars(std::string_view text);

}  // namespace morv
