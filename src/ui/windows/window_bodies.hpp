// The floating windows of the editor as the window host sees them: the
// one-frame results each body hands back, and the bodies themselves with the
// result steps that follow them. Every slot belongs to the piece that builds
// that window; an empty body means the window is not part of the editor yet,
// and the host then draws nothing for it, even while its open state is set.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/commands/elements/selection.hpp"
#include "app/files/starter_template.hpp"
#include "format/export_format.hpp"

namespace morv {

class App;
// The element library's stamp shapes; the geometry code gives the values.
enum class StampShape : uint8_t;

// Results of one frame, empty or false when the frame begins.
struct PickedTemplate {
  StarterTemplate kind = StarterTemplate::InstagramPromoPost;
  uint32_t width = 0;
  uint32_t height = 0;
};
struct PickedSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
struct NewFromTemplateResults {
  std::optional<PickedTemplate> picked_template;
  std::optional<PickedSize> picked_size;
};
struct MultiSizeExportResults {
  uint32_t document_width = 0;
  uint32_t document_height = 0;
  bool export_clicked = false;
  bool cancel_clicked = false;
};
struct ExportPreviewResults {
  ExportFormat format = ExportFormat::Png;  // copied from the preview, changed by the body
  bool selection_only = false;              // likewise
  bool has_selection = false;               // the element selection is not empty
  bool export_clicked = false;
  bool cancel_clicked = false;
  bool quality_released = false;  // the JPEG quality slider was let go after a change
};
struct RefineResults {
  float radius = 0.0f;  // a copy of refine_radius, changed by the body
  bool apply_clicked = false;
  bool cancel_clicked = false;
};
struct ElementLibraryResults {
  std::optional<StampShape> picked_shape;
  bool close_requested = false;
};

// In the host's order. A body may clear its own open state (its Close or
// Cancel button); the result steps run right after their body in the frame.
struct WindowBodies {
  std::function<void(App&, NewFromTemplateResults&)> new_from_template;
  std::function<void(App&, const PickedTemplate&)> load_starter_template;
  std::function<void(App&)> shortcuts;
  std::function<void(App&, MultiSizeExportResults&)> multi_size_export;
  std::function<void(App&)> export_multiple_sizes;
  std::function<void(App&, ExportPreviewResults&)> export_preview;
  // The whole step after the Export preview body: save, drop or rebuild.
  std::function<void(App&, const ExportPreviewResults&, bool open)> save_export_preview;
  std::function<void(App&)> animation;
  std::function<void(App&, RefineResults&)> refine_selection;
  std::function<void(App&, RefineKind, float radius)> refine_selection_mask;
  std::function<void(App&)> style_presets;
  std::function<void(App&, ElementLibraryResults&)> element_library;
  std::function<void(App&, StampShape)> add_library_element;
  std::function<void(App&)> brush_library;
  std::function<void(App&)> histogram;
  std::function<void(App&)> lut;
  std::function<void(App&)> perspective;
  std::function<void(App&)> documentation;
};

// The bodies the editor has.
const WindowBodies& editor_window_bodies();

}  // namespace morv
