// The settings file as an App's background writer leaves it: every change
// written first, a failure reported on the App's status line; and a recent
// project put through that writer as the editor puts it.
#pragma once

#include <string>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "prefs/settings_store.hpp"

namespace morv::testing {

inline Settings written_settings(App& app) {
  flush_settings(app);
  return load_settings(*app.env);
}

inline void add_recent_project(App& app, const std::string& path) {
  change_settings(app, [&](Settings& s) { put_recent_project(s, path); });
}

}  // namespace morv::testing
