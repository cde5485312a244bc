// System font families loaded into the interface's font atlas (for showing a
// family in its own face), each loaded once.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace morv {

class FontDatabase;

struct UiFontFamilies {
  std::set<std::string, std::less<>> loaded;
};

// True at once for a family already loaded; otherwise the database's regular
// upright face of that family is read and added to the atlas as a font named
// after the family. False, changing nothing, when no face of that family
// exists or its file cannot be read or FreeType cannot draw it (the text
// field then keeps the interface face). Call between frames only.
bool load_ui_family(UiFontFamilies& families, const FontDatabase& database, std::string_view name);

}  // namespace morv
