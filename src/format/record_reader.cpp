/*
 * Supplies the shared steps for reading stored values: integers held to their type's range, small
 * fixed arrays, and the punctuation around list elements, object members and enumeration variants.
 * Callers drive them in a loop: open the container, ask for the next element or member, read its
 * value, and repeat until 0 comes back. A failure is recorded in the JsonReader and signalled by
 * false or -1, after which the caller must stop.
 */
#include "format/record_reader.hpp"

#include <limits>

namespace morv {

// The bound is checked before the cast, so narrowing loses nothing: 255 passes, 256 fails.
bool read_u8(JsonReader& r, uint8_t& out) {
  uint64_t v = 0;
  if (!r.read_unsigned(0xFF, "u8", v)) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

bool read_u32(JsonReader& r, uint32_t& out) {
  uint64_t v = 0;
  if (!r.read_unsigned(0xFFFFFFFFu, "u32", v)) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool read_u64(JsonReader& r, uint64_t& out) {
  return r.read_unsigned(std::numeric_limits<uint64_t>::max(), "u64", out);
}

// Differs from read_u64 only in the type name shown in messages.
bool read_usize(JsonReader& r, uint64_t& out) {
  return r.read_unsigned(std::numeric_limits<uint64_t>::max(), "usize", out);
}

// Returns 1 with the reader at an element's first byte, 0 once "]" is consumed, -1 after a
// failure. `index` counts the elements already read. For [7, 8], index 0 stops at 7, index 1
// consumes the comma and stops at 8, and index 2 consumes "]". The nesting level is not given back
// here.
int next_element(JsonReader& r, size_t index) {
  int c = r.peek_value();
  if (c < 0) return (r.fail_peek(json_msg::kEofList), -1);
  if (c == ']') {
    r.advance();
    return 0;
  }
  if (index == 0) return 1;
  if (c != ',') return (r.fail_peek(json_msg::kExpectedListCommaOrEnd), -1);
  r.advance();
  c = r.peek_value();
  if (c == ']') return (r.fail_peek(json_msg::kTrailingComma), -1);
  if (c < 0) return (r.fail_peek(json_msg::kEofValue), -1);
  return 1;
}

bool end_sequence(JsonReader& r) {
  const int c = r.peek_value();
  if (c == ']') {
    r.advance();
    return true;
  }
  if (c < 0) return r.fail_peek(json_msg::kEofList);
  if (c == ',') {
    r.advance();
    // Tells two mistakes apart after a complete pair: [1,2,] is a trailing comma, while [1,2,3]
    // falls through to trailing characters, placed at the 3.
    if (r.peek_value() == ']') return r.fail_peek(json_msg::kTrailingComma);
  }
  return r.fail_peek(json_msg::kTrailingCharacters);
}

// On success one nesting level is taken, which the caller must give back.
bool open_array(JsonReader& r, std::string_view expected) {
  if (r.peek_value() != '[') return r.fail_invalid_type(expected);
  return r.enter();
}

bool read_rgba(JsonReader& r, Rgba& out) {
  return read_fixed_array(r, 4, "an array of length 4",
                          [&](JsonReader& rr, size_t i) { return read_u8(rr, out[i]); });
}

bool read_rgb(JsonReader& r, Rgb& out) {
  return read_fixed_array(r, 3, "an array of length 3",
                          [&](JsonReader& rr, size_t i) { return read_u8(rr, out[i]); });
}

bool read_vec2(JsonReader& r, Vec2& out) {
  return read_fixed_array(r, 2, "a tuple of size 2", [&](JsonReader& rr, size_t i) {
    return rr.read_f32(i == 0 ? out.x : out.y);
  });
}

bool read_ivec2(JsonReader& r, IVec2& out) {
  return read_fixed_array(r, 2, "a tuple of size 2", [&](JsonReader& rr, size_t i) {
    return rr.read_i32(i == 0 ? out.x : out.y);
  });
}

namespace record_detail {

// Uses the same results as next_element, but 1 means the reader is at the quote that opens a name,
// where read_key must start. `first` has to be true for each new object and is cleared here.
int next_member(JsonReader& r, bool& first) {
  int c = r.peek_value();
  if (c < 0) return (r.fail_peek(json_msg::kEofObject), -1);
  if (c == '}') {
    r.advance();
    return 0;
  }
  if (first) {
    first = false;
    if (c == '"') return 1;
    return (r.fail_peek(json_msg::kKeyMustBeString), -1);
  }
  if (c != ',') return (r.fail_peek(json_msg::kExpectedObjectCommaOrEnd), -1);
  r.advance();
  c = r.peek_value();
  if (c == '"') return 1;
  if (c == '}') return (r.fail_peek(json_msg::kTrailingComma), -1);
  if (c < 0) return (r.fail_peek(json_msg::kEofValue), -1);
  return (r.fail_peek(json_msg::kKeyMustBeString), -1);
}

bool member_colon(JsonReader& r) {
  const int c = r.peek_value();
  if (c == ':') {
    r.advance();
    return true;
  }
  if (c < 0) return r.fail_peek(json_msg::kEofObject);
  return r.fail_peek(json_msg::kExpectedColon);
}

bool check_array_end(JsonReader& r, std::string_view type_description, std::span<const Need> needs,
                     size_t index) {
  // `index` is the number of elements read, so the fields from there on are missing. The error
  // carries the index of the first one without a default, not the count read: a layer array ending
  // after 5 elements skips "clip" and "group" and reports 7, for "strokes".
  for (size_t i = index; i < needs.size(); ++i) {
    if (needs[i] != Need::Default) {
      return r.fail(json_msg::invalid_length(
          i, json_msg::array_length_description(type_description, needs.size())));
    }
  }
  return true;
}

}  // namespace record_detail

namespace {

// Matches a variant name; a name that is none fails at its closing quote.
bool match_name(JsonReader& r, std::string_view name, std::span<const std::string_view> names,
                size_t& index) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      index = i;
      return true;
    }
  }
  return r.fail(json_msg::unknown_variant(name, names));
}

// After the "{" of an enumeration's object form: the variant name and ":".
bool variant_key(JsonReader& r, std::span<const std::string_view> names, size_t& index) {
  const int c = r.peek_value();
  if (c < 0) return r.fail_peek(json_msg::kEofValue);
  if (c == '}') return r.fail_peek(json_msg::kExpectedValue);
  if (c != '"') return r.fail_peek(json_msg::kKeyMustBeString);
  std::string_view name;
  return r.read_key(name) && match_name(r, name, names, index) && record_detail::member_colon(r);
}

}  // namespace

