// Building the one App when the window exists: interface fonts, the recovery
// check, the native menu, the settings-derived state, the first document and
// the stroke devices.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "prefs/settings.hpp"

namespace morv {

class App;
class Env;
class FontDatabase;
class FontRegistry;

// Never fails: every file problem counts as a missing file or gives defaults.
// Needs a current toolkit context: `install_fonts` adds the interface fonts
// found in the system font database to its atlas first (the interface owns
// them: install_interface_fonts in ui/fonts.hpp).
std::unique_ptr<App> app_new(const Env& env,
                             const std::function<void(const FontDatabase&)>& install_fonts);
// The start's own: the font registry on the database whose interface fonts
// the context's atlas already holds (both made off the interface thread while
// the window opened), and the settings when the start has read them already
// (else read here). What the first frame has no use for is left to
// finish_start.
std::unique_ptr<App> app_new(const Env& env, std::shared_ptr<FontRegistry> fonts,
                             std::optional<Settings> loaded = std::nullopt);

// With the window's graphics context current, from just after the first
// frame, one step a frame, so that no frame waits for them all (each takes
// tens of milliseconds on a software driver): (0) the left-over temporaries
// of killed saves removed beside the recent files, and the device buffers
// and textures strokes are drawn with, where the driver offers them; (1)
// what the texture store makes for large pictures; (2) what the first
// stroke texture redrawn over frames takes (a vector project's open), made
// ahead. The blank document of the first frame has no stroke to draw.
// Returns whether a step remains.
bool finish_start(App& app, int step);

// Step 3: the native menu's structure; returns the ids of Undo, Redo, Cut,
// Copy and Paste in the App's order.
struct NativeMenuIds;
NativeMenuIds build_native_menu();

}  // namespace morv
