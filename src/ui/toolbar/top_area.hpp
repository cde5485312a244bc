// The top area of the editor and the host of its floating windows: the menu
// bar, a separator, the tool strip and the tool options row, then every open
// floating window, centred over the editor when it appears and movable, with
// the steps that act on what its body reports in the same frame. None shows
// while the recovery offer waits for its answer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/commands/elements/selection.hpp"
#include "app/ui_text.hpp"
#include "ui/windows/window_bodies.hpp"

namespace morv {

class App;

// The content of the top panel, once per frame.
void show_top_area_and_windows(App& app, const WindowBodies& bodies = editor_window_bodies());

// The floating windows in the host's order.
enum class FloatingWindow : uint8_t {
  NewFromTemplate,
  Shortcuts,
  MultiSizeExport,
  ExportPreview,
  Animation,
  RefineSelection,
  StylePresets,
  ElementLibrary,
  BrushLibrary,
  Histogram,
  Lut,
  Perspective,
  Documentation,
};
inline constexpr size_t kFloatingWindowCount = 13;

// The title in both languages; the selection refinement's follows its kind
// (Feather without one).
UiText floating_window_title(FloatingWindow window,
                             std::optional<RefineKind> refine_kind = std::nullopt);

// The Documentation window, the only one the user can resize, opens with a
// body of this size inside its frame; the others take the size of their
// content.
inline constexpr float kDocumentationWidth = 500.0f;
inline constexpr float kDocumentationHeight = 620.0f;

}  // namespace morv
