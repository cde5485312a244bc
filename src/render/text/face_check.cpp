/*
 * Opens the face in a FreeType library made for this one call, tries the steps drawing needs, and
 * frees both whatever the outcome.
 */
#include "render/text/face_check.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <limits>

namespace morv {
namespace {

bool face_draws(FT_Face face) {
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return false;
  if (FT_Set_Pixel_Sizes(face, 0, 16) != 0) return false;
  FT_UInt glyph = 0;
  FT_Get_First_Char(face, &glyph);
  // FreeType reports glyph 0 when the character map is empty.
  if (glyph == 0) return false;
  return FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP) == 0 &&
         face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

}  // namespace

bool font_face_readable(std::span<const uint8_t> bytes, int32_t index) {
  // FreeType takes the size as a signed FT_Long, and a negative index as a query rather than a
  // face.
  if (bytes.empty() || index < 0 ||
      bytes.size() > static_cast<size_t>(std::numeric_limits<FT_Long>::max())) {
    return false;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  const bool ok = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                     index, &face) == 0 &&
                  face_draws(face);
  // `face` stays null when opening failed; otherwise it goes before the library that owns it.
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

}  // namespace morv
