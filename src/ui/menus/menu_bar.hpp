// The menu bar, the first row of the top area: the eight menus, the buttons
// of the Histogram, LUT and Perspective windows, and at the right end the
// quick controls (undo, redo, zoom out, zoom percentage, zoom in, FR/EN).
#pragma once

#include <array>
#include <cstddef>

#include "app/ui_text.hpp"
#include "ui/icon_glyphs.hpp"
#include "ui/windows/window_bodies.hpp"

namespace morv {

class App;

// How much of the bar fitted the window's width.
struct MenuBarFit {
  size_t items_shown = 0;  // menus and window buttons drawn, in bar order
  bool quick_controls_in_bar = true;
};

// Draws the bar's items; runs inside the top panel's own menu bar. A window
// button shows once its window has a body. The titles that would pass the
// window's right edge, and then the quick controls, are left out of the bar:
// menu_bar_second_row draws them.
MenuBarFit menu_bar(App& app, const WindowBodies& bodies);

// The row under the bar when the bar is too narrow: the titles left out of
// it from the left, then the quick controls at the right end.
void menu_bar_second_row(App& app, const WindowBodies& bodies, size_t items_shown);

// The quick controls, placed from the right end of the row: the bar's, or
// (`own_row`) a row of their own under it.
void menu_bar_quick_controls(App& app, bool own_row = false);

// Menu bodies, each run inside its open menu, each in its own file. An entry
// that opens a floating window appears once the host has a body for it.
void file_menu(App& app, const WindowBodies& bodies);
void edit_menu(App& app, const WindowBodies& bodies);
void layer_menu(App& app, const WindowBodies& bodies);
void image_menu(App& app, const WindowBodies& bodies);
void view_menu(App& app, const WindowBodies& bodies);
void filters_menu(App& app, const WindowBodies& bodies);
void preferences_menu(App& app, const WindowBodies& bodies);
void about_menu(App& app, const WindowBodies& bodies);

// Texts of the bar, in bar order.
inline constexpr std::array<UiText, 6> kLeadingMenuTitles{{
    {"Fichier", "File"},
    {"Édition", "Edit"},
    {"Calque", "Layer"},
    {"Image", "Image"},
    {"Vue", "View"},
    {"Filtres", "Filters"},
}};
inline constexpr std::array<UiText, 3> kWindowButtonLabels{{
    {"Histogramme", "Histogram"},
    {"LUT", "LUT"},
    {"Perspective", "Perspective"},
}};
inline constexpr std::array<UiText, 2> kTrailingMenuTitles{{
    {"Préférences", "Preferences"},
    {"À propos", "About"},
}};

// Quick controls: labels that are not texts of a language, and hover texts.
inline constexpr const char* kUndoGlyph = icon_glyph::kUndo;
inline constexpr const char* kRedoGlyph = icon_glyph::kRedo;
inline constexpr const char* kMinusSign = "\u2212";
inline constexpr UiText kUndoHover{"Annuler (⌘Z)", "Undo (⌘Z)"};
inline constexpr UiText kRedoHover{"Rétablir (⌘⇧Z)", "Redo (⌘⇧Z)"};
inline constexpr UiText kQuickZoomOutHover{"Zoom arrière (⌘−)", "Zoom out (⌘−)"};
inline constexpr UiText kQuickZoomInHover{"Zoom avant (⌘+)", "Zoom in (⌘+)"};
inline constexpr UiText kResetZoomHover{"Réinitialiser le zoom (100 %)", "Reset zoom (100%)"};

}  // namespace morv
