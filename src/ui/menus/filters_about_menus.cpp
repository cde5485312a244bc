// The Filters, Preferences and About menus.
#include <string>

#include "app/app.hpp"
#include "app/commands/pixels/filter_commands.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "model/adjustment.hpp"
#include "ui/menus/menu_bar.hpp"
#include "ui/menus/menu_widgets.hpp"
#include "ui/strong_label.hpp"

namespace morv {

void filters_menu(App& app, const WindowBodies&) {
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    const auto preset = static_cast<AdjustmentPreset>(i);
    if (menu_entry(app, adjustment_preset_display_name(preset))) {
      apply_filter_to_selected_images(app, preset);
    }
  }
}

void preferences_menu(App& app, const WindowBodies& bodies) {
  if (bodies.shortcuts && menu_entry(app, tr("Raccourcis clavier…", "Keyboard shortcuts…"))) {
    app.shortcuts_open = true;
  }
}

void about_menu(App& app, const WindowBodies& bodies) {
  strong_label(app, "Morvantine");
  const std::string subtitle =
      std::string(tr("Éditeur de dessin tactile", "Touch drawing editor")) + " · C++ + Dear ImGui";
  ImGui::TextUnformatted(subtitle.c_str());
  app.widget_trace.record_item(subtitle);
  // The line sets the entry apart from the labels; without the entry it would
  // close the menu on nothing.
  if (!bodies.documentation) return;
  ImGui::Separator();
  if (menu_entry(app, tr("📖 Documentation des outils", "📖 Tool documentation"))) {
    app.documentation_open = true;
  }
}

}  // namespace morv
