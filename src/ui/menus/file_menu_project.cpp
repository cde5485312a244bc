/*
 * Draws the open, recent and save entries of the File menu and turns clicks into a replacement
 * request or a save. The recent paths are copied once per drawing and handed down by reference
 * through open_recent_menu to open_recent_entries, which draws one row for each.
 */
#include "ui/menus/file_menu_project.hpp"

#include "app/app.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/project_commands.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "base/text_util.hpp"
#include "ui/menus/menu_widgets.hpp"
#include "ui/widgets.hpp"

namespace morv {

void show_file_menu_project_items(App& app) {
  if (menu_entry(app, platform_shortcut_text(tr("Ouvrir… (⌘O)", "Open… (⌘O)")))) {
    request_document_replacement(app, {.kind = DocumentReplacement::Kind::OpenDialog});
  }
  // A copy: an entry's command may change the list while it is drawn.
  const std::vector<std::string> paths = recent_projects(app);
  // With no recent project the entry is greyed, so an empty submenu never opens.
  open_recent_menu(!paths.empty(), paths, app);
  if (menu_entry(
          app, platform_shortcut_text(tr("Enregistrer le projet (⌘S)", "Save project (⌘S)")))) {
    save_project(app);
  }
}

void open_recent_menu(bool enabled, const std::vector<std::string>& paths, App& app) {
  // The body refers to paths, a local of the caller, so it has to run within this call and must
  // not be kept for later.
  submenu_entry(app, tr("Ouvrir récent", "Open recent"), enabled,
                [&] { open_recent_entries(paths, app); });
}

void open_recent_entries(const std::vector<std::string>& paths, App& app) {
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    const std::string label = recent_project_label(path);
    // Two files of the same name in different folders are different items.
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = user_text_selectable(
        "recent", label, false,
        ImGuiSelectableFlags_SpanAvailWidth | ImGuiSelectableFlags_SelectOnRelease);
    ImGui::PopID();
    app.widget_trace.record_item(label);
    if (ImGui::IsItemHovered()) {
      const std::string shown = utf8_lossy(path);
      // The path goes in as an argument of "%s", so a percent sign in a folder name is not read as
      // a format.
      ImGui::SetTooltip("%s", shown.c_str());
      app.widget_trace.record_hover_text(shown);
    }
    if (clicked) {
      // The request carries the original path; the text converted by utf8_lossy is for display and
      // tracing only.
      request_document_replacement(app,
                                   {.kind = DocumentReplacement::Kind::OpenPath, .path = path});
    }
  }
}

}  // namespace morv
