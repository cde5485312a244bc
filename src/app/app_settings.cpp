/*
 * Keeps the user's settings in one KeptSettings object held by the App, and routes reads and
 * changes through it. A setter names its key and passes an edit of the Settings value to
 * change_settings; the save function handed over in keep_settings takes such changes to the file.
 * In the other direction, collect_settings_writes reports a failed write and copies followed lists
 * back into the App, while flush_settings reports a failure and also returns it.
 */
#include "app/app_settings.hpp"

#include <memory>
#include <utility>

#include "app/app.hpp"
#include "app/settings_report.hpp"
#include "platform/gui/repaint.hpp"
#include "prefs/kept_settings.hpp"
#include "prefs/language_choice.hpp"
#include "prefs/settings_store.hpp"

namespace morv {

void keep_settings(App& app, Settings loaded) {
  // The path is fixed now: a write must not follow an Env that is gone.
  const auto path = settings_path(*app.env);
  // Without a settings path this stays an empty function, while the save function still gets the
  // empty optional path.
  std::function<FileStamp()> stamp;
  if (path) stamp = [path = *path] { return file_stamp(path); };
  app.kept_settings = std::make_shared<KeptSettings>(
      std::move(loaded), [path](const SettingsChange& c) { return save_settings(path, c); },
      std::move(stamp), &request_repaint);
}

// Loads the settings on first use if keep_settings has not run yet, so app.env must be set by
// then. The reference holds until keep_settings replaces the object.
KeptSettings& kept_settings(App& app) {
  if (!app.kept_settings) keep_settings(app, load_settings(*app.env));
  return *app.kept_settings;
}

const Settings& settings_of(App& app) { return kept_settings(app).value(); }

// The keys must name the fields the edit writes, since changes are merged into the file key by
// key.
void change_settings(App& app, SettingsKeys keys, const std::function<void(Settings&)>& edit) {
  kept_settings(app).change(keys, edit);
}

// Changes the kept settings alone: app.palette is a separate copy, which this leaves as it is.
void set_palette(App& app, const std::vector<Rgb>& palette) {
  change_settings(app, {SettingsKey::Palette}, [&](Settings& s) { s.palette = palette; });
}

void set_brush_presets(App& app, const std::vector<BrushPreset>& presets) {
  change_settings(app, {SettingsKey::BrushPresets}, [&](Settings& s) { s.brush_presets = presets; });
}

void set_style_presets(App& app, const std::vector<StylePreset>& presets) {
  change_settings(app, {SettingsKey::StylePresets}, [&](Settings& s) { s.style_presets = presets; });
}

void set_export_profiles(App& app, const std::vector<ExportProfile>& profiles) {
  change_settings(app, {SettingsKey::ExportProfiles},
                  [&](Settings& s) { s.export_profiles = profiles; });
}

void save_shortcuts(App& app, const Keybindings& bindings) {
  change_settings(app, {SettingsKey::Shortcuts},
                  [&](Settings& s) { s.shortcuts = shortcuts_to_map(bindings); });
}

void set_collapsed_toolbar_groups(App& app, const std::vector<std::string>& groups) {
  change_settings(app, {SettingsKey::CollapsedToolbarGroups},
                  [&](Settings& s) { s.collapsed_toolbar_groups = groups; });
}

void set_layers_panel_width(App& app, float width) {
  change_settings(app, {SettingsKey::LayersPanelWidth},
                  [&](Settings& s) { s.layers_panel_width = width; });
}

void set_theme(App& app, const std::string& theme) {
  change_settings(app, {SettingsKey::Theme}, [&](Settings& s) { s.theme = theme; });
}

// Edits the recent list already in the settings, so the caller passes one path and not a whole
// list.
void add_recent_project(App& app, const std::string& path) {
  change_settings(app, {SettingsKey::RecentProjects},
                  [&](Settings& s) { put_recent_project(s, path); });
}

namespace {

void report(App& app, const std::optional<std::string>& failure) {
  if (failure) report_settings_save_after_command(app, Error{*failure});
}

}  // namespace

// Returns early when nothing is kept, so that collecting never loads the file. A failure is
// reported before the check for followed changes, and so is told even when there are none.
void collect_settings_writes(App& app) {
  if (!app.kept_settings) return;
  KeptSettings& kept = *app.kept_settings;
  report(app, kept.collect(app.clock->monotonic_seconds()));
  if (!kept.take_followed()) return;
  // The lists the App edits whole take another editor's entries too, so that
  // this editor's next change of one keeps them. Keys it changed itself and
  // has not yet written are not followed, so nothing of its own goes.
  const Settings& followed = kept.value();
  app.palette = followed.palette;
  app.brush_presets = followed.brush_presets;
  app.style_presets = followed.style_presets;
  app.export_profiles = followed.export_profiles;
}

// An empty result means no failure, or that no settings were kept and there was nothing to flush.
std::optional<std::string> flush_settings(App& app) {
  if (!app.kept_settings) return std::nullopt;
  std::optional<std::string> failure = app.kept_settings->flush();
  report(app, failure);
  return failure;
}

// The language is switched first, so that the failure is retold with the new one already current.
void set_language(App& app, Language language) {
  set_current_language(language);
  retell_settings_failure(app);
  change_settings(app, {SettingsKey::Lang},
                  [&](Settings& s) { s.lang = std::string(language_setting(language)); });
}

}  // namespace morv
