/*
 * Changes the App's theme before passing its setting name to set_theme, whose outcome does not
 * undo the choice.
 */
#include "app/theme_actions.hpp"

#include <string>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "prefs/settings_store.hpp"

namespace morv {

void choose_theme(App& app, ThemeChoice theme) {
  if (theme == app.theme_choice) return;
  app.theme_choice = theme;
  set_theme(app, std::string(theme_setting_name(theme)));
}

}  // namespace morv
