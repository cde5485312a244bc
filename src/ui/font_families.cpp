/*
 * Loads a system font family into the interface's atlas on request, recording its name so that
 * later calls return at once.
 */
#include "ui/font_families.hpp"

#include "imgui.h"
#include "platform/gui/sdl_runner.hpp"
#include "platform/os/font_database.hpp"
#include "ui/font_atlas.hpp"
#include "ui/fonts.hpp"

namespace morv {

bool load_ui_family(UiFontFamilies& families, const FontDatabase& database, std::string_view name) {
  if (families.loaded.contains(name)) return true;
  FontQuery query;
  query.family = std::string(name);
  const auto face = database.match_face(query);
  // The match may belong to another family, which would then be stored under this name.
  if (!face || !face_has_family(*face, name)) return false;
  const auto bytes = database.read_face(*face);
  if (!bytes || !*bytes) return false;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  use_freetype_builder(atlas);
  // Counted before the add, so that a failed build removes just the new face.
  const int fonts_before = atlas.Fonts.Size;
  const int configs_before = atlas.ConfigData.Size;
  const std::string font_name(name);
  if (!add_readable_face(atlas, **bytes, face->index, kUiFontSize, font_name.c_str(),
                         atlas.GetGlyphRangesDefault())) {
    return false;
  }
  if (!build_or_drop_new_fonts(atlas, fonts_before, configs_before)) return false;
  platform::request_font_texture_rebuild();
  // Reached on success only: a family that failed is tried again at the next call.
  families.loaded.insert(font_name);
  return true;
}

}  // namespace morv
