#include "ui/layers/active_layer_rows.hpp"

#include <optional>

#include "app/app.hpp"
#include "app/commands/layers/curve_edit.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "imgui.h"
#include "ui/layers/adjustment_controls.hpp"
#include "ui/layers/curve_editor.hpp"
#include "ui/layers/layer_properties.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

// The free curves' channel lives in the toolkit's storage of the panel: UI
// memory, not the layer's, so it survives a change of the active layer.
void show_adjustment(App& app, Layer& layer) {
  Adjustment copy = *layer.adjustment;
  show_adjustment_kind_row(app, copy);
  if (auto* curves = copy.as<Adjustment::CurvesFree>()) {
    int* stored = ImGui::GetStateStorage()->GetIntRef(ImGui::GetID("curve_channel"), 0);
    uint8_t channel = static_cast<uint8_t>(*stored & 3);
    show_curve_channel_row(app, channel);
    *stored = channel;
    curve_editor(app, curve_channel_points(*curves, channel), channel);
  } else {
    show_adjustment_params(app, copy);
  }
  // Every frame, without an edit: the compositor sees the new value through
  // the layer's fingerprint in this very frame.
  layer.adjustment = std::move(copy);
}

void show_fill(App& app, Layer& layer) {
  LayerFill copy = *layer.fill;
  show_fill_controls(app, copy);
  layer.fill = std::move(copy);
}

void show_styles(App& app, Layer& layer) {
  horizontal_separator();
  show_add_style_row(app, layer.styles);
  std::optional<size_t> removal;
  for (size_t i = 0; i < layer.styles.size(); ++i) {
    if (show_style_header(app, layer.styles[i], i)) removal = i;
    show_style_params(app, layer.styles[i], i);
  }
  if (removal) remove_layer_style(layer.styles, *removal);
}

}  // namespace

void show_active_layer_rows(App& app) {
  Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  show_locks_row(app, *layer);
  show_opacity_row(app, *layer);
  show_blend_row(app, *layer);
  show_clip_checkbox(app, app.document.active_layer != 0, layer->clip,
                     layer->adjustment.has_value());
  if (layer->adjustment) show_adjustment(app, *layer);
  if (layer->fill) show_fill(app, *layer);
  show_mask_row(app, layer->mask.has_value());
  // A mask removal replaces the document: look the layer up again.
  layer = active_layer_or_none(app.document);
  if (!layer) return;
  show_styles(app, *layer);
}

}  // namespace morv
