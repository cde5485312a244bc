// Building the one App when the window exists: interface fonts, the recovery
// check, the native menu, the settings-derived state and the first document.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "prefs/settings.hpp"

namespace morv {

class App;
class Env;
class FontDatabase;

// Never fails: every file problem counts as a missing file or gives defaults.
// Needs a current toolkit context: `install_fonts` adds the interface fonts
// found in the system font database to its atlas first (the interface owns
// them: install_interface_fonts in ui/fonts.hpp).
std::unique_ptr<App> app_new(const Env& env,
                             const std::function<void(const FontDatabase&)>& install_fonts);
// The same with the font database whose interface fonts the context's atlas
// already holds (made before the context, while the window opened), and the
// settings when the start has read them already (else read here).
std::unique_ptr<App> app_new(const Env& env, std::unique_ptr<FontDatabase> fonts,
                             std::optional<Settings> loaded = std::nullopt);

// Step 3: the native menu's structure; returns the ids of Undo, Redo, Cut,
// Copy and Paste in the App's order.
struct NativeMenuIds;
NativeMenuIds build_native_menu();

}  // namespace morv
