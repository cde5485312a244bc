#include "render/text/font_registry.hpp"

#include "render/text/face_check.hpp"
#include "render/text/text_engine.hpp"

#include <utility>

namespace morv {
namespace {

void put_first(std::vector<std::string>& keys, const std::string& key) {
  keys.insert(keys.begin(), key);
}

// Semibold and heavier: what a matcher that found no bold face answers with
// is the regular one, which must not pass for bold.
constexpr int kBoldWeight = 700;
constexpr int kLightestBold = 600;
constexpr std::string_view kBoldSuffix = "#bold";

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
    add_bold_face(font, name + std::string(kBoldSuffix), {.family = name, .weight = kBoldWeight},
                  {});
  }
}

void FontRegistry::add_bold_face(const FontFamily& family, const std::string& key,
                                 const FontQuery& query, std::string_view name) {
  const auto face = database_->match_face(query);
  if (!face || face->weight < kLightestBold || (face->slant == FontSlant::Upright) !=
                                                   (query.slant == FontSlant::Upright)) {
    return;
  }
  if (!name.empty() && !face_has_family(*face, name)) return;
  auto data = load(*face);
  if (!data) return;
  definitions_.font_data[key] = std::move(*data);
  put_first(definitions_.bold_families[family], key);
}

std::optional<FontData> FontRegistry::load(const FontFace& face) const {
  auto bytes = database_->read_face(face);
  if (!bytes || !*bytes || !font_face_readable(**bytes, face.index)) return std::nullopt;
  return FontData{std::move(bytes.value()), face.index};
}

std::optional<FontFace> FontRegistry::regular_face(std::string_view name) const {
  // The matcher always answers with some face; only one that declares the
  // family counts.
  auto face = database_->match_face({.family = std::string(name)});
  if (!face || !face_has_family(*face, name)) return std::nullopt;
  return face;
}

bool FontRegistry::family_readable(std::string_view name) const {
  {
    const std::lock_guard lock(readable_mutex_);
    if (const auto it = readable_.find(name); it != readable_.end()) return it->second;
  }
  const auto face = regular_face(name);
  const bool readable = face && load(*face).has_value();
  const std::lock_guard lock(readable_mutex_);
  readable_.emplace(std::string(name), readable);
  return readable;
}

std::vector<std::string> FontRegistry::take_unreadable_families() {
  return std::exchange(unreadable_pending_, {});
}

bool FontRegistry::is_registered(std::string_view name) const {
  return registered_.find(name) != registered_.end();
}

bool FontRegistry::register_family(TextEngine& engine, std::string_view name) {
  if (is_registered(name)) return true;
  const std::string key(name);
  const auto refuse_unreadable = [&] {
    if (unreadable_noted_.insert(key).second) unreadable_pending_.push_back(key);
    return false;
  };
  {
    // Text layout asks for the family of every text on every frame: a face
    // already found unreadable is not read again.
    const std::lock_guard lock(readable_mutex_);
    if (const auto it = readable_.find(name); it != readable_.end() && !it->second) {
      // Found unreadable by the picker, or absent: only the first is noted.
      if (regular_face(name)) refuse_unreadable();
      return false;
    }
  }
  const auto regular = regular_face(name);
  if (!regular) return false;
  auto regular_data = load(*regular);
  if (!regular_data) {
    const std::lock_guard lock(readable_mutex_);
    readable_.insert_or_assign(key, false);
    return refuse_unreadable();
  }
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

  const std::string bold_key = key + std::string(kBoldSuffix);
  add_bold_face(key, bold_key, {.family = key, .weight = kBoldWeight}, name);
  if (italic_data) {
    add_bold_face(italic_key, bold_key + std::string(kItalicFamilySuffix),
                  {.family = key, .weight = kBoldWeight, .slant = FontSlant::Italic}, name);
  } else if (definitions_.bold_families.contains(key)) {
    // Like the italic family, which is the upright face when no italic exists.
    put_first(definitions_.bold_families[italic_key], bold_key);
  }

  engine.set_fonts(definitions_);
  registered_.insert(key);
  return true;
}

}  // namespace morv
