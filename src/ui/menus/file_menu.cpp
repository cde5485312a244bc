// The File menu: every document-level command. Items that open a floating
// window are drawn only while the host has a body for it, so none does nothing.
#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/export_png.hpp"
#include "app/files/import_commands.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/menus/export_as_menu.hpp"
#include "ui/menus/file_menu_project.hpp"
#include "ui/menus/menu_bar.hpp"
#include "ui/menus/menu_widgets.hpp"

namespace morv {
namespace {

// Entries drawn through this helper are never greyed. A command that lacks its window is left out
// by the caller, which tests for the body before calling.
bool command_entry(App& app, std::string_view label, std::string_view hover = {}) {
  return menu_entry(app, platform_shortcut_text(label), true, hover);
}

}  // namespace

void file_menu(App& app, const WindowBodies& bodies) {
  if (command_entry(app, tr("Nouveau (⌘N)", "New (⌘N)"))) {
    // Commands that open another document in place of this one (New, the PSD and SVG imports, Open
    // and the recent projects) hand a request with its Kind to request_document_replacement and do
    // not touch app.document here.
    request_document_replacement(app, {.kind = DocumentReplacement::Kind::NewSameSize});
  }
  // The body test stands left of &&, because the call on the right is what draws the entry. The
  // other way round, the entry would appear and then ignore its click.
  if (bodies.new_from_template &&
      command_entry(app, tr("Nouveau depuis un modèle…", "New from template…"))) {
    app.new_from_template_open = true;
  }
  show_file_menu_project_items(app);
  ImGui::Separator();

  // Calls its command directly, with no replacement request, unlike the two imports below that
  // open a new document.
  if (command_entry(app, tr("Importer une image…", "Import image…"))) import_image_command(app);
  if (command_entry(app, tr("Importer un PSD…", "Import PSD…"),
                    tr("Ouvre un fichier PSD comme un nouveau document multi-calques",
                       "Opens a PSD file as a new multi-layer document"))) {
    request_document_replacement(app, {.kind = DocumentReplacement::Kind::ImportPsdDialog});
  }
  if (command_entry(app, tr("Importer un SVG…", "Import SVG…"),
                    tr("Ouvre un SVG comme nouveau document vectoriel éditable (traits/textes "
                       "déplaçables)",
                       "Opens an SVG as a new editable vector document (movable strokes/text)"))) {
    request_document_replacement(app, {.kind = DocumentReplacement::Kind::ImportSvgDialog});
  }
  // Goes straight to the image hook, whereas Paste in the Edit menu tries the element clipboard
  // first and uses this hook as its fallback.
  if (command_entry(app, tr("Coller une image (⌘V)", "Paste image (⌘V)"))) {
    app.command_hooks.paste_clipboard_image(app);
  }
  ImGui::Separator();

  // The file_dialogs test guards the dereference in the call below and comes after the entry, so
  // the entry is drawn either way.
  if (command_entry(app, tr("Exporter en PNG (⌘E)", "Export as PNG (⌘E)")) && app.file_dialogs) {
    export_png(app, *app.file_dialogs, *app.clock);
  }
  submenu_entry(app, tr("Exporter sous…", "Export as…"), true, [&] { export_as_menu(app); });
  if (bodies.multi_size_export &&
      command_entry(app, tr("Exporter en plusieurs tailles…", "Export multiple sizes…"))) {
    app.multi_size_export_open = true;
  }
  ImGui::Separator();

  if (command_entry(app, tr("Imprimer… (⌘P)", "Print… (⌘P)"),
                    tr("Ouvre le document en PDF dans le visualiseur du système, qui gère "
                       "l'impression",
                       "Opens the document as a PDF in the system viewer, which handles "
                       "printing"))) {
    // Nothing about printing is decided in the menu: the hook does all the work.
    app.command_hooks.print_via_pdf(app);
  }
  ImGui::Separator();

  // The label reads the same in both languages, so only the hover text goes through tr.
  if (bodies.animation && command_entry(app, "Animation (frames)…",
                                        tr("Ajoute des frames et exporte en GIF animé",
                                           "Add frames and export as an animated GIF"))) {
    app.animation_open = true;
  }
}

}  // namespace morv
