#include "ui/fonts.hpp"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "platform/os/file_io.hpp"
#include "platform/os/font_database.hpp"
#include "ui/icon_fonts.hpp"

namespace morv {
namespace {

// Latin-1, Latin Extended-A, General Punctuation, Arrows, Mathematical
// Operators, Miscellaneous Technical: « » œ — … ’ × − ⌘ ⇧ ⌥ ↖ and friends;
// Geometric Shapes, Miscellaneous Symbols, Dingbats and Miscellaneous Symbols
// and Arrows: ▭ ◪ ★ ⬡ and the like. The face's own gaps (✨ ⬭) are drawn
// through icon_text.
const ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2000, 0x206F, 0x2190, 0x21FF,
                               0x2200, 0x22FF, 0x2300, 0x23FF, 0x25A0, 0x25FF, 0x2600, 0x26FF,
                               0x2700, 0x27BF, 0x2B00, 0x2BFF, 0xFFFD, 0xFFFD, 0};
const ImWchar kIconRanges[] = {0xE000, 0xF8FF, 0};

ImFont* g_fill_font = nullptr;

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

bool install_ui_fonts(const std::optional<std::string>& text_font_path) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  bool text_font = false;
  if (text_font_path) {
    if (auto bytes = read_whole_file(*text_font_path); bytes && !bytes->empty()) {
      // The atlas owns this copy and frees it.
      void* data = IM_ALLOC(bytes->size());
      std::memcpy(data, bytes->data(), bytes->size());
      ImFontConfig config;
      std::snprintf(config.Name, sizeof config.Name, "%s", "interface");
      text_font = atlas->AddFontFromMemoryTTF(data, static_cast<int>(bytes->size()), kUiFontSize,
                                              &config, kTextRanges) != nullptr;
    }
  }
  if (!text_font) {
    ImFontConfig config;
    config.SizePixels = kUiFontSize;
    atlas->AddFontDefault(&config);
  }
  // Icon code points fall back to the icon face merged into the text face.
  add_embedded(atlas, icon_font_regular(), true, kUiFontSize, kIconRanges, "phosphor");
  g_fill_font =
      add_embedded(atlas, icon_font_fill(), false, kToolGlyphSize, kIconRanges, "phosphor-fill");
  atlas->Build();
  return text_font;
}

ImFont* fill_icon_font() { return g_fill_font; }

std::optional<std::string> interface_font_path(const FontDatabase& database) {
  FontQuery query;
  query.family = "DejaVu Sans";
  const auto face = database.match_face(query);
  if (!face || !face_has_family(*face, query.family) || face->index != 0) return std::nullopt;
  return face->path;
}

}  // namespace morv
