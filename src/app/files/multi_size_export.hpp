// The multi-size export: the flattened document written at up to five sizes
// (½, 1×, 2×, 3× and one custom width) into one folder, and the named export
// profiles that recall those settings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "prefs/export_profile.hpp"
#include "render/compositor.hpp"

namespace morv {

class App;

struct ExportSize {
  uint32_t width = 0;
  uint32_t height = 0;
  friend bool operator==(const ExportSize&, const ExportSize&) = default;
};

// x rounded halves away from zero in 32-bit floats, saturated to an unsigned
// 32-bit integer (negative → 0).
uint32_t export_round(float x);

// The custom width as typed: white space around it ignored, digits with one
// optional leading "+", no overflow of 32 bits. None for anything else.
std::optional<uint32_t> parse_custom_width(std::string_view text);

// The sizes of one run for a width × height document and the choices in
// `settings` (its name, format and quality unused), in the order ½, 1×, 2×,
// 3×, custom, each with both sides above 0 and none twice. An invalid custom
// width is skipped.
std::vector<ExportSize> export_size_list(uint32_t width, uint32_t height,
                                         const ExportProfile& settings);

// The App's export settings as an unnamed profile.
ExportProfile current_export_settings(const App& app);

// The host's handling of Export…: no size keeps the window open with a
// status; a size beyond check_image_size refuses the run with the error flag
// and keeps the window open; otherwise the window closes, `flatten` renders
// the document once, one folder is asked for and each size is written as
// "Morvantine-{w}x{h}.{ext}". The first failure stops the run; files written
// before it stay.
using ExportFlatten = std::function<std::optional<FlatImage>(App&)>;
void export_multiple_sizes_with(App& app, const ExportFlatten& flatten);
// The same with the document flattened over document_background.
void export_multiple_sizes(App& app);

// Takes the name out of profile_name (left empty), trims it and stores the
// current settings under it at the end of the list, replacing every profile
// of that name; the settings file gets the whole list.
void save_export_profile(App& app);
// Copies the profile's settings into the App; profile_name stays.
void apply_export_profile(App& app, const ExportProfile& profile);
// Removes every profile named `name` and writes the list; no status unless
// the settings cannot be written.
void delete_export_profiles_named(App& app, std::string_view name);

}  // namespace morv
