/*
 * Decodes UTF-8 one scalar at a time for two loops that differ only in what they keep: the values
 * or their number. Each call moves the index by at least one byte, so both loops end.
 */
#include "text_util.hpp"

#include <cstdint>

namespace morv {

char32_t next_scalar(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t len = 0;
  char32_t value = 0;
  char32_t min_value = 0;
  if ((lead & 0xE0) == 0xC0) {
    len = 2;
    value = lead & 0x1F;
    min_value = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3;
    value = lead & 0x0F;
    min_value = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4;
    value = lead & 0x07;
    min_value = 0x10000;
  }
  if (len == 0 || text.size() - i < len) {
    ++i;
    return kReplacementChar;
  }
  for (size_t k = 1; k < len; ++k) {
    const uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacementChar;
    }
    value = (value << 6) | (b & 0x3F);
  }
  // The bit pattern alone lets bad values through. C0 80 decodes to 0, below the two-byte minimum
  // 0x80, and so yields two U+FFFD, one per byte.
  if (value < min_value || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++i;
    return kReplacementChar;
  }
  i += len;
  return value;
}

std::u32string decode_utf8_lossy(std::string_view text) {
  std::u32string out;
  // No scalar takes less than one byte, so the byte count is enough room.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(next_scalar(text, i));
  return out;
}

size_t count_scalars(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) next_scalar(text, i);
  return n;
}

}  // namespace morv
