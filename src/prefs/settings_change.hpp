// What one editor changed in the settings, laid over the file as another
// editor may have left it: the keys it replaced take its values, every other
// key keeps the file's, and the project saves it started or ended are added
// to or taken from the file's list one by one.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "prefs/settings.hpp"

namespace morv {

// The keys a change replaces whole; "pending_saves" is not one of them.
enum class SettingsKey : uint8_t {
  Lang,
  Palette,
  Shortcuts,
  StylePresets,
  BrushPresets,
  CollapsedToolbarGroups,
  LayersPanelWidth,
  RecentProjects,
  ExportProfiles,
  Theme,
};
inline constexpr size_t kSettingsKeyCount = 10;

class SettingsKeys {
 public:
  SettingsKeys() = default;
  SettingsKeys(std::initializer_list<SettingsKey> keys) {
    for (SettingsKey key : keys) add(key);
  }
  void add(SettingsKey key) { bits_.set(static_cast<size_t>(key)); }
  bool has(SettingsKey key) const { return bits_.test(static_cast<size_t>(key)); }
  bool empty() const { return bits_.none(); }

  friend bool operator==(const SettingsKeys&, const SettingsKeys&) = default;

 private:
  std::bitset<kSettingsKeyCount> bits_;
};

// One project save's file entering (a save began) or leaving (it ended, or
// its temporary is gone) the pending list.
struct PendingSaveEdit {
  std::string file;
  bool added = false;

  friend bool operator==(const PendingSaveEdit&, const PendingSaveEdit&) = default;
};

struct SettingsChange {
  Settings values;  // the editor's copy: only `keys` are taken from it
  SettingsKeys keys;
  std::vector<PendingSaveEdit> pending_saves;  // in the order they were made

  bool empty() const { return keys.empty() && pending_saves.empty(); }
};

// Copies `key`'s value from `from` into `to`.
void take_key(Settings& to, const Settings& from, SettingsKey key);
// `edits` applied in their order: an added file joins the end unless there,
// an ended one leaves.
void apply_pending_edits(std::vector<std::string>& pending,
                         const std::vector<PendingSaveEdit>& edits);
// What the pending list went through from `before` to `after`.
std::vector<PendingSaveEdit> pending_edits_between(const std::vector<std::string>& before,
                                                   const std::vector<std::string>& after);
// `file` with `change` laid over it.
Settings merged_settings(Settings file, const SettingsChange& change);

}  // namespace morv
