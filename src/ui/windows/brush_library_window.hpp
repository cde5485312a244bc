// The body of the Brush library window: save and import brush presets,
// apply the built-in and saved ones, delete saved ones, and import or
// remove the Pixel brush's custom stamp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "prefs/brush_preset.hpp"

namespace morv {

class App;

// Draws the body for one frame and carries out what the user did in it.
void brush_library_window(App& app);

// The name field, "Save" (save_brush_preset) and "Import…"
// (import_brush_presets), with the row's hover text.
void show_brush_save_import(App& app);

// A built-in preset's name and "Apply", which records a copy of it. The
// buttons start `name_column` points after the row's start.
void show_builtin_brush_row(App& app, size_t index, const BrushPreset& preset,
                            float name_column, std::optional<BrushPreset>& pending_apply);

// A saved preset's name, "Apply" and the wastebasket, which records its name.
void show_user_brush_row(App& app, size_t index, const BrushPreset& preset, float name_column,
                         std::optional<BrushPreset>& pending_apply,
                         std::optional<std::string>& pending_delete);

// "Import an image as brush…" and, while a stamp is set, "Remove", with the
// row's hover text.
void show_brush_stamp_import(App& app);

}  // namespace morv
