// The pull reader under every stored-file reader: one pass over text held in
// memory, typed values built directly, the exact error texts with their
// positions, and a skipper for members that no field claims.
//
// Positions. An error is placed after a byte offset `e`: either the number of
// bytes consumed (fail) or one more, the byte being looked at included
// (fail_peek). The line is 1 + the line feeds before `e`; the column is the
// count of bytes between the last of those line feeds and `e`, so it is the
// 1-based byte column of the last byte read. A line feed ends its line: when
// the last byte read is a line feed, the position is the next line, column 0
// (and the empty text gives line 1, column 0). Columns count bytes, not
// characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morv {

class PixelTextTaker;

struct ReadError {
  std::string message;
  size_t line = 0;
  size_t column = 0;

  // "{message} at line {line} column {column}"
  std::string to_string() const;
};

// A number token as scanned: the JSON grammar is checked, the integer part is
// accumulated exactly (never through a float).
struct JsonNumber {
  std::string_view text;
  bool integer = true;  // no fraction and no exponent
  bool negative = false;
  bool overflow = false;   // the integer's magnitude exceeds 64 bits
  uint64_t magnitude = 0;  // of an integer token
};

class JsonReader {
 public:
  // At most 127 arrays and objects open at once while values are read.
  static constexpr int kNestingAllowance = 128;

  explicit JsonReader(std::string_view text) : text_(text) {}

  // --- position -----------------------------------------------------------
  std::string_view text() const { return text_; }
  size_t offset() const { return pos_; }
  int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  void advance() { ++pos_; }
  void skip_ws() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
      ++pos_;
    }
  }
  // Skips whitespace, then looks at the next byte (-1 at the end).
  int peek_value() {
    skip_ws();
    return peek();
  }
  // Only whitespace may remain ("trailing characters").
  bool expect_end();

  // --- errors ---------------------------------------------------------------
  // Both return false so that readers can `return r.fail(...)`. The first
  // error is kept; reading stops there.
  bool fail(std::string_view message);       // at the last byte consumed
  bool fail_peek(std::string_view message);  // at the byte being looked at
  bool failed() const { return failed_; }
  const ReadError& error() const { return error_; }
  // Counts the line feeds before `end` (no further than the reader has
  // passed) once and for all: an error placed later counts only the bytes
  // after it, so that the text before may be rewritten meanwhile (a picture
  // decoded over its own bytes on another core).
  void settle_lines(size_t end);

  // --- nesting --------------------------------------------------------------
  // Consumes the "[" or "{" being looked at and takes one level.
  bool enter();
  void leave() { ++allowance_; }
  int allowance() const { return allowance_; }

  // --- values (each skips the whitespace before it) ---------------------------
  bool read_null();
  bool read_bool(bool& out);
  // An integer from 0 to `max`; `expected` names the type in messages ("u64").
  bool read_unsigned(uint64_t max, std::string_view expected, uint64_t& out);
  bool read_i32(int32_t& out);
  bool read_f32(float& out);
  bool read_f64(double& out);
  bool read_string(std::string& out);
  // A string without a copy: `out` views the text itself when the string
  // holds no escape, else `scratch`, which holds it decoded.
  bool read_string_view(std::string& scratch, std::string_view& out);
  // A member name at the "\"" being looked at. The view points into the text
  // or, for a name with escapes, into a buffer valid until the next call.
  bool read_key(std::string_view& out);
  // Scans any well-formed value with a stack of its own: no depth limit, no
  // recursion, nothing kept.
  bool skip_value();
  // Fails with "invalid type: {found}, expected {expected}", describing the
  // value that starts here (consuming a scalar), or with the syntax error met
  // while looking at it.
  bool fail_invalid_type(std::string_view expected);

  // Who takes the layers' embedded pictures as they are read (none: they
  // are copied into the document like any string).
  PixelTextTaker* pixel_text_taker = nullptr;

  // Lower-level pieces, for readers with forms of their own.
  bool scan_number(JsonNumber& out);
  bool number_to_f64(const JsonNumber& number, double& out);
  bool number_to_f32(const JsonNumber& number, float& out);
  // The literal `word` whose first byte is being looked at.
  bool read_literal(std::string_view word);

 private:
  bool fail_at(size_t end, std::string_view message);
  // A string at the "\"" being looked at. With `keep`, the decoded text is
  // `out` (a view into the text when no escape occurs, else into `scratch`).
  bool scan_string(std::string& scratch, std::string_view& out, bool keep);
  bool scan_escape(std::string& scratch, bool keep);
  bool scan_hex4(uint32_t& out);

  std::string_view text_;
  size_t pos_ = 0;
  int allowance_ = kNestingAllowance;
  bool failed_ = false;
  ReadError error_;
  // The line feeds before settled_ and the offset of the last of them (npos:
  // none); errors are never placed before bytes the reader has passed.
  size_t settled_ = 0;
  size_t settled_lines_ = 0;
  size_t settled_last_nl_ = std::string_view::npos;
  std::string key_scratch_;
};

}  // namespace morv
