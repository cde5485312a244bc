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
    std::optional<std::string> bold;
  };

  FixtureFontDatabase()
      : families_{{"DejaVu Sans", dejavu("DejaVuSans.ttf"), std::nullopt,
                   dejavu("DejaVuSans-Bold.ttf")},
                  {"DejaVu Sans Mono", dejavu("DejaVuSansMono.ttf"), std::nullopt,
                   dejavu("DejaVuSansMono-Bold.ttf")},
                  {"DejaVu Serif", dejavu("DejaVuSerif.ttf"), std::nullopt,
                   dejavu("DejaVuSerif-Bold.ttf")},
                  // A family with an italic face and no bold one; any
                  // distinct file serves.
                  {"Fixture Slanted", dejavu("DejaVuSerif.ttf"), dejavu("DejaVuSans-Oblique.ttf"),
                   std::nullopt}} {}

  std::optional<FontFace> match_face(const FontQuery& q) const override {
    if (q.family == "sans-serif") return face_of(families_[0], q);
    if (q.family == "monospace") return face_of(families_[1], q);
    for (const Family& f : families_) {
      if (face_has_family(FontFace{.families = {f.name}}, q.family)) return face_of(f, q);
    }
    return face_of(families_[0], FontQuery{});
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
  // The italic face for a slanted query, else the bold one for a bold query,
  // else the regular face, as a matcher falls back.
  static FontFace face_of(const Family& f, const FontQuery& q) {
    if (q.slant != FontSlant::Upright && f.italic) return {*f.italic, 0, {f.name}, FontSlant::Italic};
    if (q.weight >= 600 && f.bold) return {*f.bold, 0, {f.name}, FontSlant::Upright, 700};
    return {f.regular, 0, {f.name}, FontSlant::Upright};
  }

  std::vector<Family> families_;
};

}  // namespace morv::test
