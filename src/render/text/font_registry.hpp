// The system font database together with the families registered for
// document text and the font definitions handed to the text engine.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/os/font_database.hpp"
#include "render/text/font_definitions.hpp"

namespace morv {

class TextEngine;

// Invariant: every name in the registered set has a face under the key
// `name` in the definitions and a list for the families `name` and
// `name#italic`. The generic families use fontconfig's "sans-serif"
// (proportional) and "monospace" under those keys; a generic family whose
// face cannot be found or read has an empty list.
class FontRegistry {
 public:
  explicit FontRegistry(std::unique_ptr<FontDatabase> database);

  // True when the family is (now) registered and the engine has the updated
  // definitions; false, changing nothing, when the database holds no upright
  // regular face whose family names include `name` (ignoring ASCII case) or
  // its file cannot be read. A second call for a family loads nothing.
  bool register_family(TextEngine& engine, std::string_view name);

  bool is_registered(std::string_view name) const;
  const FontDefinitions& definitions() const { return definitions_; }
  const FontDatabase& database() const { return *database_; }

 private:
  std::optional<FontData> load(const FontFace& face) const;

  std::unique_ptr<FontDatabase> database_;
  std::set<std::string, std::less<>> registered_;
  FontDefinitions definitions_;
};

}  // namespace morv
