// The canvas's right-click menu with the Select tool: the commands that act
// on the selected elements (duplicate, delete, copy and paste the style, the
// four z-order moves). The toolkit keeps it open between frames; its content
// is rebuilt every frame from the selection and the language.
#pragma once

#include <array>

#include "app/ui_text.hpp"

namespace morv {

class App;

inline constexpr const char* kCanvasContextMenuId = "##canvas_context_menu";
inline constexpr UiText kNoElementSelected{"Aucun élément sélectionné.", "No element selected."};

// The entries' texts with the key chords as the design writes them (⌘ ⌥ ⇧);
// they are shown through platform_shortcut_text. A separator follows the
// second and the fourth.
inline constexpr std::array<UiText, 8> kCanvasMenuEntries{{
    {"Dupliquer (⌘D)", "Duplicate (⌘D)"},
    {"Supprimer (Suppr)", "Delete (Del)"},
    {"Copier le style (⌥⌘C)", "Copy style (⌥⌘C)"},
    {"Coller le style (⌥⌘V)", "Paste style (⌥⌘V)"},
    {"Premier plan (⌘⇧])", "Bring to front (⌘⇧])"},
    {"Avancer (⌘])", "Bring forward (⌘])"},
    {"Reculer (⌘[)", "Send backward (⌘[)"},
    {"Arrière-plan (⌘⇧[)", "Send to back (⌘⇧[)"},
}};

// Runs entry `index` of kCanvasMenuEntries with the App.
void run_canvas_menu_entry(App& app, size_t index);

// The menu's body, inside the open popup: the line "No element selected."
// alone, or the eight entries (traced by their shown texts). An entry acts on
// a click, or on a primary release over it that counts as a click (a touch
// that began elsewhere), then the menu closes.
void canvas_context_menu(App& app);

// The canvas panel opens and draws the menu through show_canvas_context_menu,
// declared with the other stages the interface carries out for the App
// (app/frame_stages.hpp).

}  // namespace morv
