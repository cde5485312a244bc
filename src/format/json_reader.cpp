/*
 * Parses JSON in one pass over a text in memory, with pos_ as the index of the next unread byte.
 * The typed readers look at the first byte of a value, scan it and convert it, and return false on
 * failure; the first failure is kept with its line and column, and later ones are ignored. Strings
 * share scan_string, which avoids copying where it can, and numbers share scan_number, which
 * checks the grammar before any conversion. skip_value checks and passes over a value without
 * storing it.
 */
#include "format/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "format/json_errors.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morv {
namespace {

// Multiplying kOnes by a byte value repeats it in all 8 bytes: kOnes * 0x22 is 0x2222222222222222.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Nonzero exactly when some byte of x is zero. A borrow can also mark a 0x01 byte above a zero
// one, so the result tells whether there is a zero, not where.
constexpr uint64_t has_zero_byte(uint64_t x) { return (x - kOnes) & ~x & kHighs; }

// True when any of the 8 bytes is a quotation mark, a backslash, a control
// byte or a non-ASCII byte (false positives are allowed, never misses).
inline bool word_needs_care(const char* p) {
  uint64_t w;
  // Copied because p can have any alignment, which a direct 64-bit load through a cast pointer
  // would not allow.
  std::memcpy(&w, p, 8);
  // Taking 0x20 from a smaller byte wraps and sets its high bit: 0x1F becomes 0xFF, while 0x41
  // becomes 0x21. In the return below, the XOR turns a wanted character into a zero byte for
  // has_zero_byte to find.
  const uint64_t below_space = (w - kOnes * 0x20) & ~w & kHighs;
  return (below_space | has_zero_byte(w ^ (kOnes * '"')) | has_zero_byte(w ^ (kOnes * '\\')) |
          (w & kHighs)) != 0;
}

// The first byte from `p` on that word_needs_care would stop at, or `end`
// when fewer than 8 bytes remain unchecked. Embedded pictures make strings of
// tens of megabytes: 32 bytes per step where the processor has SSE2.
inline const char* skip_plain_bytes(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  // Signed: bytes of 0x80 and over are negative, so one compare catches them
  // with the control bytes.
  const __m128i space = _mm_set1_epi8(0x20);
  const auto careful = [&](__m128i v) {
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                        _mm_cmplt_epi8(v, space));
  };
  while (end - p >= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    // Tells only that one of the 32 bytes needs care. The 8-byte loop below then goes over the
    // same block to get closer to it.
    if (_mm_movemask_epi8(_mm_or_si128(careful(a), careful(b))) != 0) break;
    p += 32;
  }
#endif
  while (end - p >= 8 && !word_needs_care(p)) p += 8;
  // The byte that needs care may lie up to 7 bytes further on, so the caller must still look at
  // single bytes from here.
  return p;
}

// Takes an int so that the negative result of a peek at the end of the text can be passed in and
// counts as no digit.
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which scan_escape ensures. For
// example, 0xE9 gives the two bytes C3 A9.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The length of the valid UTF-8 sequence starting at a non-ASCII byte, 0 when
// it is invalid, or -1 when the text ends inside it.
int utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  const unsigned c = p[0];
  int len;
  unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
  // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  for (int i = 1; i < len; ++i) {
    // Reached only while the bytes so far are valid: E2 82 at the end of the text gives -1, but E2
    // followed by 41 gives 0.
    if (p + i >= end) return -1;
    const unsigned b = p[i];
    if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
  }
  return len;
}

