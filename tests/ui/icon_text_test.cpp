#include "ui/icon_text.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

TEST(IconText, WideCharactersBecomeIconGlyphs) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Calques", "Calques"},
      {"\xF0\x9F\x96\x8C Pinceau", "\xEE\x9B\xB0 Pinceau"},        // U+1F58C → U+E6F0
      {"\xF0\x9F\x91\x81\xEF\xB8\x8F Voir", "\xEE\x88\xA0 Voir"},  // eye + VS16 → U+E220
      {"\xF0\x9D\x90\x86", "\xEE\x96\xBE"},                        // bold G → U+E5BE
      {"\xF0\x9F\x98\x80!", "\xEF\xBF\xBD!"},                      // other emoji → U+FFFD
      {"\xE2\x8C\x98Z \xC3\xA9", "\xE2\x8C\x98Z \xC3\xA9"},        // BMP stays
      {"\xE2\x9C\xA8 Bib", "\xEE\x9A\xA2 Bib"},                    // sparkles (U+2728) → U+E6A2
      {"\xE2\xAC\xAD E", "\xEE\x86\x8A E"},              // horizontal ellipse (U+2B2D) → U+E18A
      {"\xEF\xBC\x8B Ajouter", "\xEE\x8F\x94 Ajouter"},  // full-width plus (U+FF0B) → U+E3D4
      {"\xE2\xAC\xA1 \xE2\x98\x85", "\xE2\xAC\xA1 \xE2\x98\x85"},  // ⬡ ★ in the face
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(icon_text(c.in), c.out);
  }
}

}  // namespace
}  // namespace morv
