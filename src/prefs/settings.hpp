// The user's preferences as one value: the content of the settings file. The
// running editor keeps one copy (prefs/kept_settings.hpp); the file itself is
// read and written through prefs/settings_store.hpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "prefs/keybindings.hpp"
#include "model/types.hpp"
#include "prefs/brush_preset.hpp"
#include "prefs/export_profile.hpp"
#include "prefs/style_preset.hpp"

namespace morv {

// The tool strip groups shown collapsed until the user says otherwise. Only an
// absent key takes them: a stored empty list means "none collapsed".
inline std::vector<std::string> default_collapsed_toolbar_groups() {
  return {"photo_retouch", "local_effects", "composition"};
}

// Wide enough for a layer row's switches, colour tag and thumbnail to leave
// room for about sixteen characters of its name beside a scroll bar. Stored
// widths are taken as they are (clamped by the panel).
inline constexpr float kDefaultLayersPanelWidth = 270.0f;

// Fields in their stored order. A default-constructed value is what the file
// "{}" reads as.
struct Settings {
  std::optional<std::string> lang;  // "en" / "fr"; none: detect at start
  std::vector<Rgb> palette;
  ShortcutMap shortcuts;  // stored id → key name, written in ascending id order
  std::vector<StylePreset> style_presets;
  std::vector<BrushPreset> brush_presets;
  std::vector<std::string> collapsed_toolbar_groups = default_collapsed_toolbar_groups();
  float layers_panel_width = kDefaultLayersPanelWidth;
  std::vector<std::string> recent_projects;  // most recent first
  std::vector<ExportProfile> export_profiles;
  std::optional<std::string> theme;  // "system", "light", "dark"; anything else follows the system
  // The files of project saves started and not yet ended: a save killed
  // mid-write left its temporary beside one of them, wherever that was.
  std::vector<std::string> pending_saves;

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace morv
