// Writes a record from its table (record_reader.hpp): an object with every
// field, in declaration order, in the writer's layout.
#pragma once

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

}  // namespace morv