// Whether a number that from_chars could not represent lies beyond the range
// (as opposed to below it): decided by the decimal exponent of its first
// significant digit, which is far from zero either way.
bool magnitude_is_large(std::string_view text) {
  // Expects text that scan_number has accepted. "1e400" has its first significant digit at
  // exponent 0, plus 400 gives 400, so it is large; "0.001e-400" gives -3 - 400 = -403, so it is
  // small.
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  int64_t exp10 = 0;
  bool found = false;
  int64_t int_digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (!found && text[i] != '0') {
      found = true;
      int_digits = 0;
    }
    if (found) ++int_digits;
  }
  if (found) exp10 = int_digits - 1;
  if (i < text.size() && text[i] == '.') {
    ++i;
    int64_t k = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++k) {
      if (!found && text[i] != '0') {
        found = true;
        // k counts from zero after the point: in 0.05 the 5 is at k = 1 and has exponent -2.
        exp10 = -(k + 1);
      }
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool neg = false;
    if (text[i] == '+' || text[i] == '-') neg = text[i++] == '-';
    // Capped in the loop below, so that an exponent of any length cannot overflow the 64-bit sum.
    int64_t e = 0;
    for (; i < text.size() && is_digit(text[i]); ++i)
      e = std::min<int64_t>(e * 10 + (text[i] - '0'), 1'000'000'000);
    exp10 += neg ? -e : e;
  }
  return exp10 >= 0;
}

}  // namespace

std::string ReadError::to_string() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

bool JsonReader::fail_at(size_t end, std::string_view message) {
  // Only the first failure is recorded. Callers further up may fail again while returning, and
  // must not replace the message or position that explains the cause.
  if (failed_) return false;
  failed_ = true;
  // fail_peek passes one past the text when the input has ended, so the value is brought back to
  // the size.
  end = std::min(end, text_.size());
  settle_lines(end);
  error_.message = std::string(message);
  error_.line = 1 + settled_lines_;
  error_.column = settled_last_nl_ == std::string_view::npos ? end : end - settled_last_nl_ - 1;
  return false;
}

void JsonReader::settle_lines(size_t end) {
  end = std::min(end, text_.size());
  // Counting resumes at settled_, so each byte is searched for line feeds once however often this
  // is called. A call for an earlier end changes nothing.
  if (end <= settled_) return;
  const std::string_view part = text_.substr(settled_, end - settled_);
  settled_lines_ += static_cast<size_t>(std::count(part.begin(), part.end(), '\n'));
  if (const size_t nl = part.rfind('\n'); nl != std::string_view::npos) {
    // nl is relative to the part just searched, hence the added offset. Without a line feed in the
    // part, the earlier one remains the last.
    settled_last_nl_ = settled_ + nl;
  }
  settled_ = end;
}

// Points at the last byte consumed, for faults found after reading something.
bool JsonReader::fail(std::string_view message) { return fail_at(pos_, message); }
// Points at the byte at pos_, looked at but not yet consumed.
bool JsonReader::fail_peek(std::string_view message) { return fail_at(pos_ + 1, message); }

bool JsonReader::expect_end() {
  skip_ws();
  if (pos_ < text_.size()) return fail_peek(json_msg::kTrailingCharacters);
  return true;
}

// Call with pos_ on the opening bracket, which is consumed on success. With an allowance of 3, two
// nested levels can be entered and the third fails; this bounds the recursion of the readers.
bool JsonReader::enter() {
  if (allowance_ <= 1) return fail_peek(json_msg::kRecursionLimit);
  --allowance_;
  ++pos_;
  return true;
}

// Text that ends early, like "tru", reports the end of input, while a wrong letter reports an
// expected ident. What follows the word is not checked: in "nullx" the x is left for the next read
// to reject.
bool JsonReader::read_literal(std::string_view word) {
  ++pos_;  // the first byte was looked at by the caller
  for (size_t i = 1; i < word.size(); ++i) {
    if (pos_ >= text_.size()) return fail(json_msg::kEofValue);
    if (text_[pos_++] != word[i]) return fail(json_msg::kExpectedIdent);
  }
  return true;
}

bool JsonReader::read_null() {
  const int c = peek_value();
  if (c == 'n') return read_literal("null");
  if (c < 0) return fail_peek(json_msg::kEofValue);
  return fail_peek(json_msg::kExpectedValue);
}

