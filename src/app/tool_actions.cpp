/*
 * Switches tools and folds toolbar groups, updating the App before the follow-up work.
 */
#include "app/tool_actions.hpp"

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/commands/brush_actions.hpp"
#include "app/gestures/gesture_end.hpp"
#include "base/i18n.hpp"
#include "prefs/builtin_brush_presets.hpp"
#include "prefs/settings_store.hpp"

namespace morv {

void choose_tool(App& app, Tool tool) {
  // A drag of the old tool would otherwise go on under the new one.
  if (tool != app.tool) end_gestures(app);
  app.tool = tool;
  if (tool != Tool::Pencil) return;
  // Presets are matched by name in the current language; without a match the tool still changes
  // and no preset is applied.
  const std::string_view pencil = tr("Crayon fin", "Fine pencil");
  for (const BrushPreset& preset : builtin_brush_presets()) {
    if (preset.name == pencil) {
      apply_brush_preset(app, preset);
      return;
    }
  }
}

void toggle_toolbar_group(App& app, const std::string& group_id) {
  auto& groups = app.collapsed_toolbar_groups;
  // erase returns how many it removed: 0 means the group was open, so it is added as collapsed.
  if (!groups.erase(group_id)) groups.insert(group_id);
  const std::vector<std::string> stored(groups.begin(), groups.end());
  set_collapsed_toolbar_groups(app, stored);
}

}  // namespace morv
