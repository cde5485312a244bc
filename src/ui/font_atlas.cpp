/*
 * Adds font faces to a Dear ImGui atlas and takes them out again when the build fails. Callers
 * note the atlas's counts, add faces, then pass those counts to the build, which drops whatever
 * lies past them.
 */
#include "ui/font_atlas.hpp"

#include <cstdio>
#include <cstring>

#include "imgui_freetype.h"
#include "render/text/face_check.hpp"

namespace morv {

void use_freetype_builder(ImFontAtlas& atlas) {
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  // Light hinting snaps only vertically: crisp rows at the interface's small
  // sizes without distorting letter shapes.
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
}

ImFont* add_readable_face(ImFontAtlas& atlas, std::span<const uint8_t> bytes, int32_t index,
                          float size, const char* name, const ImWchar* ranges) {
  if (!font_face_readable(bytes, index)) return nullptr;
  // The atlas later releases this block with IM_FREE, so it must come from IM_ALLOC.
  void* data = IM_ALLOC(bytes.size());
  std::memcpy(data, bytes.data(), bytes.size());
  ImFontConfig config;
  config.FontNo = index;
  std::snprintf(config.Name, sizeof config.Name, "%s", name);
  return atlas.AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), size, &config, ranges);
}

bool build_or_drop_new_fonts(ImFontAtlas& atlas, int fonts_before, int configs_before) {
  if (atlas.Build()) return true;
  while (atlas.ConfigData.Size > configs_before) {
    ImFontConfig& config = atlas.ConfigData.back();
    // Popping a configuration does not release its font bytes. With 4 configurations before and 5
    // now, one block is freed here.
    if (config.FontDataOwnedByAtlas) IM_FREE(config.FontData);
    atlas.ConfigData.pop_back();
  }
  while (atlas.Fonts.Size > fonts_before) {
    IM_DELETE(atlas.Fonts.back());
    atlas.Fonts.pop_back();
  }
  atlas.Build();
  return false;
}

}  // namespace morv
