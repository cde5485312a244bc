// The settings file as an App's background writer leaves it: every change
// written first, a failure reported on the App's status line.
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

}  // namespace morv::testing
