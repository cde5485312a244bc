#include "render/text/font_registry.hpp"

#include "render/text/text_engine.hpp"

namespace morv {
namespace {

void put_first(std::vector<std::string>& keys, const std::string& key) {
  keys.insert(keys.begin(), key);
}

}  // namespace

FontRegistry::FontRegistry(std::unique_ptr<FontDatabase> database)
    : database_(std::move(database)) {
  const std::pair<TextFont, const char*> generics[] = {{TextFont::Proportional, "sans-serif"},
                                                       {TextFont::Monospace, "monospace"}};
  for (const auto& [font, name] : generics) {
    auto& keys = definitions_.families[font];
    // A generic name matches faces of other family names by design: no
    // family check here.
    const auto face = database_->match_face({.family = name});
    if (!face) continue;
    if (auto data = load(*face)) {
      definitions_.font_data[name] = std::move(*data);
      keys.push_back(name);
    }
  }
}

std::optional<FontData> FontRegistry::load(const FontFace& face) const {
  auto bytes = database_->read_face(face);
  if (!bytes) return std::nullopt;
  return FontData{std::move(bytes.value()), face.index};
}

bool FontRegistry::is_registered(std::string_view name) const {
  return registered_.find(name) != registered_.end();
}

bool FontRegistry::register_family(TextEngine& engine, std::string_view name) {
  if (is_registered(name)) return true;
  const std::string key(name);
  // The matcher always answers with some face; only one that declares the
  // family counts.
  const auto regular = database_->match_face({.family = key});
  if (!regular || !face_has_family(*regular, name)) return false;
  auto regular_data = load(*regular);
  if (!regular_data) return false;
  definitions_.font_data[key] = std::move(*regular_data);
  put_first(definitions_.families[key], key);

  const std::string italic_key = key + std::string(kItalicFamilySuffix);
  auto& italic_keys = definitions_.families[italic_key];
  const auto italic = database_->match_face({.family = key, .slant = FontSlant::Italic});
  std::optional<FontData> italic_data;
  if (italic && italic->slant != FontSlant::Upright && face_has_family(*italic, name)) {
    italic_data = load(*italic);
  }
  if (italic_data) {
    definitions_.font_data[italic_key] = std::move(*italic_data);
    put_first(italic_keys, italic_key);
  } else {
    put_first(italic_keys, key);
  }

  engine.set_fonts(definitions_);
  registered_.insert(key);
  return true;
}

}  // namespace morv
