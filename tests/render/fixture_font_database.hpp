// A font database over the DejaVu files found at configure time, loaded by
// path so that metrics are the same on every machine. Like a system matcher
// it answers every query with some face: unknown families get DejaVu Sans.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/os/font_database.hpp"

namespace morv::test {

inline std::string dejavu(const std::string& file) {
  return std::string(MORV_DEJAVU_DIR) + "/" + file;
}

class FixtureFontDatabase : public FontDatabase {
 public:
  struct Family {
    std::string name;
    std::string regular;
    std::optional<std::string> italic;
  };

  FixtureFontDatabase()
      : families_{{"DejaVu Sans", dejavu("DejaVuSans.ttf"), std::nullopt},
                  {"DejaVu Sans Mono", dejavu("DejaVuSansMono.ttf"), std::nullopt},
                  {"DejaVu Serif", dejavu("DejaVuSerif.ttf"), std::nullopt},
                  // A family with an italic face; any distinct file serves.
                  {"Fixture Slanted", dejavu("DejaVuSerif.ttf"), dejavu("DejaVuSans-Bold.ttf")}} {}

  std::optional<FontFace> match_face(const FontQuery& q) const override {
    if (q.family == "sans-serif") return face_of(families_[0], false);
    if (q.family == "monospace") return face_of(families_[1], false);
    for (const Family& f : families_) {
      if (face_has_family(FontFace{.families = {f.name}}, q.family)) {
        return face_of(f, q.slant != FontSlant::Upright);
      }
    }
    return face_of(families_[0], false);
  }
  std::vector<std::string> families() const override {
    std::vector<std::string> out;
    for (const Family& f : families_) out.push_back(f.name);
    return out;
  }
  size_t face_count() const override { return families_.size() + 1; }
  Result<FontBytes> read_face(const FontFace& face) const override {
    ++reads;
    return FontDatabase::read_face(face);
  }

  mutable int reads = 0;

 private:
  static FontFace face_of(const Family& f, bool italic) {
    if (italic && f.italic) return {*f.italic, 0, {f.name}, FontSlant::Italic};
    return {f.regular, 0, {f.name}, FontSlant::Upright};
  }

  std::vector<Family> families_;
};

}  // namespace morv::test
