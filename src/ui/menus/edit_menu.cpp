// The Edit menu: history, the element clipboard, the selection, styles, the
// arrange submenus, clearing the layer and the preset and library windows.
// The key chords in labels are text only: the per-frame step handles the
// keys, and the labels do not follow a rebinding.
#include "ui/menus/edit_menu.hpp"

#include <array>
#include <string>

#include "app/app.hpp"
#include "app/commands/elements/edit_commands.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/gestures/area_selection.hpp"
#include "app/ui_text.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/menus/arrange_menus.hpp"
#include "ui/menus/menu_bar.hpp"
#include "ui/menus/menu_widgets.hpp"

namespace morv {
namespace {

// Picks the text for the current language and passes its chord through platform_shortcut_text, so
// the callers below write chords one way only. The result is true when the entry was activated,
// which lets each caller run its command in the same if.
bool entry(App& app, const char* fr, const char* en, bool enabled = true) {
  return menu_entry(app, platform_shortcut_text(tr(fr, en)), enabled);
}

// Opening never toggles: an open window stays open.
void window_entry(App& app, const char* fr, const char* en, bool has_body, bool& open) {
  // has_body is tested first, so a window without a body leaves its entry out of the menu instead
  // of showing it greyed.
  if (has_body && entry(app, fr, en)) open = true;
}

}  // namespace

void refine_selection_items(App& app, bool enabled) {
  struct Item {
    UiText label;
    RefineKind kind;
  };
  // Both languages sit in one constant table; get() picks the text each time the items are drawn.
  static constexpr std::array<Item, 3> kItems{{
      {{"Contour progressif…", "Feather…"}, RefineKind::Feather},
      {{"Dilater…", "Dilate…"}, RefineKind::Dilate},
      {{"Contracter…", "Contract…"}, RefineKind::Contract},
  }};
  for (const Item& item : kItems) {
    if (menu_entry(app, item.label.get(), enabled)) {
      // Only the request is written here, the mask stays as it is. The radius is reset on every
      // click: after a Feather taken to 12 px, choosing Dilate starts at 4 px again.
      app.refine_kind = item.kind;
      app.refine_radius = 4.0f;
    }
  }
}

void selection_mask_menu(App& app) {
  refine_selection_items(app, app.pixel_selection_mask.has_value());
}

void gradient_menu(App& app, bool enabled) {
  submenu_entry(
      app, tr("Dégradé", "Gradient"), enabled, [&] { gradient_items(app); },
      enabled ? tr("S'applique aux formes pleines (option « Rempli ») sélectionnées",
                   "Applies to selected filled shapes (\"Filled\" option)")
              : "");
}

void booleans_menu(App& app, bool enabled) {
  submenu_entry(
      app, tr("Booléens", "Booleans"), enabled, [&] { booleans_items(app); },
      enabled ? tr("Sélectionne exactement 2 formes pleines (option « Rempli »)",
                   "Select exactly 2 filled shapes (\"Filled\" option)")
              : "");
}

// Each command runs at the point where its entry is drawn, so the entries below it, in the same
// frame, already work on the App that command left behind. The two flags at the top are the
// exception.
void edit_menu(App& app, const WindowBodies& bodies) {
  // Judged once, before anything below can change the selection.
  const bool selected = !app.selection.empty();
  // For example, after a click on Delete the style, Gradient and Booleans entries are still drawn
  // with the state from before the click, and follow the new selection from the next frame.
  const bool booleans = booleans_enabled(app);

  if (entry(app, "↶ Annuler (⌘Z)", "↶ Undo (⌘Z)", !app.history.undo_list.empty())) app.undo();
  // The redo list is read after Undo has run, so this entry already reflects a click on the one
  // above.
  if (entry(app, "↷ Rétablir (⌘⇧Z)", "↷ Redo (⌘⇧Z)", !app.history.redo_list.empty())) {
    app.redo();
  }
  ImGui::Separator();
  if (entry(app, "Copier (⌘C)", "Copy (⌘C)", selected)) copy_selection(app);
  if (entry(app, "Couper (⌘X)", "Cut (⌘X)", selected)) cut_selection(app);
  // Elements come first: the image hook runs only when paste_clipboard returns false. The entry
  // has to stay left of &&, otherwise elements would be pasted on every frame the menu is drawn.
  if (entry(app, "Coller (⌘V)", "Paste (⌘V)") && !paste_clipboard(app)) {
    app.command_hooks.paste_clipboard_image(app);
  }
  if (entry(app, "Dupliquer (⌘D)", "Duplicate (⌘D)", selected)) duplicate_selection(app);
  if (entry(app, "Supprimer (Suppr)", "Delete (Del)", selected)) delete_selection(app);
  if (entry(app, "Inverser la sélection (⌘⇧I)", "Invert selection (⌘⇧I)")) {
    app.command_hooks.invert_selection(app);
  }
  // Two kinds of selection count here, the selected elements and the pixel mask, so the entry is
  // live when either exists.
  if (entry(app, "Désélectionner (⌘⇧A)", "Deselect (⌘⇧A)",
            selected || app.pixel_selection_mask.has_value())) {
    deselect(app);
  }
  // Its items open the refine window: shown once that window exists.
  if (bodies.refine_selection) {
    // The submenu opens even without a mask. Its three items are greyed instead, and the hover
    // text says which tools make the selection they need.
    submenu_entry(
        app, tr("Masque de sélection", "Selection mask"), true, [&] { selection_mask_menu(app); },
        tr("Nécessite une sélection par rectangle/ellipse/lasso/baguette",
           "Requires a rectangle/ellipse/lasso/wand selection"));
  }
  ImGui::Separator();
  if (entry(app, "Copier le style (⌥⌘C)", "Copy style (⌥⌘C)", selected)) copy_style(app);
  if (entry(app, "Coller le style (⌥⌘V)", "Paste style (⌥⌘V)", selected)) paste_style(app);
  ImGui::Separator();
  // Any selected element enables this. Whether the shapes are filled is not tested here, only
  // stated in the hover text.
  gradient_menu(app, selected);
  window_entry(app, "🎨 Presets de style…", "🎨 Style presets…", bool(bodies.style_presets),
               app.style_presets_open);
  window_entry(app, "✨ Bibliothèque d'éléments…", "✨ Element library…",
               bool(bodies.element_library), app.element_library_open);
  window_entry(app, "🖌 Bibliothèque de brosses…", "🖌 Brush library…",
               bool(bodies.brush_library), app.brush_library_open);
  ImGui::Separator();
  booleans_menu(app, booleans);
  ImGui::Separator();
  submenu_entry(app, tr("Disposition", "Order"), true, [&] { order_menu(app); });
  submenu_entry(app, tr("Aligner", "Align"), true, [&] { align_menu(app); });
  // Not tied to the selection: the entry stays enabled when nothing is selected.
  if (entry(app, "Effacer le calque", "Clear layer")) clear_active_layer(app);
}

}  // namespace morv
