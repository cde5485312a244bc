// The Layer menu.
#include "ui/menus/layer_menu.hpp"

#include <array>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/commands/layers/layer_group_commands.hpp"
#include "app/ui_text.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/menus/menu_bar.hpp"
#include "ui/menus/menu_widgets.hpp"

namespace morv {
namespace {

struct ParametricEntry {
  UiText label;
  // A function instead of a stored value: the table holds only pointers, and each click builds an
  // adjustment with fresh starting values.
  Adjustment (*make)();
};

// The parametric kinds offered here; the layers panel's kind list reaches
// the others.
constexpr std::array<ParametricEntry, 9> kParametricEntries{{
    {{"Niveaux…", "Levels…"}, &Adjustment::default_levels},
    {{"Teinte/Saturation…", "Hue/Saturation…"}, &Adjustment::default_hue_saturation},
    {{"Courbes…", "Curves…"}, &Adjustment::default_curves_free},
    {{"Distorsion…", "Distortion…"}, &Adjustment::default_distortion},
    {{"Aberration chromatique…", "Chromatic aberration…"},
     &Adjustment::default_chromatic_aberration},
    {{"Flou de mouvement…", "Motion blur…"}, &Adjustment::default_motion_blur},
    {{"Bokeh…", "Bokeh…"}, &Adjustment::default_bokeh},
    {{"Duotone…", "Duotone…"}, &Adjustment::default_duotone},
    {{"Warp Arc…", "Warp Arc…"}, &Adjustment::default_arc_warp},
}};

// Two stops, the first colour at 0 and the last at 1. Both points are in page coordinates; for a
// radial gradient they are the centre and a point on the rim.
Gradient page_gradient(GradientKind kind, Vec2 from, Vec2 to, Rgba first, Rgba last) {
  return Gradient{kind, from, to, {{0.0f, first}, {1.0f, last}}};
}

}  // namespace

void add_adjustment_layer_menu(App& app) {
  for (size_t i = 0; i < kAdjustmentPresetCount; ++i) {
    // The cast relies on the presets being numbered from 0 without gaps up to
    // kAdjustmentPresetCount. The Filters menu walks them the same way, but applies them to the
    // selected images instead of adding a layer.
    const auto preset = static_cast<AdjustmentPreset>(i);
    if (menu_entry(app, adjustment_preset_display_name(preset))) {
      add_adjustment_layer(app, Adjustment::Preset{preset});
    }
  }
  ImGui::Separator();
  for (const ParametricEntry& entry : kParametricEntries) {
    if (menu_entry(app, entry.label.get())) add_adjustment_layer(app, entry.make());
  }
}

void new_fill_layer_menu(App& app) {
  // Converted to float before halving, so an odd size keeps its half: a height of 1081 gives a
  // middle of 540.5, not 540.
  const float w = static_cast<float>(app.document.size.width);
  const float h = static_cast<float>(app.document.size.height);
  constexpr Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};
  if (menu_entry(app, tr("Uni", "Solid"))) {
    add_fill_layer(app, LayerFill::Solid{Rgba{128, 128, 128, 255}});
  }
  if (menu_entry(app, tr("Dégradé linéaire", "Linear gradient"))) {
    // Runs along the horizontal middle line: on a 1920 by 1080 page from (0, 540) in black to
    // (1920, 540) in white.
    add_fill_layer(app, LayerFill::Linear{page_gradient(GradientKind::Linear, {0.0f, h / 2},
                                                        {w, h / 2}, kBlack, kWhite)});
  }
  // The rim on the right edge: the radius is half the page's width.
  if (menu_entry(app, tr("Dégradé radial", "Radial gradient"))) {
    // White at the centre, black at the rim. On a 1920 by 1080 page the centre is (960, 540) and
    // the radius 960, so the middle of the top edge, 540 away, lies about 56% of the way out and
    // is not yet black.
    add_fill_layer(app, LayerFill::Radial{page_gradient(GradientKind::Radial, {w / 2, h / 2},
                                                        {w, h / 2}, kWhite, kBlack)});
  }
}

void layer_menu(App& app, const WindowBodies&) {
  const Document& doc = app.document;
  // True when the active layer has one beneath it. With three layers, indices 1 and 2 pass and 0
  // does not; the upper bound turns down an index past the end, and with no layers nothing passes.
  // It is computed before the entries run, so an Add clicked in this frame does not change it.
  const bool above_lowest = doc.active_layer > 0 && doc.active_layer < doc.layers.size();
  if (menu_entry(app, tr("Ajouter", "Add"))) add_layer(app);
  submenu_entry(app, tr("Ajouter un calque d'ajustement", "Add adjustment layer"), true,
                [&] { add_adjustment_layer_menu(app); },
                tr("Non destructif : réversible, re-réglable (change le filtre à tout moment)",
                   "Non-destructive: reversible, re-adjustable (change the filter anytime)"));
  submenu_entry(app, tr("Nouveau calque de remplissage", "New fill layer"), true,
                [&] { new_fill_layer_menu(app); });
  if (menu_entry(app, tr("Dupliquer", "Duplicate"))) duplicate_layer(app);
  if (menu_entry(app, tr("Fusionner vers le bas", "Merge down"), above_lowest)) {
    merge_layer_down(app);
  }
  // One layer alone leaves nothing to flatten. The count is read through the reference at this
  // point, so it includes what the entries above just did to the layers.
  if (menu_entry(app, tr("Aplatir", "Flatten"), doc.layers.size() >= 2)) flatten_layers(app);
  ImGui::Separator();
  if (menu_entry(app, tr("Grouper avec le dessous", "Group with below"), above_lowest)) {
    group_with_below(app);
  }
  // Stays enabled whether or not the active layer is in a group; the menu leaves that case to the
  // command.
  if (menu_entry(app, tr("Dégrouper ce calque", "Ungroup this layer"))) ungroup_active_layer(app);
}

}  // namespace morv