bool JsonReader::read_bool(bool& out) {
  const int c = peek_value();
  if (c == 't') {
    // Set before the rest of the word is checked, so the value counts only when the call returns
    // true.
    out = true;
    return read_literal("true");
  }
  if (c == 'f') {
    out = false;
    return read_literal("false");
  }
  return fail_invalid_type("a boolean");
}

// Checks the number against the JSON grammar and collects its integer part, with pos_ on its first
// byte. Conversion is left to the callers, since the same digits may be wanted as an integer, a
// float or error text. "-12" gives negative and magnitude 12; "1.50" clears integer and keeps its
// spelling in text.
bool JsonReader::scan_number(JsonNumber& out) {
  const size_t start = pos_;
  out = JsonNumber{};
  if (peek() == '-') {
    out.negative = true;
    ++pos_;
  }
  int c = peek();
  if (c == '0') {
    ++pos_;
    // JSON allows no leading zeros, so "01" stops here, while "0" and "0.5" go on.
    if (is_digit(peek())) return fail_peek(json_msg::kInvalidNumber);
  } else if (is_digit(c)) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    while (is_digit(c = peek())) {
      const auto d = static_cast<uint64_t>(c - '0');
      // Tested before multiplying, so the sum cannot wrap. 18446744073709551615 still fits, but
      // with a final 6 the limit drops to 1844674407370955160, one below the magnitude so far, and
      // overflow is set. The remaining digits are still consumed.
      if (out.magnitude > (kMax - d) / 10) out.overflow = true;
      if (!out.overflow) out.magnitude = out.magnitude * 10 + d;
      ++pos_;
    }
  } else {
    return fail_peek(json_msg::kInvalidNumber);
  }
  // A point or an exponent needs at least one digit after it: "1." at the end of the text reports
  // the end of input, "1.x" an invalid number.
  auto need_digit = [&]() {
    const int d = peek();
    if (d < 0) return fail_peek(json_msg::kEofValue);
    if (!is_digit(d)) return fail_peek(json_msg::kInvalidNumber);
    while (is_digit(peek())) ++pos_;
    return true;
  };
  if (peek() == '.') {
    ++pos_;
    out.integer = false;
    if (!need_digit()) return false;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    out.integer = false;
    if (peek() == '+' || peek() == '-') ++pos_;
    if (!need_digit()) return false;
  }
  out.text = text_.substr(start, pos_ - start);
  return true;
}

bool JsonReader::number_to_f64(const JsonNumber& number, double& out) {
  const char* first = number.text.data();
  const auto res = std::from_chars(first, first + number.text.size(), out);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars gives the same error for too large and too small. Only too large is a failure;
    // 1e-400 becomes 0.0 and -1e-400 becomes -0.0.
    if (magnitude_is_large(number.text)) return fail(json_msg::kNumberOutOfRange);
    out = number.negative ? -0.0 : 0.0;
  }
  return true;
}

bool JsonReader::number_to_f32(const JsonNumber& number, float& out) {
  // Straight from the text: decimal → double → float could round twice.
  const char* first = number.text.data();
  const auto res = std::from_chars(first, first + number.text.size(), out);
  if (res.ec != std::errc::result_out_of_range) return true;
  if (!magnitude_is_large(number.text)) {
    out = number.negative ? -0.0f : 0.0f;
    return true;
  }
  // Beyond the 32-bit range: infinity, the nearest value, unless beyond the
  // 64-bit range too.
  double wide;
  // Called only for its range check; the double itself is not used. 1e39 fits a double and becomes
  // infinity here, while 1e400 fails.
  if (!number_to_f64(number, wide)) return false;
  out = number.negative ? -std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::infinity();
  return true;
}

bool JsonReader::read_unsigned(uint64_t max, std::string_view expected, uint64_t& out) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) return fail_invalid_type(expected);
  JsonNumber n;
  if (!scan_number(n)) return false;
  if (!n.integer) {
    double v;
    if (!number_to_f64(n, v)) return false;
    // A fraction or exponent makes the type wrong even for a whole value, so 3.0 is refused. One
    // beyond the range of a double, like 1e999, has already failed with the range message.
    return fail(json_msg::invalid_type(json_msg::found_float(v), expected));
  }
  // "-0" passes as 0, while "-1" and anything above max are invalid values, reported with their
  // original digits.
  if (n.overflow || n.magnitude > max || (n.negative && n.magnitude != 0)) {
    return fail(json_msg::invalid_value(json_msg::found_integer(n.text), expected));
  }
  out = n.magnitude;
  return true;
}

