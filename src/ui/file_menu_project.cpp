#include "ui/file_menu_project.hpp"

#include "app/app.hpp"
#include "app/project_commands.hpp"
#include "i18n.hpp"
#include "imgui.h"
#include "text_util.hpp"
#include "ui/menu_widgets.hpp"

namespace morv {

void show_file_menu_project_items(App& app) {
  if (recorded_menu_item(app, platform_shortcut_text(tr("Ouvrir… (⌘O)", "Open… (⌘O)")))) {
    open_project_dialog(app);
  }
  // Read on every frame: a save, another run or a hand edit shows at once.
  const std::vector<std::string> paths = recent_projects(app);
  open_recent_menu(!paths.empty(), paths, app);
  if (recorded_menu_item(
          app, platform_shortcut_text(tr("Enregistrer le projet (⌘S)", "Save project (⌘S)")))) {
    save_project(app);
  }
}

void open_recent_menu(bool enabled, const std::vector<std::string>& paths, App& app) {
  const std::string label(tr("Ouvrir récent", "Open recent"));
  // Recorded before the entry is drawn: once its submenu is open, the
  // toolkit's last item lies in the submenu. A menu entry spans the menu.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::BeginDisabled(!enabled);
  app.widget_trace.record_rect(label, at.x, at.y, at.x + width, at.y + ImGui::GetTextLineHeight());
  ImGui::EndDisabled();
  if (!ImGui::BeginMenu(label.c_str(), enabled)) return;
  open_recent_entries(paths, app);
  ImGui::EndMenu();
}

void open_recent_entries(const std::vector<std::string>& paths, App& app) {
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    const std::string label = recent_project_label(path);
    // Two files of the same name in different folders are different items.
    const std::string id = label + "##recent" + std::to_string(i);
    const bool clicked = ImGui::MenuItem(id.c_str());
    app.widget_trace.record_item(label);
    if (ImGui::IsItemHovered()) {
      const std::string shown = utf8_lossy(path);
      ImGui::SetTooltip("%s", shown.c_str());
      app.widget_trace.record_hover_text(shown);
    }
    if (clicked) open_project_at(app, path);
  }
}

}  // namespace morv
