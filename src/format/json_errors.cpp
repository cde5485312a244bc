/*
 * Builds the message texts for failed reads, without a position. The found_ functions describe the
 * value met, and the result is passed as `found` to invalid_type or invalid_value.
 */
#include "format/json_errors.hpp"

#include "format/json_float.hpp"
#include "format/json_writer.hpp"

namespace morv::json_msg {

std::string invalid_type(std::string_view found, std::string_view expected) {
  std::string s = "invalid type: ";
  s += found;
  s += ", expected ";
  s += expected;
  return s;
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  std::string s = "invalid value: ";
  s += found;
  s += ", expected ";
  s += expected;
  return s;
}

std::string invalid_length(size_t n, std::string_view expected) {
  std::string s = "invalid length ";
  s += std::to_string(n);
  s += ", expected ";
  s += expected;
  return s;
}

std::string missing_field(std::string_view key) {
  std::string s = "missing field `";
  s += key;
  s += '`';
  return s;
}

std::string duplicate_field(std::string_view key) {
  std::string s = "duplicate field `";
  s += key;
  s += '`';
  return s;
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string s = "unknown variant `";
  s += name;
  s += "`, expected ";
  // The wording follows the number of names: "one of" from three on, " or " between exactly two.
  // An empty list leaves the text ending after "expected ".
  if (names.size() >= 3) s += "one of ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) s += names.size() == 2 ? " or " : ", ";
    s += '`';
    s += names[i];
    s += '`';
  }
  return s;
}

// Takes the digits as text, so a number too large for 64 bits is shown as it was typed.
std::string found_integer(std::string_view digits) {
  std::string s = "integer `";
  s += digits;
  s += '`';
  return s;
}

std::string found_float(double value) {
  std::string s = "floating point `";
  // Uses the notation of stored floats, not the input's spelling: 1e2 is reported as `100.0`.
  append_json_f64(s, value);
  s += '`';
  return s;
}

std::string found_string(std::string_view text) {
  std::string s = "string ";
  append_json_string(s, text);
  return s;
}

// Both results view string literals, so they stay valid without an owner.
std::string_view found_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string array_length_description(std::string_view type_description, size_t fields) {
  std::string s(type_description);
  s += " with ";
  s += std::to_string(fields);
  s += fields == 1 ? " element" : " elements";
  return s;
}

}  // namespace morv::json_msg
