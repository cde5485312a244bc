// Brush presets applied to the current brush, saved, imported from brush
// files and deleted; the Pixel brush's custom stamp imported from an image.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "prefs/brush_preset.hpp"
#include "editing/brush.hpp"

namespace morv {

class App;
class FileDialogs;

// The brush width, hardness, pressure strength and stabilization take the
// preset's values, the width held to the size slider's range (the preset
// keeps its own); the status reads
// "Pinceau appliqué « NAME »." / "Brush applied « NAME ».".
void apply_brush_preset(App& app, const BrushPreset& preset);

// Takes the name out of brush_preset_name_input (the field is empty
// afterwards whatever happens), trims it and saves the current four brush
// values under it at the end of the user's list, replacing every preset of
// that name. A blank name changes nothing but the field.
void save_brush_preset(App& app);

// Asks for a brush file and adds its presets in file order, each replacing
// the user's presets of its name. A cancelled dialog does nothing; an
// unreadable or invalid file is reported with the error flag and leaves the
// list as it was.
void import_brush_presets(App& app, FileDialogs& dialogs);

// Removes every user preset named exactly `name` and writes the list;
// reports nothing unless the write fails.
void delete_brush_presets_named(App& app, std::string_view name);

// One coverage byte per pixel from straight RGBA bytes: the luminance
// weighted by alpha, in 32-bit floats, rounded half away from zero. Pixels
// beyond the bytes given stay at 0.
BrushStamp brush_stamp_from_rgba(uint32_t width, uint32_t height,
                                 std::span<const uint8_t> rgba);

// Asks for an image and makes it the Pixel brush's stamp. A refused image
// keeps the current stamp and is reported with the error flag.
void import_brush_stamp(App& app, FileDialogs& dialogs);

// Back to round dabs; nothing is reported.
void remove_brush_stamp(App& app);

}  // namespace morv
