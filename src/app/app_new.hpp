// Building the one App when the window exists: interface fonts, the recovery
// check, the native menu, the settings-derived state and the first document.
#pragma once

#include <memory>

namespace morv {

class App;
class Env;

// Never fails: every file problem counts as a missing file or gives defaults.
// Needs a current toolkit context (fonts are added to its atlas).
std::unique_ptr<App> app_new(const Env& env);

// Step 3: the native menu's structure; returns the ids of Undo, Redo, Cut,
// Copy and Paste in the App's order.
struct NativeMenuIds;
NativeMenuIds build_native_menu();

}  // namespace morv
