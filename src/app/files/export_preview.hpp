// The Export preview: one flattened picture, optionally cropped to the
// selected elements, encoded once in the chosen format so that the size shown
// is the size written, and the host's step after the window's body (save,
// drop or rebuild).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/textures.hpp"
#include "prefs/export_profile.hpp"

namespace morv {

class App;

// Held by the App while the window is open. `texture` is the store's
// "export_preview" (released with the preview; 0 when nothing could be
// uploaded); `bytes` are exactly what encode_image returned for `format`;
// width × height is the picture after the optional crop.
struct ExportPreview {
  TextureHandle texture = 0;
  std::vector<uint8_t> bytes;
  uint32_t width = 0;
  uint32_t height = 0;
  ExportFormat format = ExportFormat::Png;
  bool selection_only = false;  // as asked, even when the box left the picture whole
};

// The texture's name in App::textures.
inline constexpr const char* kExportPreviewTexture = "export_preview";

// Flattens the document over document_background, crops it to the selection
// box when `selection_only` and the box overlaps the picture, encodes it at
// the App's jpeg_quality and uploads a copy reduced to at most
// kExportPreviewUploadSide on its longer side. None when the document cannot
// be rendered or the encoder fails, which it does not report; none too when
// the memory budget refuses the export or memory runs out, which it puts on
// the status line.
inline constexpr uint32_t kExportPreviewUploadSide = 440;
std::optional<ExportPreview> build_export_preview(App& app, ExportFormat format,
                                                  bool selection_only);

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

// Export… saves the preview's bytes through the save dialog and reports;
// Cancel and the close button drop the preview silently; a changed format or
// selection-only choice, or a released quality slider, rebuilds it (a
// rebuild that fails closes the window without a status). The texture goes
// with every preview that goes.
void save_export_preview(App& app, const ExportPreviewStep& step);

// Drops the preview (if any) and releases its texture.
void drop_export_preview(App& app);

}  // namespace morv
