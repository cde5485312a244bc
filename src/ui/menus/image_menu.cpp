// The Image menu.
#include "ui/menus/image_menu.hpp"

#include "app/app.hpp"
#include "app/commands/document/document_commands.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/menus/menu_bar.hpp"
#include "ui/menus/menu_widgets.hpp"

namespace morv {
namespace {

// A fresh state each time: an open dialog loses its edits and starts again
// from the document as it is now.
void open_resize_dialog(App& app, ResizeDialogMode mode) {
  // Filled by position, so the values must follow the order of the struct's fields. Both dialogs
  // start from the same numbers, 1200 and 800 for a 1200 by 800 page, and differ only in mode.
  app.resize_dialog = ResizeDialogState{app.document.size.width, app.document.size.height, 1, 1,
                                        mode, true};
}

}  // namespace

void document_size_group_items(const std::vector<DocumentSizePreset>& presets, App& app) {
  for (const DocumentSizePreset& preset : presets) {
    if (menu_entry(app, document_size_preset_label(preset))) {
      // Acts at once on the click, without going through the resize dialog.
      resize_canvas(app, preset.width, preset.height, 1, 1);
    }
  }
}

// Two levels deep: a submenu for each group, whose entries are drawn by document_size_group_items.
void document_size_menu(App& app) {
  for (const DocumentSizePresetGroup& group : document_size_presets()) {
    submenu_entry(app, group.title, true, [&] { document_size_group_items(group.presets, app); });
  }
}

// The unnamed parameter keeps the signature that the menu bar's table of bodies requires; no entry
// here depends on a floating window. The first two entries only set up a dialog, the others change
// the document directly.
void image_menu(App& app, const WindowBodies&) {
  if (menu_entry(app, tr("Redimensionner l'image…", "Resize image…"))) {
    open_resize_dialog(app, ResizeDialogMode::ResizeImage);
  }
  if (menu_entry(app, tr("Taille du canevas…", "Canvas size…"))) {
    open_resize_dialog(app, ResizeDialogMode::CanvasSize);
  }
  if (menu_entry(app, tr("Rogner les bords vides", "Trim empty borders"))) trim_empty_borders(app);
  ImGui::Separator();
  // The flag picks the direction: true flips horizontally, false vertically.
  if (menu_entry(app, tr("Retourner horizontalement", "Flip horizontal"))) flip_document(app, true);
  if (menu_entry(app, tr("Retourner verticalement", "Flip vertical"))) flip_document(app, false);
  ImGui::Separator();
  submenu_entry(app, tr("Taille du document", "Document size"), true,
                [&] { document_size_menu(app); });
}

}  // namespace morv
