// The command rows at the top of the layers panel (add, duplicate, delete;
// move up and down; merge and flatten; the picked layers; distribute), the
// filter row of long lists and the group header of the layer list. Each
// button calls the command that the menus and tests call; a button whose
// command has nothing to act on is greyed.
#pragma once

#include <string_view>

#include "app/ui_text.hpp"
#include "ui/icon_glyphs.hpp"

namespace morv {

class App;

inline constexpr const char* kAddLayerGlyph = icon_glyph::kAddLayer;
inline constexpr const char* kDuplicateLayerGlyph = icon_glyph::kDuplicateLayer;
inline constexpr const char* kDeleteLayerGlyph = icon_glyph::kDeleteLayer;
inline constexpr const char* kFilterGlyph = icon_glyph::kFilter;
inline constexpr const char* kGroupToggleGlyph = icon_glyph::kGroupToggle;

inline constexpr UiText kAddLayerLabel{"Ajouter", "Add"};
inline constexpr UiText kDuplicateLayerLabel{"Dupliquer", "Duplicate"};
inline constexpr UiText kDuplicateLayerHover{"Dupliquer le calque actif",
                                             "Duplicate the active layer"};
inline constexpr UiText kDeleteLayerLabel{"Supprimer", "Delete"};
inline constexpr UiText kMoveUpLabel{"▲ Monter", "▲ Move up"};
inline constexpr UiText kMoveDownLabel{"▼ Descendre", "▼ Move down"};
inline constexpr UiText kMergeLabel{"Fusionner", "Merge"};
inline constexpr UiText kMergeHover{"Fusionner avec le calque du dessous",
                                    "Merge with the layer below"};
inline constexpr UiText kFlattenLabel{"Aplatir", "Flatten"};
inline constexpr UiText kFlattenHover{"Aplatir tous les calques en un seul",
                                      "Flatten all layers into one"};
inline constexpr UiText kPickedLayersLabel{"Calques sélectionnés", "Selected layers"};
inline constexpr UiText kClearPickLabel{"Effacer", "Clear"};
inline constexpr UiText kDistributeLabel{"Répartir :", "Distribute:"};
inline constexpr const char* kDistributeHorizontal = "↔ Horizontal";
inline constexpr const char* kDistributeVertical = "↕ Vertical";
inline constexpr UiText kDistributeHover{
    "Espace uniformément les calques sélectionnés (centres), les deux extrêmes restent fixes",
    "Evenly spaces the selected layers (centers), the two outer ones stay fixed"};
inline constexpr UiText kFilterHint{"Filtrer les calques…", "Filter layers…"};
inline constexpr UiText kGroupToggleHover{"Afficher / masquer le groupe", "Show / hide the group"};

// The five command rows, in order. Buttons are traced by their texts, glyph
// and space included ("\uE3D4 Ajouter"); the picked-layers label as
// "Calques sélectionnés : N".
void show_layer_command_rows(App& app);

// The glyph and the filter field (traced "layer_filter"), bound to
// app.layer_filter.
void show_layer_filter_row(App& app);

// The show/hide button (traced "group:<name>") and the group's name. Returns
// whether the button was clicked.
bool show_group_header(App& app, std::string_view group);

}  // namespace morv
