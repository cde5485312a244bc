#include "ui/icon_text.hpp"

#include <array>
#include <utility>

#include "text_util.hpp"

namespace morv {
namespace {

constexpr std::array<std::pair<char32_t, char32_t>, 11> kIconGlyphs{{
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
}};

}  // namespace

std::string icon_text(std::string_view text) {
  bool wide = false;
  for (unsigned char c : text) {
    if (c >= 0xEF) {  // lead bytes of U+F000 and above
      wide = true;
      break;
    }
  }
  if (!wide) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : decode_utf8_lossy(text)) {
    if (c == 0xFE0F) continue;  // emoji presentation selector: nothing to draw
    if (c > 0xFFFF) {
      char32_t glyph = 0xFFFD;
      for (auto [from, to] : kIconGlyphs) {
        if (from == c) glyph = to;
      }
      c = glyph;
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace morv
