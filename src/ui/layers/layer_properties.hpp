// The rows of the active-layer section that set the layer's locks, opacity,
// blend mode, clipping, mask and layer styles. Each row changes the layer in
// place (direct changes, which the panel records as one Layer properties step
// per gesture), except the mask row, which goes through
// app/commands/layers/layer_properties_ops.hpp.
//
// Traced as: the checkboxes, buttons and labels by their texts; the opacity
// slider "layer_opacity", the blend combo "blend" (and "blend:<face text>"), the add-style combo
// "add_style", and per style i "style:i:remove", "style:i:color",
// "style:i:offset_x", "style:i:offset_y", "style:i:blur", "style:i:width".
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/ui_text.hpp"
#include "model/document.hpp"

namespace morv {

class App;

inline constexpr UiText kPositionLockLabel{"🔒 Position", "🔒 Position"};
inline constexpr UiText kAlphaLockLabel{"🔒 Transparence", "🔒 Transparency"};
inline constexpr UiText kPositionLockRowHover{
    "Bloque le glisser-déplacer des éléments de ce calque (peinture/édition de contenu toujours "
    "possibles)",
    "Blocks drag-moving elements on this layer (painting/editing content still allowed)"};
inline constexpr UiText kAlphaLockRowHover{
    "Peindre ne peut plus rendre opaque un pixel transparent, ni la gomme en rendre un "
    "transparent",
    "Painting can no longer make a transparent pixel opaque, nor can erasing make one "
    "transparent"};
inline constexpr UiText kClipLabel{"Écrêter sur le calque du dessous", "Clip to layer below"};
inline constexpr UiText kClipAdjustmentHover{
    "N'ajuste que le calque juste en dessous (au lieu de tout ce qui est en dessous)",
    "Only adjusts the layer directly below (instead of everything below)"};
inline constexpr UiText kClipHover{"Le calque n'apparaît qu'à travers l'opacité du calque inférieur",
                                   "The layer only shows through the opacity of the layer below"};
inline constexpr UiText kEditMaskLabel{"Éditer le masque", "Edit mask"};
inline constexpr UiText kEditMaskHover{
    "Le pinceau/gomme pixel peint le masque (blanc = visible, noir = masqué) au lieu du calque",
    "The pixel brush/eraser paints the mask (white = visible, black = hidden) instead of the "
    "layer"};
inline constexpr UiText kRemoveStyleHover{"Supprimer ce style", "Remove this style"};
inline constexpr UiText kOffsetXLabel{"Décalage X", "Offset X"};
inline constexpr UiText kOffsetYLabel{"Y", "Y"};
inline constexpr UiText kStyleBlurLabel{"Flou", "Blur"};
inline constexpr UiText kStrokeWidthLabel{"Épaisseur", "Width"};
inline constexpr const char* kTrashGlyph = "🗑";

void show_locks_row(App& app, Layer& layer);
// Writes the opacity only in a frame in which the slider moved.
void show_opacity_row(App& app, Layer& layer);
void show_blend_row(App& app, Layer& layer);
// Greyed and unclickable without a layer below; a flag set anyway stays
// shown ticked.
void show_clip_checkbox(App& app, bool layer_below, bool& clip, bool adjustment_layer);
// `had_mask`: whether the active layer had a mask when the row started. The
// click is applied at once (it may replace the document: the caller looks
// the layer up again afterwards).
void show_mask_row(App& app, bool had_mask);
void show_add_style_row(App& app, std::vector<LayerStyle>& styles);
// The kind's name and the remove button; true when the button was clicked.
bool show_style_header(App& app, const LayerStyle& style, size_t index);
void show_style_params(App& app, LayerStyle& style, size_t index);

}  // namespace morv
