// The fonts a text engine lays text out with: face bytes by key, and for
// each family the ordered list of keys to try.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/text_geometry.hpp"
#include "platform/os/font_database.hpp"

namespace morv {

struct FontData {
  FontBytes bytes;
  int32_t face_index = 0;  // face inside a collection
  friend bool operator==(const FontData&, const FontData&) = default;
};

// A character is taken from the first face of its family's list that has
// it, then from the proportional family, else it shows the first face's
// missing-glyph box. Bold text tries the family's bold list before its own
// list, and the proportional bold list before the proportional list; a face
// found outside a bold list is thickened instead. A key without data is
// skipped.
struct FontDefinitions {
  std::map<std::string, FontData> font_data;
  std::map<FontFamily, std::vector<std::string>> families;
  std::map<FontFamily, std::vector<std::string>> bold_families;
  friend bool operator==(const FontDefinitions&, const FontDefinitions&) = default;
};

}  // namespace morv
