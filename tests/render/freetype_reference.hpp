// FreeType used directly, as an independent reference for the text engine.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <vector>

namespace morv::test {

struct ReferenceGlyph {
  float advance = 0;
  int left = 0, top = 0;
  unsigned w = 0, h = 0;
  std::vector<unsigned char> coverage;  // tight rows
};

class FreeTypeReference {
 public:
  FreeTypeReference(const std::string& path, int size26) {
    FT_Init_FreeType(&lib_);
    FT_New_Face(lib_, path.c_str(), 0, &face_);
    FT_Set_Char_Size(face_, 0, size26, 72, 72);
    size_px_ = static_cast<float>(size26) / 64.0f;
  }
  ~FreeTypeReference() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FreeTypeReference(const FreeTypeReference&) = delete;
  FreeTypeReference& operator=(const FreeTypeReference&) = delete;

  float ascender() const {
    return static_cast<float>(face_->ascender) / static_cast<float>(face_->units_per_EM) * size_px_;
  }
  bool has(char32_t ch) const { return FT_Get_Char_Index(face_, ch) != 0; }

  // `embolden26` > 0: the outline thickened by FreeType (which grows it by
  // twice the strength to the right and upwards) and moved back by half its
  // growth, so that every side moves out by `embolden26` / 64 pixels.
  ReferenceGlyph glyph(char32_t ch, long embolden26 = 0) const {
    ReferenceGlyph g;
    FT_Load_Glyph(face_, FT_Get_Char_Index(face_, ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    g.advance = static_cast<float>(face_->glyph->advance.x) / 64.0f;
    if (embolden26 > 0) {
      FT_Outline* outline = &face_->glyph->outline;
      FT_BBox before, after;
      FT_Outline_Get_CBox(outline, &before);
      FT_Outline_EmboldenXY(outline, 2 * embolden26, 2 * embolden26);
      FT_Outline_Get_CBox(outline, &after);
      FT_Outline_Translate(outline, (before.xMin + before.xMax - after.xMin - after.xMax) / 2,
                           (before.yMin + before.yMax - after.yMin - after.yMax) / 2);
    }
    FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& bm = face_->glyph->bitmap;
    g.left = face_->glyph->bitmap_left;
    g.top = face_->glyph->bitmap_top;
    g.w = bm.width;
    g.h = bm.rows;
    for (unsigned r = 0; r < bm.rows; ++r) {
      for (unsigned c = 0; c < bm.width; ++c) g.coverage.push_back(bm.buffer[r * bm.pitch + c]);
    }
    return g;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  float size_px_ = 0;
};

}  // namespace morv::test
