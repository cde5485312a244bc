/*
 * Combines two versions of the settings without losing either side's work. merged_settings copies
 * the marked keys with take_key, then replays the pending-save edits on the file's own list.
 * pending_edits_between makes such edits by comparing two states of a list.
 */
#include "prefs/settings_change.hpp"

#include <algorithm>

namespace morv {

// A new SettingsKey needs a case here and a higher kSettingsKeyCount; without the case its change
// would be dropped silently, as the switch has no default.
void take_key(Settings& to, const Settings& from, SettingsKey key) {
  switch (key) {
    case SettingsKey::Lang: to.lang = from.lang; return;
    case SettingsKey::Palette: to.palette = from.palette; return;
    case SettingsKey::Shortcuts: to.shortcuts = from.shortcuts; return;
    case SettingsKey::StylePresets: to.style_presets = from.style_presets; return;
    case SettingsKey::BrushPresets: to.brush_presets = from.brush_presets; return;
    case SettingsKey::CollapsedToolbarGroups:
      to.collapsed_toolbar_groups = from.collapsed_toolbar_groups;
      return;
    case SettingsKey::LayersPanelWidth: to.layers_panel_width = from.layers_panel_width; return;
    case SettingsKey::RecentProjects: to.recent_projects = from.recent_projects; return;
    case SettingsKey::ExportProfiles: to.export_profiles = from.export_profiles; return;
    case SettingsKey::Theme: to.theme = from.theme; return;
  }
}

void apply_pending_edits(std::vector<std::string>& pending,
                         const std::vector<PendingSaveEdit>& edits) {
  // Presence is looked up anew for each edit because earlier edits count: on {a}, ending a and
  // then adding it again gives {a}, while adding it twice still leaves one entry.
  for (const PendingSaveEdit& edit : edits) {
    const bool there = std::find(pending.begin(), pending.end(), edit.file) != pending.end();
    if (!edit.added) {
      std::erase(pending, edit.file);
    } else if (!there) {
      pending.push_back(edit.file);
    }
  }
}

std::vector<PendingSaveEdit> pending_edits_between(const std::vector<std::string>& before,
                                                   const std::vector<std::string>& after) {
  const auto in = [](const std::vector<std::string>& list, const std::string& file) {
    return std::find(list.begin(), list.end(), file) != list.end();
  };
  // Only membership is compared, so a mere change of order gives no edits. From {a, b} to {b, c},
  // a is ended and c is added.
  std::vector<PendingSaveEdit> edits;
  for (const std::string& file : before) {
    if (!in(after, file)) edits.push_back({file, false});
  }
  for (const std::string& file : after) {
    if (!in(before, file)) edits.push_back({file, true});
  }
  return edits;
}

Settings merged_settings(Settings file, const SettingsChange& change) {
  for (size_t i = 0; i < kSettingsKeyCount; ++i) {
    const auto key = static_cast<SettingsKey>(i);
    if (change.keys.has(key)) take_key(file, change.values, key);
  }
  // Replayed on the file's list rather than copied from change.values, so entries another editor
  // added stay.
  apply_pending_edits(file.pending_saves, change.pending_saves);
  return file;
}

}  // namespace morv
