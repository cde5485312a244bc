// The interface fonts: a text face with the interface's icons (in the
// private-use area) merged into it, and a separate face of filled icons.
#pragma once

#include <optional>
#include <string>

struct ImFont;

namespace morv {

inline constexpr float kUiFontSize = 16.0f;
// The filled icons are only drawn as tool glyphs, at this size.
inline constexpr float kToolGlyphSize = 18.0f;

// The interface text face (Debian's fonts-dejavu-core).

// Adds the fonts to the current toolkit context's atlas (before its first
// frame). `text_font_path` is the interface text face; without one the
// toolkit's own font is used. Returns false when the text face could not be
// read and the toolkit's font took its place.
// `mono_font_path` is the monospace face of the colour field; without one
// that field uses the text face. `bold_font_path` is the bold face of the
// text family, for strong labels; without one they use the text face.
bool install_ui_fonts(const std::optional<std::string>& text_font_path,
                      const std::optional<std::string>& mono_font_path = std::nullopt,
                      const std::optional<std::string>& bold_font_path = std::nullopt);

// The interface text face: DejaVu Sans as the font database finds it.
class FontDatabase;
std::optional<std::string> interface_font_path(const FontDatabase& database);
// Its monospace companion, DejaVu Sans Mono (the same package).
std::optional<std::string> interface_mono_font_path(const FontDatabase& database);
// Its bold face; none when the database only offers the regular face for it.
std::optional<std::string> interface_bold_font_path(const FontDatabase& database);
// install_ui_fonts with the three faces above; the App is built with it
// (app_new).
void install_interface_fonts(const FontDatabase& database);

// The face that draws filled icons ("phosphor-fill", kToolGlyphSize), or null
// before install_ui_fonts.
ImFont* fill_icon_font();
// The monospace text face, or null when none was installed.
ImFont* mono_font();
// The face of strong labels: the bold text face, or the text face itself when
// no bold face could be read; null before install_ui_fonts.
ImFont* strong_font();

}  // namespace morv
