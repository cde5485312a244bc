// The texts of read errors: the syntax messages of the JSON level, the
// messages decided by the record kinds, and the descriptions of a value found
// where another kind was expected. The reader adds the position.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace morv::json_msg {

inline constexpr std::string_view kEofValue = "EOF while parsing a value";
inline constexpr std::string_view kEofObject = "EOF while parsing an object";
inline constexpr std::string_view kEofList = "EOF while parsing a list";
inline constexpr std::string_view kEofString = "EOF while parsing a string";
inline constexpr std::string_view kExpectedColon = "expected `:`";
inline constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
inline constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
inline constexpr std::string_view kExpectedIdent = "expected ident";
inline constexpr std::string_view kExpectedValue = "expected value";
inline constexpr std::string_view kKeyMustBeString = "key must be a string";
inline constexpr std::string_view kTrailingComma = "trailing comma";
inline constexpr std::string_view kTrailingCharacters = "trailing characters";
inline constexpr std::string_view kInvalidEscape = "invalid escape";
inline constexpr std::string_view kInvalidNumber = "invalid number";
inline constexpr std::string_view kNumberOutOfRange = "number out of range";
inline constexpr std::string_view kInvalidCodePoint = "invalid unicode code point";
inline constexpr std::string_view kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view kLoneLeadingSurrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view kUnexpectedEndOfHexEscape = "unexpected end of hex escape";
inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
inline constexpr std::string_view kUnitVariantForNewtype =
    "invalid type: unit variant, expected newtype variant";
inline constexpr std::string_view kUnitVariantForStruct =
    "invalid type: unit variant, expected struct variant";

// "invalid type: {found}, expected {expected}"
std::string invalid_type(std::string_view found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string invalid_value(std::string_view found, std::string_view expected);
// "invalid length {n}, expected {expected}"
std::string invalid_length(size_t n, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "unknown variant `X`, expected `A`" / "`A` or `B`" / "one of `A`, `B`, `C`".
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

// Found-value descriptions.
std::string found_integer(std::string_view digits);  // "integer `-1`"
std::string found_float(double value);               // "floating point `1.5`"
std::string found_string(std::string_view text);     // "string \"x\"", escaped as on writing
std::string_view found_bool(bool value);             // "boolean `true`"

// "struct Layer with 21 elements"; " element" for a single field.
std::string array_length_description(std::string_view type_description, size_t fields);

}  // namespace morv::json_msg
