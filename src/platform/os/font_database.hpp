// The system font database: which face serves a family at a weight, width
// and slant, the list of families, and the bytes of a face. The core uses
// this interface; the fontconfig implementation lives beside it and tests
// use a fixture that maps names to known font files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace morv {

enum class FontSlant : uint8_t { Upright, Italic, Oblique };

struct FontQuery {
  std::string family;
  int weight = 400;  // OpenType scale: 400 regular, 700 bold
  int width = 100;   // percent of the normal width
  FontSlant slant = FontSlant::Upright;
};

// One face of a font file; `index` selects the face inside a collection.
struct FontFace {
  std::string path;
  int32_t index = 0;
  std::vector<std::string> families;  // every family name the face declares
  FontSlant slant = FontSlant::Upright;
  int weight = 400;  // OpenType scale, as the face declares it
  friend bool operator==(const FontFace&, const FontFace&) = default;
};

// Font file bytes, shared by the registry's definitions and the text engine.
using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

class FontDatabase {
 public:
  virtual ~FontDatabase() = default;

  // The face the database would use for the query. Like a system matcher it
  // may answer with a face of some other family, slant or weight: callers
  // check `families`, `slant` and `weight` (face_has_family) before relying
  // on it.
  virtual std::optional<FontFace> match_face(const FontQuery& query) const = 0;
  // The family names of the installed faces, sorted, each once.
  virtual std::vector<std::string> families() const = 0;
  virtual size_t face_count() const = 0;
  // The bytes of a face's file; the default reads the file at face.path.
  virtual Result<FontBytes> read_face(const FontFace& face) const;
};

// The database of a job whose document draws no text: it answers nothing,
// and a registry made on it never touches the system's fonts.
class NoFonts final : public FontDatabase {
 public:
  std::optional<FontFace> match_face(const FontQuery&) const override { return std::nullopt; }
  std::vector<std::string> families() const override { return {}; }
  size_t face_count() const override { return 0; }
};

// Whether one of the face's family names equals `family`, ignoring ASCII case.
bool face_has_family(const FontFace& face, std::string_view family);

// A whole font file; files that are not regular files or are larger than any
// real font (256 MiB) are refused.
Result<FontBytes> read_font_file(const std::string& path);

}  // namespace morv
