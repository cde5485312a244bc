// Table-driven reading of stored records, lists, fixed arrays and
// enumerations. Every record kind is one table (type description; fields with
// key, requiredness and reader), and one routine reads its object form and its
// array form, so every record gets the same duplicate, missing, length and
// trailing errors.
//
// Convention of every `read_*` function here and in the type readers: it
// reads one value at the reader's position (whitespace first) into a
// default-constructed `out` and returns true, or records the first error in
// the reader and returns false. A caller drops whatever was being built when
// false comes back, so a failed read leaves nothing behind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/cancel_point.hpp"
#include "format/json_errors.hpp"
#include "format/json_reader.hpp"
#include "model/types.hpp"
#include "base/result.hpp"

namespace morv {

// Gives back the nesting level taken by a successful JsonReader::enter() on
// every exit path, errors included.
class NestingGuard {
 public:
  explicit NestingGuard(JsonReader& r) : r_(r) {}
  ~NestingGuard() { r_.leave(); }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  JsonReader& r_;
};

// --- scalars -----------------------------------------------------------------
bool read_u8(JsonReader& r, uint8_t& out);
bool read_u32(JsonReader& r, uint32_t& out);
bool read_u64(JsonReader& r, uint64_t& out);
bool read_usize(JsonReader& r, uint64_t& out);  // described as "usize"
inline bool read_i32(JsonReader& r, int32_t& out) { return r.read_i32(out); }
inline bool read_f32(JsonReader& r, float& out) { return r.read_f32(out); }
inline bool read_f64(JsonReader& r, double& out) { return r.read_f64(out); }
inline bool read_bool(JsonReader& r, bool& out) { return r.read_bool(out); }
inline bool read_text(JsonReader& r, std::string& out) { return r.read_string(out); }

// --- sequences -----------------------------------------------------------------
// Between elements of an array whose "[" is open: 1 when element `index`
// follows, 0 when the "]" was consumed, -1 on error.
int next_element(JsonReader& r, size_t index);
// After the last element an array may hold: the "]" must follow ("trailing
// characters", or "trailing comma" for a lone comma before it).
bool end_sequence(JsonReader& r);
// Opens an array (one nesting level) or fails with "invalid type: F, expected
// {expected}".
bool open_array(JsonReader& r, std::string_view expected);

// A list: an array of any length, each element read by `read` ("a sequence").
template <class T, class Read>
bool read_list(JsonReader& r, std::vector<T>& out, Read&& read) {
  if (!open_array(r, "a sequence")) return false;
  NestingGuard guard(r);
  // A list read replaces the default held (a curve's two points, say).
  out.clear();
  for (size_t i = 0;; ++i) {
    // A project's million-point stroke takes a while to read in a job.
    if (i % 4096 == 0) cancel_point();
    const int next = next_element(r, i);
    if (next <= 0) return next == 0;
    if (!read(r, out.emplace_back())) return false;
  }
}

// A fixed array of exactly `n` elements; `read(r, i)` reads element i. Fewer
// fail with "invalid length {count}, expected {expected}".
template <class Read>
bool read_fixed_array(JsonReader& r, size_t n, std::string_view expected, Read&& read) {
  if (!open_array(r, expected)) return false;
  NestingGuard guard(r);
  for (size_t i = 0; i < n; ++i) {
    const int next = next_element(r, i);
    if (next < 0) return false;
    if (next == 0) return r.fail(json_msg::invalid_length(i, expected));
    if (!read(r, i)) return false;
  }
  return end_sequence(r);
}

// Colours [r, g, b, a] and [r, g, b], points and sizes [x, y] of f32, pixel
// origins [x, y] of i32.
bool read_rgba(JsonReader& r, Rgba& out);
bool read_rgb(JsonReader& r, Rgb& out);
bool read_vec2(JsonReader& r, Vec2& out);
bool read_ivec2(JsonReader& r, IVec2& out);

// null gives none; anything else is read by `read`. A misspelt null fails
// with "expected ident", a text ending inside it with "EOF while parsing a value".
template <class T, class Read>
bool read_optional(JsonReader& r, std::optional<T>& out, Read&& read) {
  if (r.peek_value() == 'n') {
    out.reset();
    return r.read_literal("null");
  }
  return read(r, out.emplace());
}

// --- records -------------------------------------------------------------------
enum class Need : uint8_t {
  Required,  // present in both forms
  Default,   // may be left out of an object or cut off the end of an array
  Optional,  // may be null or left out of an object; required in the array form
};

class JsonWriter;

// One stored field: its key, requiredness, reader and writer (the value only;
// write_record writes the key). The same table drives both directions, so the
// written key order is the order read back by the array form.
template <class T>
struct Field {
  std::string_view key;
  Need need;
  bool (*read)(JsonReader&, T&);
  void (*write)(JsonWriter&, const T&) = nullptr;
};

template <class T>
struct RecordKind {
  std::string_view type_description;  // "struct Stroke"
  std::span<const Field<T>> fields;   // in declaration order, at most 64
};

namespace record_detail {

// Between members of an object whose "{" is open: 1 when a member name
// follows (at its quotation mark), 0 when the "}" was consumed, -1 on error.
int next_member(JsonReader& r, bool& first);
bool member_colon(JsonReader& r);
// The array form ended before field `index`: the first field from there on
// that is not defaulted fails with "invalid length {position}, …".
bool check_array_end(JsonReader& r, std::string_view type_description, std::span<const Need> needs,
                     size_t index);

template <class T>
bool read_object_form(JsonReader& r, const RecordKind<T>& kind, T& out) {
  if (!r.enter()) return false;
  NestingGuard guard(r);
  uint64_t seen = 0;
  bool first = true;
  for (;;) {
    const int next = next_member(r, first);
    if (next < 0) return false;
    if (next == 0) break;
    std::string_view key;
    if (!r.read_key(key)) return false;
    size_t index = 0;
    while (index < kind.fields.size() && kind.fields[index].key != key) ++index;
    if (index < kind.fields.size()) {
      const uint64_t bit = uint64_t{1} << index;
      if (seen & bit) return r.fail(json_msg::duplicate_field(kind.fields[index].key));
      seen |= bit;
      if (!member_colon(r) || !kind.fields[index].read(r, out)) return false;
    } else if (!member_colon(r) || !r.skip_value()) {
      return false;
    }
  }
  for (size_t i = 0; i < kind.fields.size(); ++i) {
    if (kind.fields[i].need == Need::Required && !(seen & (uint64_t{1} << i))) {
      return r.fail(json_msg::missing_field(kind.fields[i].key));
    }
  }
  return true;
}

template <class T>
bool read_array_form(JsonReader& r, const RecordKind<T>& kind, T& out) {
  if (!r.enter()) return false;
  NestingGuard guard(r);
  for (size_t i = 0; i < kind.fields.size(); ++i) {
    const int next = next_element(r, i);
    if (next < 0) return false;
    if (next == 0) {
      std::array<Need, 64> needs{};
      for (size_t k = 0; k < kind.fields.size(); ++k) needs[k] = kind.fields[k].need;
      return check_array_end(r, kind.type_description,
                             std::span<const Need>(needs.data(), kind.fields.size()), i);
    }
    if (!kind.fields[i].read(r, out)) return false;
  }
  return end_sequence(r);
}

}  // namespace record_detail

// One record, object or array form, into `out` holding the record's defaults.
template <class T>
bool read_record(JsonReader& r, const RecordKind<T>& kind, T& out) {
  const int c = r.peek_value();
  if (c == '{') return record_detail::read_object_form(r, kind, out);
  if (c == '[') return record_detail::read_array_form(r, kind, out);
  return r.fail_invalid_type(kind.type_description);
}

// --- enumerations ----------------------------------------------------------------
// A unit enumeration: "Name" or {"Name": null}.
bool read_unit_variant(JsonReader& r, std::span<const std::string_view> names, size_t& index);

// What a variant of an enumeration with data carries, for the message of its
// name given alone as a string.
enum class VariantShape : uint8_t { Newtype, Struct };

// The head of {"Name": content}: on success the object is open (one nesting
// level taken, given back by close_variant_object's caller through a guard)
// and the content is next.
bool open_variant_object(JsonReader& r, std::span<const std::string_view> names,
                         std::span<const VariantShape> shapes, size_t& index);
// After the content: only "}" may follow.
bool close_variant_object(JsonReader& r);

// An enumeration with data: {"Name": content}; `read(r, index)` reads the
// content of variant `index`.
template <class Read>
bool read_data_variant(JsonReader& r, std::span<const std::string_view> names,
                       std::span<const VariantShape> shapes, Read&& read) {
  size_t index = 0;
  if (!open_variant_object(r, names, shapes, index)) return false;
  NestingGuard guard(r);
  return read(r, index) && close_variant_object(r);
}

// --- entry points ------------------------------------------------------------------
// Wraps a bool reader into the project's Result, the error text carrying its
// position ("… at line L column C").
template <class T, class Read>
Result<T> read_value(JsonReader& r, Read&& read) {
  T value{};
  if (!read(r, value)) return Error{r.error().to_string()};
  return value;
}

// Reads a whole text as one value; only whitespace may follow it.
template <class T, class Read>
Result<T> read_json_text(std::string_view text, Read&& read) {
  JsonReader r(text);
  T value{};
  if (!read(r, value) || !r.expect_end()) return Error{r.error().to_string()};
  return value;
}

}  // namespace morv
