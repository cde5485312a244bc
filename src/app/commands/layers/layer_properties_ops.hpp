// What the active-layer rows of the layers panel decide, as plain functions:
// the opacity slider's value, the mask added (a direct change) or removed (an
// undoable edit), the layer styles offered, appended and removed, the style
// header's name, and the fingerprint by which the panel notices that a
// widget changed a layer's values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/ui_text.hpp"
#include "model/document.hpp"

namespace morv {

class App;

inline constexpr UiText kOpacityLabel{"Opacité", "Opacity"};
inline constexpr UiText kBlendLabel{"Fusion", "Blend"};
inline constexpr UiText kStylesLabel{"Styles", "Styles"};
inline constexpr UiText kAddStyleFace{"Ajouter…", "Add…"};
inline constexpr UiText kRemoveMaskLabel{"Retirer le masque", "Remove mask"};
inline constexpr UiText kAddMaskLabel{"Ajouter un masque", "Add mask"};

// --- Opacity ---

// The slider's value: round(opacity × 100), halves away from zero.
float opacity_slider_value(float opacity);
// The opacity a moved slider gives: the value / 100, not rounded again.
float opacity_from_slider(float value);

// --- Mask ---

// Gives the active layer an empty mask (no tiles), turns mask editing on for
// it and empties the stroke mesh cache, as one undoable Snapshot labelled
// "Ajouter un masque" / "Add mask". Nothing when there is no active layer or
// it has a mask.
void add_layer_mask(App& app);
// Drops the active layer's mask, its tiles and its stored text, as one
// undoable Snapshot labelled "Retirer le masque" / "Remove mask" (undo gives
// the mask and its pixels back); mask editing off, the stroke mesh cache
// emptied. The view is left where it is. Nothing without a mask.
void remove_layer_mask(App& app);

// --- Styles ---

// The four kinds the add-style list offers, in order, with the default each
// appends.
struct LayerStyleKind {
  UiText label;
  LayerStyle (*make)();
};
const std::vector<LayerStyleKind>& layer_style_kinds();

// Appends the kind's default value at the end (drawn last).
void append_layer_style(std::vector<LayerStyle>& styles, const LayerStyleKind& kind);
// Removes the style at `index`; an index past the list changes nothing.
void remove_layer_style(std::vector<LayerStyle>& styles, size_t index);
// "Ombre portée" / "Drop shadow", "Contour" / "Stroke", "Lueur interne" /
// "Inner glow" for an inner Glow, otherwise "Lueur externe" / "Outer glow".
UiText layer_style_header(const LayerStyle& style);

// --- Direct changes ---

// Per layer, its id and a fingerprint of the fields the panel changes
// directly: name, visibility, locks, colour tag, opacity, blend mode, clip,
// adjustment, fill and styles (not elements, pixels or the mask, which
// reach the history their own way). Floats enter by bit pattern, so a NaN
// read from a file equals itself.
using LayerPanelSignature = std::vector<std::pair<uint64_t, uint64_t>>;
LayerPanelSignature layer_panel_signature(const Document& document);

}  // namespace morv