bool JsonReader::read_i32(int32_t& out) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) return fail_invalid_type("i32");
  JsonNumber n;
  if (!scan_number(n)) return false;
  if (!n.integer) {
    double v;
    if (!number_to_f64(n, v)) return false;
    return fail(json_msg::invalid_type(json_msg::found_float(v), "i32"));
  }
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
  const uint64_t limit = n.negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (n.overflow || n.magnitude > limit) {
    return fail(json_msg::invalid_value(json_msg::found_integer(n.text), "i32"));
  }
  // Negated in 64 bits, because a magnitude of 2147483648 does not fit an int32_t before the sign
  // is applied.
  out = n.negative ? static_cast<int32_t>(-static_cast<int64_t>(n.magnitude))
                   : static_cast<int32_t>(n.magnitude);
  return true;
}

// Integers are accepted as well, so 5 reads as 5.0; null is refused through fail_invalid_type.
bool JsonReader::read_f32(float& out) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) return fail_invalid_type("f32");
  JsonNumber n;
  return scan_number(n) && number_to_f32(n, out);
}

bool JsonReader::read_f64(double& out) {
  const int c = peek_value();
  if (c != '-' && !is_digit(c)) return fail_invalid_type("f64");
  JsonNumber n;
  return scan_number(n) && number_to_f64(n, out);
}

bool JsonReader::read_string(std::string& out) {
  const int c = peek_value();
  if (c != '"') return fail_invalid_type("a string");
  out.clear();
  std::string_view view;
  if (!scan_string(out, view, true)) return false;
  // `out` also served as the scratch buffer. After an escape the view already lies in it and
  // nothing is left to do; otherwise the view points into the input and is copied below.
  if (view.data() == out.data()) return true;
  out.assign(view);
  return true;
}

// The view points into the input, or into scratch when the string had escapes. It is valid only
// while both live and scratch is unchanged.
bool JsonReader::read_string_view(std::string& scratch, std::string_view& out) {
  const int c = peek_value();
  if (c != '"') return fail_invalid_type("a string");
  scratch.clear();
  return scan_string(scratch, out, true);
}

bool JsonReader::read_key(std::string_view& out) {
  // One buffer serves all keys, so a key that had escapes must be used or copied before the next
  // read_key. The caller must have seen the opening quotation mark already.
  key_scratch_.clear();
  return scan_string(key_scratch_, out, true);
}

bool JsonReader::scan_hex4(uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos_ >= text_.size()) return fail(json_msg::kEofString);
    const int h = hex_value(static_cast<unsigned char>(text_[pos_++]));
    if (h < 0) return fail(json_msg::kUnexpectedEndOfHexEscape);
    out = out * 16 + static_cast<uint32_t>(h);
  }
  return true;
}

