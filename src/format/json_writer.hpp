// The one JSON writer of every stored file: compact (no whitespace, the
// recovery file) or pretty (two spaces per level, the project and settings
// files). Both layouts run through the same calls, so a value written twice
// differs only in whitespace. Writing appends to a caller's string and cannot
// fail.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace morv {

enum class Layout : uint8_t { Compact, Pretty };

// Appends `text` between quotation marks with the stored escapes: \" \\ \b \t
// \n \f \r, \u00xx for the other bytes below 0x20; everything else raw.
void append_json_string(std::string& out, std::string_view text);

// A streaming writer. It starts positioned at a value slot (the root value).
// Inside an object, key() opens the slot of the member's value; inside an array
// every value starts a new element. No stack is kept: after a container closes,
// its parent necessarily holds a member, so one "first member" flag suffices.
class JsonWriter {
 public:
  JsonWriter(std::string& out, Layout layout) : out_(out), pretty_(layout == Layout::Pretty) {}

  Layout layout() const { return pretty_ ? Layout::Pretty : Layout::Compact; }
  std::string& out() { return out_; }

  // With a drain, the text written so far is handed to it (and the string
  // emptied) at each drain point, so that a long text never stands whole in
  // memory; without one, drain points do nothing.
  void set_drain(std::function<void(std::string&)> drain) { drain_ = std::move(drain); }
  void drain_point() {
    if (drain_) drain_(out_);
  }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  void key(std::string_view name);

  void null();
  void boolean(bool v);
  void u64(uint64_t v);
  void i64(int64_t v);
  void f32(float v);
  void f64(double v);
  void string(std::string_view v);

 private:
  void prefix();
  void open(char bracket);
  void close(char bracket);
  void indent(int depth);

  std::string& out_;
  std::function<void(std::string&)> drain_;
  bool pretty_;
  int depth_ = 0;
  bool first_ = true;      // the open container has no member yet
  bool after_key_ = true;  // the next value fills a member's slot (or the root)
};

}  // namespace morv
