/*
 * Mask changes go through the history as ChangeLayerMask steps, each followed by switching mask
 * editing and emptying the stroke mesh cache. The style functions change just the list they are
 * given and record nothing themselves. The signature reduces each layer to one number, so that
 * direct changes can be noticed by comparing two signatures.
 */
#include "app/commands/layers/layer_properties_ops.hpp"

#include <cmath>
#include <utility>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/layers/mask_edit_mode.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"
#include "render/layer_fingerprint.hpp"

namespace morv {

// An opacity of 0.256 shows as 26, and passing 26 back through opacity_from_slider gives 0.26, so
// the round trip can change the stored value.
float opacity_slider_value(float opacity) { return std::round(opacity * 100.0f); }

float opacity_from_slider(float value) { return value / 100.0f; }

void add_layer_mask(App& app) {
  Layer* layer = active_layer_or_none(app.document);
  // The command rules are asked last, so a missing layer or an existing mask ends the call before
  // any refusal.
  if (!layer || layer->mask || refuse_command_on(app, CommandId::AddLayerMask, layer)) return;
  ChangeLayerMask step{layer->id, MaskState::of(*layer), MaskState::of(*layer)};
  // Both states start out equal; the empty mask is then added to the later one alone.
  step.after.mask.emplace();
  app.history.push_edit(app.document, std::move(step));
  set_mask_edit_mode(app, true);
  app.stroke_mesh_cache.clear();
}

void remove_layer_mask(App& app) {
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer || !layer->mask || refuse_command_on(app, CommandId::RemoveLayerMask, layer)) return;
  // Text kept because it did not decode would otherwise be saved again as
  // the mask just removed: the state after holds nothing of the mask.
  app.history.push_edit(app.document, ChangeLayerMask{layer->id, MaskState::of(*layer), {}});
  set_mask_edit_mode(app, false);
  app.stroke_mesh_cache.clear();
}

// Built on the first call and kept, so the returned reference stays valid. The labels repeat those
// in layer_style_header and must change together with them.
const std::vector<LayerStyleKind>& layer_style_kinds() {
  static const std::vector<LayerStyleKind> kinds{
      {{"Ombre portée", "Drop shadow"}, &LayerStyle::default_drop_shadow},
      {{"Contour", "Stroke"}, &LayerStyle::default_stroke},
      {{"Lueur externe", "Outer glow"}, &LayerStyle::default_outer_glow},
      {{"Lueur interne", "Inner glow"}, &LayerStyle::default_inner_glow},
  };
  return kinds;
}

void append_layer_style(std::vector<LayerStyle>& styles, const LayerStyleKind& kind) {
  styles.push_back(kind.make());
}

void remove_layer_style(std::vector<LayerStyle>& styles, size_t index) {
  if (index >= styles.size()) return;
  styles.erase(styles.begin() + static_cast<std::vector<LayerStyle>::difference_type>(index));
}

UiText layer_style_header(const LayerStyle& style) {
  if (std::holds_alternative<LayerStyle::DropShadow>(style.value)) {
    return {"Ombre portée", "Drop shadow"};
  }
  if (std::holds_alternative<LayerStyle::Stroke>(style.value)) return {"Contour", "Stroke"};
  // std::get throws for any other alternative, so a new style kind needs its own test above this
  // line.
  if (std::get<LayerStyle::Glow>(style.value).inner) return {"Lueur interne", "Inner glow"};
  return {"Lueur externe", "Outer glow"};
}

LayerPanelSignature layer_panel_signature(const Document& document) {
  LayerPanelSignature signature;
  signature.reserve(document.layers.size());
  for (const Layer& layer : document.layers) {
    FingerprintMixer m;
    m.add(std::hash<std::string>{}(layer.name));
    m.add(layer.visible);
    m.add(layer.locked);
    m.add(layer.lock_position);
    m.add(layer.lock_alpha);
    // Whether a tag exists is mixed in before its colour, which sets an untagged layer apart from
    // a tagged one.
    m.add(layer.color_tag.has_value());
    if (layer.color_tag) m.add(Rgba{(*layer.color_tag)[0], (*layer.color_tag)[1],
                                    (*layer.color_tag)[2], 255});
    m.add(layer.opacity);
    m.add(layer.blend);
    m.add(layer.clip);
    m.add(adjustment_fingerprint(layer.adjustment));
    m.add(fill_fingerprint(layer.fill));
    m.add(styles_fingerprint(layer.styles));
    // Entries follow the layer order, so moving, adding or deleting a layer changes the signature
    // too.
    signature.emplace_back(layer.id, m.h);
  }
  return signature;
}

}  // namespace morv