// The object form holds exactly one variant, so a comma after its value fails too. The level stays
// with the caller.
bool close_variant_object(JsonReader& r) {
  const int c = r.peek_value();
  if (c == '}') {
    r.advance();
    return true;
  }
  if (c < 0) return r.fail_peek(json_msg::kEofObject);
  return r.fail_peek(json_msg::kExpectedValue);
}

// Accepts both "Name" and {"Name":null}.
bool read_unit_variant(JsonReader& r, std::span<const std::string_view> names, size_t& index) {
  const int c = r.peek_value();
  if (c == '"') {
    std::string_view name;
    return r.read_key(name) && match_name(r, name, names, index);
  }
  if (c == '{') {
    if (!r.enter()) return false;
    NestingGuard guard(r);
    if (!variant_key(r, names, index)) return false;
    if (r.peek_value() != 'n') return r.fail_invalid_type("unit");
    return r.read_literal("null") && close_variant_object(r);
  }
  if (c < 0) return r.fail_peek(json_msg::kEofValue);
  return r.fail_peek(json_msg::kExpectedValue);
}

bool open_variant_object(JsonReader& r, std::span<const std::string_view> names,
                         std::span<const VariantShape> shapes, size_t& index) {
  const int c = r.peek_value();
  if (c == '"') {
    std::string_view name;
    if (!r.read_key(name) || !match_name(r, name, names, index)) return false;
    // A bare name cannot carry the data these variants need, so even a known name fails; `shapes`
    // only picks the message and must run parallel to `names`.
    return r.fail(shapes[index] == VariantShape::Newtype ? json_msg::kUnitVariantForNewtype
                                                         : json_msg::kUnitVariantForStruct);
  }
  if (c == '{') {
    if (!r.enter()) return false;
    // On success the level stays taken and the reader is past the colon: the caller reads the
    // value, then calls close_variant_object and leave(). On failure the level is returned here.
    if (variant_key(r, names, index)) return true;
    r.leave();
    return false;
  }
  if (c < 0) return r.fail_peek(json_msg::kEofValue);
  return r.fail_peek(json_msg::kExpectedValue);
}

}  // namespace morv
