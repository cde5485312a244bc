// The bodies of the Export preview and Export multiple sizes windows, and the
// widgets both share (format choices, JPEG quality slider, Export… / Cancel).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/files/export_preview.hpp"
#include "prefs/export_profile.hpp"
#include "ui/windows/window_bodies.hpp"

namespace morv {

class App;

// "PNG", "JPEG", "WebP", "GIF", "PDF" in a row; a click sets `format`.
void export_format_choices(App& app, ExportFormat& format);
// "Qualité JPEG :" and a 1–100 slider on `quality`. Returns whether the
// slider was let go after changing the value in this frame.
bool jpeg_quality_slider(App& app, uint8_t& quality);
// "Exporter…" and "Annuler"; "Exporter…" greyed and inert unless `can_export`.
void export_dialog_buttons(App& app, bool& export_clicked, bool& cancel_clicked,
                           bool can_export = true);

// Export preview.
void export_selection_only_checkbox(App& app, bool has_selection, bool& selection_only);
void export_preview_image(App& app, TextureHandle texture, PreviewDisplaySize size);
void export_preview_window(App& app, ExportPreviewResults& results);
// The host's step after that body: hands the frame's results to
// save_export_preview.
void save_export_preview_step(App& app, const ExportPreviewResults& results, bool open);

// Export multiple sizes.
void custom_width_row(App& app, bool& enabled, std::string& text);
void export_profiles_panel(App& app);
// One profile's row; a click fills the apply or the delete slot, acted on
// after all rows (the rows are drawn from a copy of the list).
void export_profile_rows(App& app, const ExportProfile& profile,
                         std::optional<ExportProfile>& apply, std::optional<std::string>& remove);
void multi_size_export_window(App& app, MultiSizeExportResults& results);

}  // namespace morv
