// Unicode helpers on UTF-8 text: validation, lossy decoding, white-space
// trimming, lower-casing and character counting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace morv {

bool is_valid_utf8(std::string_view text);

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The scalar value at byte i, advancing i past it; an invalid byte is one
// U+FFFD and advances by one (so every invalid byte counts as one character).
char32_t next_scalar(std::string_view text, size_t& i);

// Decodes UTF-8 into scalar values; every invalid byte becomes one U+FFFD.
std::u32string decode_utf8_lossy(std::string_view text);
void append_utf8(std::string& out, char32_t c);
// The text with every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

// Number of scalar values (invalid bytes count one each).
size_t count_scalars(std::string_view text);

// Unicode White_Space property.
bool is_unicode_space(char32_t c);
// The text without Unicode white space at either end.
std::string_view trim_unicode(std::string_view text);

// Lower case by the simple Unicode mappings of the Latin, Greek and Cyrillic
// blocks (what the interface's languages and font names need).
char32_t to_lower_char(char32_t c);
std::string to_lower_utf8(std::string_view text);
std::string to_lower_ascii(std::string_view text);

// The text as it fits in `max_width`, measured by `width_of`: whole when it
// fits, otherwise its start and its end around "…", as many characters kept
// as fit and the end favoured by one when they are odd (the end of a message
// often says where: a line and a column). Never cuts inside a character.
std::string shorten_in_middle(std::string_view text, float max_width,
                              const std::function<float(std::string_view)>& width_of);

// As shorten_in_middle, but keeping the start and "…" after it: for messages
// whose label and cause come first.
std::string shorten_at_end(std::string_view text, float max_width,
                           const std::function<float(std::string_view)>& width_of);

}  // namespace morv