// With keep false the escape is checked just as strictly, but nothing is added to scratch.
bool JsonReader::scan_escape(std::string& scratch, bool keep) {
  // pos_ is just after the backslash.
  if (pos_ >= text_.size()) return fail(json_msg::kEofString);
  const char c = text_[pos_++];
  char plain;
  switch (c) {
    case '"':
      plain = '"';
      break;
    case '\\':
      plain = '\\';
      break;
    case '/':
      plain = '/';
      break;
    case 'b':
      plain = '\b';
      break;
    case 'f':
      plain = '\f';
      break;
    case 'n':
      plain = '\n';
      break;
    case 'r':
      plain = '\r';
      break;
    case 't':
      plain = '\t';
      break;
    case 'u': {
      uint32_t cp;
      if (!scan_hex4(cp)) return false;
      if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(json_msg::kInvalidCodePoint);
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        // A leading surrogate needs "\u" and a trailing one right after it.
        for (const char want : {'\\', 'u'}) {
          if (pos_ >= text_.size()) return fail(json_msg::kEofString);
          if (text_[pos_++] != want) return fail(json_msg::kLoneLeadingSurrogate);
        }
        uint32_t low;
        if (!scan_hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail(json_msg::kLoneLeadingSurrogate);
        // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      }
      if (keep) append_utf8(scratch, cp);
      return true;
    }
    default:
      return fail(json_msg::kInvalidEscape);
  }
  if (keep) scratch += plain;
  return true;
}

// Call with pos_ on the opening quotation mark. The loop moves the local p and brings pos_ up to
// date before each exit and before scan_escape, which works on pos_.
bool JsonReader::scan_string(std::string& scratch, std::string_view& out, bool keep) {
  ++pos_;  // the opening quotation mark
  const char* const base = text_.data();
  const char* const end = base + text_.size();
  const char* p = base + pos_;
  const char* run = p;  // start of the bytes not yet copied to scratch
  bool escaped = false;
  for (;;) {
    p = skip_plain_bytes(p, end);
    if (p >= end) {
      pos_ = text_.size();
      return fail(json_msg::kEofString);
    }
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') {
      if (keep) {
        if (escaped) {
          scratch.append(run, static_cast<size_t>(p - run));
          out = scratch;
        } else {
          // Without escapes the result is a view of the input, so a large embedded picture is not
          // copied here.
          out = std::string_view(run, static_cast<size_t>(p - run));
        }
      }
      pos_ = static_cast<size_t>(p - base) + 1;
      return true;
    }
    if (c == '\\') {
      // The plain bytes before the backslash go in first, to keep the order. For ab\ncd, scratch
      // receives "ab", then the line feed, and the run starts again at "cd".
      if (keep) scratch.append(run, static_cast<size_t>(p - run));
      escaped = true;
      pos_ = static_cast<size_t>(p - base) + 1;
      if (!scan_escape(scratch, keep)) return false;
      // scan_escape has moved pos_ past the escape, so both pointers are taken from it again.
      p = run = base + pos_;
    } else if (c < 0x20) {
      pos_ = static_cast<size_t>(p - base) + 1;
      return fail(json_msg::kControlCharacter);
    } else if (c >= 0x80) {
      const int len = utf8_sequence_length(reinterpret_cast<const unsigned char*>(p),
                                           reinterpret_cast<const unsigned char*>(end));
      if (len < 0) {
        pos_ = text_.size();
        return fail(json_msg::kEofString);
      }
      if (len == 0) {
        pos_ = static_cast<size_t>(p - base) + 1;
        return fail(json_msg::kInvalidCodePoint);
      }
      // A valid sequence stays in the run and is copied with it unchanged.
      p += len;
    } else {
      ++p;
    }
  }
}

// Reads the offending scalar in full so that the message can show it. A syntax error inside it is
// therefore reported in place of the wrong type. For an array or object only the opening bracket
// is looked at.
bool JsonReader::fail_invalid_type(std::string_view expected) {
  const int c = peek_value();
  switch (c) {
    case -1:
      return fail_peek(json_msg::kEofValue);
    case 'n':
      if (!read_literal("null")) return false;
      return fail(json_msg::invalid_type("null", expected));
    case 't':
    case 'f': {
      const bool value = c == 't';
      if (!read_literal(value ? "true" : "false")) return false;
      return fail(json_msg::invalid_type(json_msg::found_bool(value), expected));
    }
    case '"': {
      std::string scratch;
      std::string_view text;
      if (!scan_string(scratch, text, true)) return false;
      return fail(json_msg::invalid_type(json_msg::found_string(text), expected));
    }
    case '[':
      return fail_peek(json_msg::invalid_type("sequence", expected));
    case '{':
      return fail_peek(json_msg::invalid_type("map", expected));
    default:
      break;
  }
  if (c != '-' && !is_digit(c)) return fail_peek(json_msg::kExpectedValue);
  JsonNumber n;
  if (!scan_number(n)) return false;
  if (n.integer) {
    // "-0" is zero, not a negative value.
    const std::string_view digits = n.magnitude == 0 && !n.overflow ? "0" : n.text;
    return fail(json_msg::invalid_type(json_msg::found_integer(digits), expected));
  }
  double v;
  if (!number_to_f64(n, v)) return false;
  return fail(json_msg::invalid_type(json_msg::found_float(v), expected));
}

