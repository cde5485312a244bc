/*
 * Copies text one Unicode scalar at a time, dropping what XML forbids and replacing markup
 * characters with entities.
 */
#include "io/xml_text.hpp"

#include "base/text_util.hpp"

namespace morv {
namespace {

bool xml_char(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // next_scalar moves i past what it read, so a character skipped by continue still advances the
  // loop.
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = next_scalar(text, i);
    // next_scalar stands U+FFFD in for one invalid byte; the character itself
    // takes three.
    if (c == kReplacementChar && i - start == 1) continue;
    if (!xml_char(c)) continue;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // Copies the source bytes from start up to i, so a multibyte character passes unchanged.
      default: out.append(text, start, i - start);
    }
  }
  return out;
}

}  // namespace morv
