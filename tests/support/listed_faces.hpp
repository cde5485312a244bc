// Every face the system's font configuration lists, as `fc-list : file index`
// prints them, for tests that go through all the installed fonts.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include <string>
#include <vector>

namespace morv::testing {

struct ListedFace {
  std::string path;
  int index = 0;
  std::string extension() const {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? "" : path.substr(dot + 1);
  }
  bool type1() const { return extension() == "t1" || extension() == "pfb" || extension() == "pfa"; }
  // The formats FreeType draws from outlines; bitmap formats are not among them.
  bool outline_format() const {
    const std::string ext = extension();
    return type1() || ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
  }
};

inline std::vector<ListedFace> listed_faces() {
  std::vector<ListedFace> out;
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  if (FcFontSet* set = FcFontList(config, pattern, objects)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      out.push_back({reinterpret_cast<const char*>(file), index});
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return out;
}

// The face's first character with ink in its Unicode map up to U+FFFF (the
// interface draws no higher), 0 when none: symbol faces map no Latin letter.
inline uint32_t first_mapped_char(const std::vector<uint8_t>& bytes, int index) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 0;
  FT_Face face = nullptr;
  uint32_t found = 0;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index,
                         &face) == 0 &&
      FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
    FT_UInt glyph = 0;
    // The first with ink: spaces draw nothing.
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0 && c <= 0xFFFF;
         c = FT_Get_Next_Char(face, c, &glyph)) {
      if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0 &&
          face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
        found = static_cast<uint32_t>(c);
        break;
      }
    }
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return found;
}

}  // namespace morv::testing
