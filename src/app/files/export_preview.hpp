// The Export preview: one flattened picture, optionally cropped to the
// selected elements, encoded once in the chosen format so that the size shown
// is the size written, built in the background while the window stays live;
// and the host's step after the window's body (save, drop or rebuild).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs/export_preview_job.hpp"
#include "app/textures.hpp"
#include "prefs/export_profile.hpp"

namespace morv {

class App;

// Held by the App while the window is open. `texture` is the store's
// "export_preview" (released with the preview; 0 when nothing could be
// uploaded); `bytes` are exactly what encode_image returned for `format`;
// width × height is the picture after the optional crop. While `preparing`,
// a build for `format` and `selection_only` runs: `bytes` are empty, and
// `texture` is the last picture when it had the same size (the pixels do
// not depend on the format), else 0.
struct ExportPreview {
  TextureHandle texture = 0;
  std::vector<uint8_t> bytes;
  uint32_t width = 0;
  uint32_t height = 0;
  ExportFormat format = ExportFormat::Png;
  bool selection_only = false;  // as asked, even when the box left the picture whole
  bool preparing = false;
};

// The texture's name in App::textures.
inline constexpr const char* kExportPreviewTexture = "export_preview";

// Opens the window on the preview of the document flattened over
// document_background, cropped to the selection box when `selection_only`
// and the box overlaps the picture, encoded at the App's jpeg_quality: the
// preview is prepared in the background (poll_export_preview shows it). False
// when the memory budget refuses it, counting the builds still at work, or
// memory runs out, which it puts on the status line.
bool open_export_preview(App& app, ExportFormat format, bool selection_only);

// Every frame, never waiting: shows the awaited build's picture once it has
// ended. A build that failed closes the window: the window's first says
// "Échec du rendu à l'export." / "Export render failed.", a later one nothing
// (the encoder does not report); running out of memory says so.
void poll_export_preview(App& app);
// Waits for the awaited build and settles it as poll_export_preview does:
// tests and measurements.
void finish_export_preview(App& app);

// The preview picture's size on screen: the longer side at most 220 points,
// a small picture never enlarged (the factor in 32-bit floats).
struct PreviewDisplaySize {
  float width = 0.0f;
  float height = 0.0f;
};
PreviewDisplaySize export_preview_display_size(uint32_t width, uint32_t height);

// "≈ 2 Ko" without the "≈": below 1,048,576 bytes whole Ko (at least 1),
// from there Mo with one decimal; ties to even.
std::string encoded_size_text(size_t bytes);
// "{w} × {h} · ≈ {size}".
std::string export_preview_label(const ExportPreview& preview);

// What the window's body handed back in one frame.
struct ExportPreviewStep {
  ExportFormat format = ExportFormat::Png;  // the body's copies
  bool selection_only = false;
  bool export_clicked = false;
  bool cancel_clicked = false;
  bool quality_released = false;  // the JPEG quality slider was let go
  bool window_open = true;        // false once the close button was pressed
};

// Export… saves the preview's bytes through the save dialog and reports (it
// does nothing while the preview is being prepared); Cancel and the close
// button drop the preview silently, and its build with it, without waiting;
// a changed format or selection-only choice, or a released quality slider,
// starts a new build in place of the running one. The texture goes with
// every preview that goes.
void save_export_preview(App& app, const ExportPreviewStep& step);

// Drops the preview (if any) and its build, and releases its texture.
void drop_export_preview(App& app);

}  // namespace morv
