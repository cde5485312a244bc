// The theme choice of the View menu: the App's value, kept in the settings.
#pragma once

#include "prefs/theme_choice.hpp"

namespace morv {

class App;

// Another theme than the current one: set in the App (the next frame shows
// it) and stored under "theme" in the settings; a failed write is reported,
// the choice still holds for this run. The current theme: nothing at all.
void choose_theme(App& app, ThemeChoice theme);

}  // namespace morv
