/*
 * Turns a sequence of calls into JSON text appended to one string. Keys, values and opening
 * brackets first pass through prefix(), which picks the comma, line break and indentation from the
 * writer's flags and depth; the calling method then appends its own text. Nothing checks that
 * begin and end calls balance or that a key precedes an object member, so callers must keep that
 * order.
 */
#include "format/json_writer.hpp"

#include <charconv>
#include <cstring>

#include "format/json_float.hpp"

namespace morv {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// True for the bytes that need an escape.
constexpr bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Copy runs without escapes in one append: embedded base64 pixels, which
    // dominate project files, never need one.
    const char* run = p;
    while (p < end && !needs_escape(static_cast<unsigned char>(*p))) ++p;
    out.append(run, static_cast<size_t>(p - run));
    if (p == end) break;
    const auto c = static_cast<unsigned char>(*p++);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out += '"';
}

void JsonWriter::indent(int depth) { out_.append(static_cast<size_t>(depth) * 2, ' '); }

void JsonWriter::prefix() {
  // A value right after its key, or the root value, stays on the line. Clearing the flag makes the
  // next call start a new member.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_) out_ += ',';
  if (pretty_) {
    out_ += '\n';
    indent(depth_);
  }
  first_ = false;
}

void JsonWriter::open(char bracket) {
  prefix();
  out_ += bracket;
  ++depth_;
  first_ = true;
}

void JsonWriter::close(char bracket) {
  --depth_;
  // An empty container closes at once, as [] or {}, even in the pretty layout.
  if (pretty_ && !first_) {
    out_ += '\n';
    indent(depth_);
  }
  out_ += bracket;
  // The parent now holds this container, so a following sibling gets its comma even if this one
  // was empty.
  first_ = false;
}

void JsonWriter::key(std::string_view name) {
  prefix();
  append_json_string(out_, name);
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
}

void JsonWriter::null() {
  prefix();
  out_ += "null";
}

void JsonWriter::boolean(bool v) {
  prefix();
  out_ += v ? "true" : "false";
}

void JsonWriter::u64(uint64_t v) {
  prefix();
  // A 64-bit integer takes at most 20 characters, so to_chars cannot run out of room.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, res.ptr);
}

void JsonWriter::i64(int64_t v) {
  prefix();
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, res.ptr);
}

void JsonWriter::f32(float v) {
  prefix();
  append_json_f32(out_, v);
}

void JsonWriter::f64(double v) {
  prefix();
  append_json_f64(out_, v);
}

void JsonWriter::string(std::string_view v) {
  prefix();
  append_json_string(out_, v);
}

}  // namespace morv
