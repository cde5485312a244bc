// The system font database together with the families registered for
// document text and the font definitions handed to the text engine.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/font_database.hpp"
#include "render/text/font_definitions.hpp"

namespace morv {

class TextEngine;

// Invariant: every name in the registered set has a face under the key
// `name` in the definitions and a list for the families `name` and
// `name#italic`. The generic families use fontconfig's "sans-serif"
// (proportional) and "monospace" under those keys; a generic family whose
// face cannot be found or read has an empty list. A family's bold list holds
// its own bold face (key `name#bold`, `name#bold#italic` for the italic
// family) only when the database has one; without it bold text is thickened.
// Every face in the definitions passed font_face_readable.
class FontRegistry {
 public:
  explicit FontRegistry(std::unique_ptr<FontDatabase> database);

  // True when the family is (now) registered and the engine has the updated
  // definitions; false, changing nothing, when the database holds no upright
  // regular face whose family names include `name` (ignoring ASCII case) or
  // its file cannot be read. A second call for a family loads nothing. A
  // family whose face exists but FreeType cannot read is noted once for
  // take_unreadable_families.
  bool register_family(TextEngine& engine, std::string_view name);

  // Whether the family's upright regular face exists and passes
  // font_face_readable; each family is checked once, then remembered.
  bool family_readable(std::string_view name) const;
  // The families asked for since the last call whose face exists but could
  // not be read (their text is drawn in the default face), each named once
  // for the life of the registry.
  std::vector<std::string> take_unreadable_families();

  bool is_registered(std::string_view name) const;
  const FontDefinitions& definitions() const { return definitions_; }
  const FontDatabase& database() const { return *database_; }

 private:
  std::optional<FontData> load(const FontFace& face) const;
  // The family's upright regular face, when the database has one.
  std::optional<FontFace> regular_face(std::string_view name) const;
  // Puts the face under `key` at the front of the family's bold list when it
  // is a bold face (of `name` unless empty) that can be read.
  void add_bold_face(const FontFamily& family, const std::string& key, const FontQuery& query,
                     std::string_view name);

  std::unique_ptr<FontDatabase> database_;
  std::set<std::string, std::less<>> registered_;
  FontDefinitions definitions_;
  // The picker asks family_readable every frame it is open; faces are read
  // at most once. Guarded because reading is const.
  mutable std::mutex readable_mutex_;
  mutable std::map<std::string, bool, std::less<>> readable_;
  std::set<std::string, std::less<>> unreadable_noted_;
  std::vector<std::string> unreadable_pending_;
};

}  // namespace morv
