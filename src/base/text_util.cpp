/*
 * Reads and writes UTF-8 one scalar at a time. The strict decode_one underlies validation, lossy
 * decoding, counting and trimming; next_scalar wraps it so that a loop advances even over bad
 * bytes. Lossy conversion and lower-casing decode to scalars and re-encode them with append_utf8.
 * The shortening functions collect character offsets the same way, then search for the longest cut
 * that the caller's width function accepts.
 */
#include "base/text_util.hpp"

#include <vector>

namespace morv {
namespace {

// Decodes one scalar at `i`; returns the number of bytes used, or 0 when the
// bytes at `i` start no valid sequence (then that one byte is replaced).
size_t decode_one(std::string_view s, size_t i, char32_t& out) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  size_t need;
  char32_t c;
  // These bounds narrow the second byte only; later ones may take the whole range 80 to BF.
  uint8_t lo = 0x80, hi = 0xBF;
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    c = b0 & 0x0F;
    // A smaller second byte would encode a value below U+0800, which two bytes already hold.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // at most U+10FFFF
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    const uint8_t b = byte(i + k);
    const uint8_t min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
    // Each continuation byte adds six bits: E2 80 A6 goes from 0x2 to 0x80 to 0x2026.
    c = (c << 6) | (b & 0x3F);
  }
  out = c;
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    const size_t n = decode_one(text, i, c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t next_scalar(std::string_view text, size_t& i) {
  char32_t c;
  const size_t n = decode_one(text, i, c);
  if (n == 0) {
    // Stepping one byte keeps callers' loops moving; a cut-off E2 80 therefore yields two
    // replacement characters.
    ++i;
    return kReplacementChar;
  }
  i += n;
  return c;
}

std::u32string decode_utf8_lossy(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(next_scalar(text, i));
  return out;
}

// The range of c picks the shortest form: U+00E9 becomes C3 A9. Surrogates are not filtered here;
// decode_one never produces them.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8_lossy(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  for (char32_t c : decode_utf8_lossy(text)) append_utf8(out, c);
  return out;
}

size_t count_scalars(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) next_scalar(text, i);
  return n;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The result is a view into `text` and lives no longer than its bytes. An invalid byte is not
// white space and stops the trimming at either end.
std::string_view trim_unicode(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    char32_t c;
    const size_t n = decode_one(text, begin, c);
    if (n == 0 || !is_unicode_space(c)) break;
    begin += n;
  }
  size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last scalar.
    size_t start = end - 1;
    while (start > begin && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    char32_t c;
    const size_t n = decode_one(text, start, c);
    // The scalar must reach exactly to `end`: for a space followed by a stray 80, the step back
    // lands on the space, but its length of 1 falls short, so both bytes stay.
    if (n == 0 || start + n != end || !is_unicode_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

char32_t to_lower_char(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  // D7 is the multiplication sign, which has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;
    // Pairs here put the capital on the odd code (0x139 to 0x13A); elsewhere in the block it is on
    // the even one (0x100 to 0x101).
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_upper) return (c & 1) ? c + 1 : c;
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c & 1) ? c : c + 1;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::string to_lower_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : decode_utf8_lossy(text)) append_utf8(out, to_lower_char(c));
  return out;
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  // Bytes of multi-byte characters lie outside A to Z, so UTF-8 passes through intact.
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  }
  return out;
}

namespace {

// The text cut to fit `max_width`: `kept(starts, k)` builds the text that
// keeps k of its characters (`starts` holds every character's byte offset and
// the end), and the most that fit are found by bisection.
std::string shorten(
    std::string_view text, float max_width, const std::function<float(std::string_view)>& width_of,
    const std::function<std::string(const std::vector<size_t>&, size_t)>& kept) {
  if (width_of(text) <= max_width) return std::string(text);
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    next_scalar(text, i);
  }
  const size_t count = starts.size();
  if (count == 0) return {};
  starts.push_back(text.size());
  // The whole text was too wide, so at least one character goes.
  size_t lo = 0, hi = count - 1;
  while (lo < hi) {
    // Rounding up is what ends the loop: with lo 3 and hi 4, rounding down would try 3 forever.
    const size_t mid = (lo + hi + 1) / 2;
    if (width_of(kept(starts, mid)) <= max_width) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // Keeping 0 characters is never measured, so the bare "…" comes back even where it is wider than
  // max_width.
  return kept(starts, lo);
}

}  // namespace

std::string shorten_in_middle(std::string_view text, float max_width,
                              const std::function<float(std::string_view)>& width_of) {
  return shorten(text, max_width, width_of, [text](const std::vector<size_t>& starts, size_t k) {
    const size_t count = starts.size() - 1;
    // With k = 5 of "abcdefgh", the tail gets 3 and the head 2: "ab…fgh".
    const size_t tail = (k + 1) / 2;
    const size_t head = k - tail;
    std::string out(text.substr(0, starts[head]));
    out += "\u2026";
    out += text.substr(starts[count - tail]);
    return out;
  });
}

std::string shorten_at_end(std::string_view text, float max_width,
                           const std::function<float(std::string_view)>& width_of) {
  return shorten(text, max_width, width_of, [text](const std::vector<size_t>& starts, size_t k) {
    std::string out(text.substr(0, starts[k]));
    out += "\u2026";
    return out;
  });
}

}  // namespace morv
