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
  app.kept_settings = std::make_shared<KeptSettings>(
      std::move(loaded),
      [path = settings_path(*app.env)](const Settings& s) { return save_settings_at(path, s); },
      &request_repaint);
}

KeptSettings& kept_settings(App& app) {
  if (!app.kept_settings) keep_settings(app, load_settings(*app.env));
  return *app.kept_settings;
}

const Settings& settings_of(App& app) { return kept_settings(app).value(); }

void change_settings(App& app, const std::function<void(Settings&)>& edit) {
  kept_settings(app).change(edit);
}

namespace {

void report(App& app, std::optional<std::string> failure) {
  if (failure) report_settings_save_after_command(app, Error{std::move(*failure)});
}

}  // namespace

void collect_settings_writes(App& app) {
  if (app.kept_settings) report(app, app.kept_settings->collect());
}

void flush_settings(App& app) {
  if (app.kept_settings) report(app, app.kept_settings->flush());
}

void switch_language(App& app, Language language) {
  set_current_language(language);
  change_settings(app, [&](Settings& s) { s.lang = std::string(language_setting(language)); });
}

}  // namespace morv
