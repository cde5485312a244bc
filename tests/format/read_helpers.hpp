// Shared helpers of the format tests: read a whole text with one reader and
// get "ok" or the full error text with its position.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "format/json_reader.hpp"
#include "format/json_writer.hpp"

namespace morv::test {

using ReadFn = bool (*)(JsonReader&);

inline std::string outcome(std::string_view text, ReadFn read) {
  JsonReader r(text);
  if (read(r) && r.expect_end()) return "ok";
  return r.error().to_string();
}

struct ReadCase {
  std::string_view text;
  ReadFn read;
  std::string_view want;
};

inline void check_reads(std::initializer_list<ReadCase> cases) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(outcome(c.text, c.read), c.want);
  }
}

// Reads `text` whole into a T; fails the test on error.
template <class T, class Read>
T read_ok(std::string_view text, Read read) {
  JsonReader r(text);
  T value{};
  const bool ok = read(r, value) && r.expect_end();
  EXPECT_TRUE(ok) << text << ": " << r.error().to_string();
  return value;
}

template <class Fn>
std::string written(Layout layout, Fn&& fn) {
  std::string out;
  JsonWriter w(out, layout);
  fn(w);
  return out;
}

// The text without whitespace outside strings.
inline std::string strip_whitespace(std::string_view text) {
  std::string out;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      out += c;
    } else if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
      out += c;
    }
  }
  return out;
}

}  // namespace morv::test
