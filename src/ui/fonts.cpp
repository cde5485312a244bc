#include "ui/fonts.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/text_util.hpp"
#include "imgui.h"
#include "platform/os/font_database.hpp"
#include "ui/font_atlas.hpp"
#include "ui/icon_fonts.hpp"
#include "ui/icon_glyphs.hpp"
#include "ui/icon_text.hpp"
#include "ui/start_fonts.hpp"
#include "ui/toolbar/tool_table.hpp"

namespace morv {
namespace {

// Latin-1, Latin Extended-A, General Punctuation, Arrows, Mathematical
// Operators, Miscellaneous Technical: « » œ — … ’ × − ⌘ ⇧ ⌥ ↖ and friends;
// Geometric Shapes, Miscellaneous Symbols, Dingbats, Supplemental Arrows-A
// and Miscellaneous Symbols and Arrows: ▭ ◪ ★ ⟲ ⟳ ⬡ and the like. The face's
// own gaps (✨ ⬭) are drawn through icon_text.
const ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000, 0x206F, 0x2190,
                               0x21FF, 0x2200, 0x22FF, 0x2300, 0x23FF, 0x25A0, 0x25FF,
                               0x2600, 0x26FF, 0x2700, 0x27BF, 0x27F0, 0x27FF, 0x2B00,
                               0x2BFF, 0xFFFD, 0xFFFD, 0};
// The colour field's face shows a typed colour: Latin letters are enough.
const ImWchar kMonoRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0xFFFD, 0xFFFD, 0};

// Ranges of one code point each, sorted, ended by 0.
std::vector<ImWchar> ranges_of(std::vector<char32_t> points) {
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  std::vector<ImWchar> ranges;
  for (char32_t c : points) {
    ranges.push_back(static_cast<ImWchar>(c));
    ranges.push_back(static_cast<ImWchar>(c));
  }
  ranges.push_back(0);
  return ranges;
}

std::vector<char32_t> tool_glyphs() {
  std::vector<char32_t> points;
  for (size_t t = 0; t < kToolCount; ++t) points.push_back(tool_glyph(static_cast<Tool>(t)));
  return points;
}

// Only the icons the interface draws: drawing all of the icon font's glyphs,
// three times over, was most of the start's wait for its fonts. The ranges
// live as long as the atlas, which reads them again when a family is added.
const ImWchar* tool_icon_ranges() {
  static const std::vector<ImWchar> ranges = ranges_of(tool_glyphs());
  return ranges.data();
}

// The regular face also draws the tools' glyphs where the filled one is missing.
const ImWchar* interface_icon_ranges() {
  static const std::vector<ImWchar> ranges = [] {
    std::vector<char32_t> points = icon_text_glyphs();
    for (const char* glyph : icon_glyph::kAll) {
      for (char32_t c : decode_utf8_lossy(glyph)) points.push_back(c);
    }
    const std::vector<char32_t> tools = tool_glyphs();
    points.insert(points.end(), tools.begin(), tools.end());
    return ranges_of(std::move(points));
  }();
  return ranges.data();
}

ImFont* g_fill_font = nullptr;
ImFont* g_mono_font = nullptr;
ImFont* g_strong_font = nullptr;

// A text face read from a file, when FreeType can draw it.
ImFont* add_text_face(ImFontAtlas* atlas, const std::string& path, const char* name,
                      const ImWchar* ranges = kTextRanges) {
  const auto bytes = read_font_file(path);
  if (!bytes || !*bytes) return nullptr;
  return add_readable_face(*atlas, **bytes, 0, kUiFontSize, name, ranges);
}

std::optional<std::string> face_path(const FontDatabase& database, const char* family,
                                     int weight = 400) {
  FontQuery query;
  query.family = family;
  query.weight = weight;
  const auto face = database.match_face(query);
  if (!face || !face_has_family(*face, query.family) || face->index != 0) return std::nullopt;
  return face->path;
}

ImFont* add_embedded(ImFontAtlas* atlas, std::span<const unsigned char> data, bool merge,
                     float size, const ImWchar* ranges, const char* name) {
  ImFontConfig config;
  // The bytes are part of the program: the atlas must not free them.
  config.FontDataOwnedByAtlas = false;
  config.MergeMode = merge;
  config.PixelSnapH = true;
  std::snprintf(config.Name, sizeof config.Name, "%s", name);
  return atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(data.data()),
                                     static_cast<int>(data.size()), size, &config, ranges);
}

}  // namespace

bool install_ui_fonts(const std::optional<std::string>& text_font_path,
                      const std::optional<std::string>& mono_font_path,
                      const std::optional<std::string>& bold_font_path) {
  return install_ui_fonts_into(*ImGui::GetIO().Fonts, text_font_path, mono_font_path,
                               bold_font_path);
}

bool install_ui_fonts_into(ImFontAtlas& into, const std::optional<std::string>& text_font_path,
                           const std::optional<std::string>& mono_font_path,
                           const std::optional<std::string>& bold_font_path) {
  ImFontAtlas* atlas = &into;
  atlas->Clear();
  use_freetype_builder(*atlas);
  const bool text_font =
      text_font_path && add_text_face(atlas, *text_font_path, "interface") != nullptr;
  if (!text_font) {
    ImFontConfig config;
    config.SizePixels = kUiFontSize;
    atlas->AddFontDefault(&config);
  }
  // Icon code points fall back to the icon face merged into the text face.
  add_embedded(atlas, icon_font_regular(), true, kUiFontSize, interface_icon_ranges(), "phosphor");
  g_fill_font = add_embedded(atlas, icon_font_fill(), false, kToolGlyphSize, tool_icon_ranges(),
                             "phosphor-fill");
  g_mono_font =
      mono_font_path ? add_text_face(atlas, *mono_font_path, "mono", kMonoRanges) : nullptr;
  // Without its own bold face a strong label keeps the text face: plain, but
  // drawn with every glyph the interface has.
  ImFont* bold =
      text_font && bold_font_path ? add_text_face(atlas, *bold_font_path, "bold") : nullptr;
  // A strong label may hold icons too.
  if (bold) {
    add_embedded(atlas, icon_font_regular(), true, kUiFontSize, interface_icon_ranges(),
                 "phosphor");
  }
  g_strong_font = bold ? bold : atlas->Fonts[0];
  atlas->Build();
  return text_font;
}

ImFont* fill_icon_font() { return g_fill_font; }
ImFont* mono_font() { return g_mono_font; }
ImFont* strong_font() { return g_strong_font; }

std::optional<std::string> interface_font_path(const FontDatabase& database) {
  return face_path(database, "DejaVu Sans");
}

std::optional<std::string> interface_mono_font_path(const FontDatabase& database) {
  return face_path(database, "DejaVu Sans Mono");
}

std::optional<std::string> interface_bold_font_path(const FontDatabase& database) {
  auto bold = face_path(database, "DejaVu Sans", 700);
  // A matcher answers a missing weight with the nearest face: the regular one.
  if (bold && bold == interface_font_path(database)) return std::nullopt;
  return bold;
}

void install_interface_fonts(const FontDatabase& database) {
  install_interface_fonts_into(*ImGui::GetIO().Fonts, database);
}

void install_interface_fonts_into(ImFontAtlas& atlas, const FontDatabase& database) {
  // Without the face the toolkit's own font draws; the icons are there either way.
  install_ui_fonts_into(atlas, interface_font_path(database), interface_mono_font_path(database),
                        interface_bold_font_path(database));
}

}  // namespace morv
