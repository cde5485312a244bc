// Writes a record from its table (record_reader.hpp): an object with every
// field, in declaration order, in the writer's layout. Lists and optional
// values mirror read_list and read_optional.
#pragma once

#include <optional>
#include <vector>

#include "format/json_writer.hpp"
#include "format/record_reader.hpp"

namespace morv {

template <class T>
void write_record(JsonWriter& w, const RecordKind<T>& kind, const T& value) {
  w.begin_object();
  for (const Field<T>& field : kind.fields) {
    w.key(field.key);
    field.write(w, value);
  }
  w.end_object();
}

// An array holding every element, each written by `write`.
template <class T, class Write>
void write_list(JsonWriter& w, const std::vector<T>& items, Write&& write) {
  w.begin_array();
  for (const T& item : items) write(w, item);
  w.end_array();
}

// null for none; a value is written by `write`.
template <class T, class Write>
void write_optional(JsonWriter& w, const std::optional<T>& value, Write&& write) {
  if (value) return write(w, *value);
  w.null();
}

}  // namespace morv