// Keeps its own stack of open containers instead of recursing, so deep nesting takes heap memory
// and does not touch allowance_. For {"a":[1,2]} it pushes 1, then 0, passes 1 and 2, pops at each
// closing bracket and returns once the stack is empty.
bool JsonReader::skip_value() {
  // 0: inside an array, 1: inside an object.
  std::vector<uint8_t> stack;
  std::string scratch;
  std::string_view ignored;
  for (;;) {
    // A value.
    int c = peek_value();
    switch (c) {
      case -1:
        return fail_peek(json_msg::kEofValue);
      case '[':
        ++pos_;
        if (peek_value() == ']') {
          ++pos_;
          // Leaves only the switch: an empty container is a finished value and goes on to the loop
          // below. A container with content continues the outer loop to reach its first element.
          break;
        }
        stack.push_back(0);
        continue;
      case '{':
        ++pos_;
        c = peek_value();
        if (c == '}') {
          ++pos_;
          break;
        }
        if (c < 0) return fail_peek(json_msg::kEofObject);
        if (c != '"') return fail_peek(json_msg::kKeyMustBeString);
        // The key and its colon are consumed before the outer loop repeats, so that loop starts at
        // a value whether inside an array or an object.
        if (!scan_string(scratch, ignored, false)) return false;
        c = peek_value();
        if (c < 0) return fail_peek(json_msg::kEofObject);
        if (c != ':') return fail_peek(json_msg::kExpectedColon);
        ++pos_;
        stack.push_back(1);
        continue;
      case '"':
        if (!scan_string(scratch, ignored, false)) return false;
        break;
      case 'n':
        if (!read_literal("null")) return false;
        break;
      case 't':
        if (!read_literal("true")) return false;
        break;
      case 'f':
        if (!read_literal("false")) return false;
        break;
      default: {
        if (c != '-' && !is_digit(c)) return fail_peek(json_msg::kExpectedValue);
        JsonNumber n;
        if (!scan_number(n)) return false;
        break;
      }
    }
    // After a value: close finished containers, or move to the next element.
    for (;;) {
      // The outermost value is complete; whatever follows it stays unread for the caller.
      if (stack.empty()) return true;
      c = peek_value();
      const bool in_object = stack.back() == 1;
      if (c < 0) return fail_peek(in_object ? json_msg::kEofObject : json_msg::kEofList);
      if (c == (in_object ? '}' : ']')) {
        ++pos_;
        stack.pop_back();
        // The closed container is itself a value in its parent, so the parent is checked in the
        // same way.
        continue;
      }
      if (c != ',') {
        return fail_peek(in_object ? json_msg::kExpectedObjectCommaOrEnd
                                   : json_msg::kExpectedListCommaOrEnd);
      }
      ++pos_;
      c = peek_value();
      if (c < 0) return fail_peek(json_msg::kEofValue);
      // Catches [1,] and {"a":1,} at the bracket, before it could be taken for a missing value or
      // key.
      if (c == (in_object ? '}' : ']')) return fail_peek(json_msg::kTrailingComma);
      if (in_object) {
        if (c != '"') return fail_peek(json_msg::kKeyMustBeString);
        if (!scan_string(scratch, ignored, false)) return false;
        c = peek_value();
        if (c < 0) return fail_peek(json_msg::kEofObject);
        if (c != ':') return fail_peek(json_msg::kExpectedColon);
        ++pos_;
      }
      break;
    }
  }
}

}  // namespace morv
