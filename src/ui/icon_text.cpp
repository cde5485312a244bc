#include "ui/icon_text.hpp"

#include <array>
#include <optional>
#include <utility>

#include "base/text_util.hpp"

namespace morv {
namespace {

// Characters the toolkit cannot draw (above U+FFFF) or the interface face
// lacks, with the icon glyph drawn in their place.
constexpr std::array<std::pair<char32_t, char32_t>, 14> kIconGlyphs{{
    {0x1F58C, 0xE6F0},  // paintbrush
    {0x1F3A8, 0xE6C8},  // palette
    {0x1F4D6, 0xE0E6},  // open book
    {0x1F441, 0xE220},  // eye
    {0x1F5D1, 0xE4A6},  // waste basket
    {0x1F512, 0xE2FA},  // lock
    {0x1FA79, 0xE0B2},  // bandage
    {0x1F4CA, 0xE150},  // bar chart
    {0x1F39E, 0xE792},  // film frames
    {0x1D406, 0xE5BE},  // bold G
    {0x1D43C, 0xE5C0},  // italic I
    {0x2728, 0xE6A2},   // sparkles
    {0x2B2D, 0xE18A},   // horizontal ellipse
    {0xFF0B, 0xE3D4},   // full-width plus
}};

std::optional<char32_t> substitute(char32_t c) {
  for (auto [from, to] : kIconGlyphs) {
    if (from == c) return to;
  }
  return std::nullopt;
}

}  // namespace

std::vector<char32_t> icon_text_glyphs() {
  std::vector<char32_t> glyphs;
  for (auto [from, to] : kIconGlyphs) glyphs.push_back(to);
  return glyphs;
}

std::string icon_text(std::string_view text) {
  bool maybe = false;
  for (unsigned char c : text) {
    // Lead bytes of U+2000 and above: every character that may be replaced.
    if (c >= 0xE2) {
      maybe = true;
      break;
    }
  }
  if (!maybe) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : decode_utf8_lossy(text)) {
    if (c == 0xFE0F) continue;  // emoji presentation selector: nothing to draw
    if (auto glyph = substitute(c)) {
      c = *glyph;
    } else if (c > 0xFFFF) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace morv
