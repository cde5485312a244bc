#include "ui/font_families.hpp"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "platform/gui/sdl_runner.hpp"
#include "platform/os/font_database.hpp"
#include "ui/fonts.hpp"

namespace morv {

bool load_ui_family(UiFontFamilies& families, const FontDatabase& database, std::string_view name) {
  if (families.loaded.contains(name)) return true;
  FontQuery query;
  query.family = std::string(name);
  const auto face = database.match_face(query);
  if (!face || !face_has_family(*face, name)) return false;
  const auto bytes = database.read_face(*face);
  if (!bytes || !*bytes || (*bytes)->empty()) return false;
  // The atlas owns this copy and frees it.
  void* data = IM_ALLOC((*bytes)->size());
  std::memcpy(data, (*bytes)->data(), (*bytes)->size());
  ImFontConfig config;
  config.FontNo = face->index;
  std::snprintf(config.Name, sizeof config.Name, "%.*s", static_cast<int>(name.size()),
                name.data());
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (!atlas->AddFontFromMemoryTTF(data, static_cast<int>((*bytes)->size()), kUiFontSize, &config,
                                   atlas->GetGlyphRangesDefault())) {
    return false;
  }
  atlas->Build();
  platform::request_font_texture_rebuild();
  families.loaded.insert(std::string(name));
  return true;
}

}  // namespace morv
