// The interface fonts drawn into an atlas that no toolkit context holds yet:
// needing no context, the start does it on another thread while the window
// and its graphics context are made, then gives the atlas to the context.
#pragma once

#include <optional>
#include <string>

struct ImFontAtlas;

namespace morv {

class FontDatabase;

// install_ui_fonts (ui/fonts.hpp) into `atlas` rather than the current
// context's.
bool install_ui_fonts_into(ImFontAtlas& atlas, const std::optional<std::string>& text_font_path,
                           const std::optional<std::string>& mono_font_path,
                           const std::optional<std::string>& bold_font_path);
// install_interface_fonts (ui/fonts.hpp) into `atlas`.
void install_interface_fonts_into(ImFontAtlas& atlas, const FontDatabase& database);

}  // namespace morv
