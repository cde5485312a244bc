// One row of the layer list: drag handle, visibility and lock switches, the
// lock marks, the colour tag with its popup, the thumbnail and the name (or
// its rename field). Switches and the tag change the layer in place (the
// panel records one step per click); clicks on the name and the rename are reported to the
// panel, which applies them after the list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/commands/layers/layers_panel_ops.hpp"
#include "app/ui_text.hpp"
#include "model/types.hpp"
#include "platform/gui/texture_store.hpp"

namespace morv {

class App;

// Drag payload type of a layer row: the layer id (u64) by value.
inline constexpr const char* kLayerDragPayload = "LAYER_ID";

inline constexpr float kLayerRowHeight = 22.0f;
inline constexpr float kGroupIndent = 12.0f;
inline constexpr float kThumbnailBox = 20.0f;
inline constexpr float kRenameFieldWidth = 100.0f;
inline constexpr float kColorTagSide = 14.0f;
inline constexpr float kSwatchSide = 18.0f;
// Inner margin of the drop zone framing each row.
inline constexpr float kDropZoneMargin = 2.0f;

// The eight tag colours of the colour-tag popup, in the order shown.
const std::array<Rgb, 8>& color_tag_palette();

inline constexpr UiText kDragHandleHover{"Glisser pour réordonner", "Drag to reorder"};
inline constexpr UiText kVisibilityHover{"Afficher / masquer", "Show / hide"};
inline constexpr UiText kLockHover{
    "Verrouiller / déverrouiller (bloque la peinture, pas la visibilité)",
    "Lock / unlock (blocks painting, not visibility)"};
inline constexpr UiText kPositionLockHover{
    "Position verrouillée (glisser-déplacer bloqué) — réglable plus bas",
    "Position locked (drag-move blocked) — adjustable below"};
inline constexpr UiText kAlphaLockHover{"Transparence verrouillée — réglable plus bas",
                                        "Transparency locked — adjustable below"};
inline constexpr UiText kColorTagHover{"Code couleur du calque", "Layer color tag"};
inline constexpr UiText kNameHover{
    "Clic : calque actif · ⇧/⌘+clic : ajouter à la sélection multi-calque (pour Répartir)",
    "Click: active layer · ⇧/⌘+click: add to multi-layer selection (for Distribute)"};
inline constexpr UiText kNoColorTag{"Aucune", "None"};

// What the panel hands to one row for this frame.
struct LayerRowInputs {
  Layer& layer;
  size_t index = 0;  // list index
  bool active = false;
  std::optional<TextureInfo> thumbnail;
};

// Draws the row from left to right on one line. The widgets of the row are
// traced as "<part>:<layer id>" (handle, visibility, lock, position_lock,
// alpha_lock, tag, thumbnail, rename) and the name label by its text. Writes
// the name click, the rename start and the rename commit into `reports`.
void show_layer_row(App& app, const LayerRowInputs& row, LayerPanelRequests& reports);

// The popup's content: the eight swatches ("swatch:1" … "swatch:8") and the
// "Aucune" / "None" button on one line. Returns whether the tag was set or
// cleared.
bool show_color_tag_picker(App& app, std::optional<Rgb>& color_tag);

}  // namespace morv
