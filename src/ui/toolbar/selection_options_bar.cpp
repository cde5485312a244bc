/*
 * Draws the Select tool's command row from a constant table and, while crop mode is on, a second
 * group with the crop ratio and the straighten angle. selection_options_bar walks the table in
 * order, draws an entry according to its kind and calls a clicked button's function pointer
 * straight away. The crop group has its own table, which holds ratio values to write into the App
 * instead of commands to run. Both groups work on the App reached through the BarRow, so a command
 * run early in the row can change what later entries see in the same frame.
 */
#include "ui/toolbar/selection_options_bar.hpp"

#include <array>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "base/i18n.hpp"
#include "ui/toolbar/bar_row.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

using Kind = SelectionControlKind;

// Through the command table, where the keyboard's ] and [ reach it too.
void reorder(App& app, ReorderRequest request) {
  // The hook may be unset, in which case a click on an order button does nothing.
  if (app.command_hooks.reorder_element) app.command_hooks.reorder_element(app, request);
}

constexpr std::string_view kUpscaleHoverFr =
    "Augmente la résolution native (Lanczos3) sans changer la taille affichée";
constexpr std::string_view kUpscaleHoverEn =
    "Increases native resolution (Lanczos3) without changing the displayed size";

// Fields are positional: kind, id, French and English text, French and English hover text, minimum
// selection, action. Separators and labels leave the action null, which works because the drawing
// loop calls it for buttons alone; a button entry must have one. The minimum is 1 for the z-order,
// 2 for merging and the new layer, and 0 for the image commands, whose buttons therefore stay
// enabled with nothing selected. A label must not come last, since the loop reads the entry after
// it.
constexpr std::array kControls{
    SelectionControl{Kind::Separator},
    SelectionControl{Kind::Label, "order", "Ordre :", "Order:"},
    SelectionControl{Kind::Button, "front", "Devant", "Front", "Premier plan (⌘⇧])",
                     "Bring to front (⌘⇧])", 1,
                     [](App& app) { reorder(app, ReorderRequest::ToFront); }},
    SelectionControl{Kind::Button, "forward", "Avancer", "Forward", "Avancer (⌘])",
                     "Bring forward (⌘])", 1,
                     [](App& app) { reorder(app, ReorderRequest::Forward); }},
    SelectionControl{Kind::Button, "backward", "Reculer", "Backward", "Reculer (⌘[)",
                     "Send backward (⌘[)", 1,
                     [](App& app) { reorder(app, ReorderRequest::Backward); }},
    SelectionControl{Kind::Button, "back", "Fond", "Back", "Arrière-plan (⌘⇧[)",
                     "Send to back (⌘⇧[)", 1,
                     [](App& app) { reorder(app, ReorderRequest::ToBack); }},
    SelectionControl{Kind::Separator},
    SelectionControl{Kind::Button, "merge_image", "Fusionner en image", "Merge to image",
                     "Aplatit les éléments sélectionnés en une seule image, à leur place",
                     "Flattens the selected elements into a single image, in place", 2,
                     &merge_selection_to_image},
    SelectionControl{Kind::Button, "new_layer", "Nouveau calque", "New layer",
                     "Déplace les éléments sélectionnés vers un nouveau calque dédié",
                     "Moves the selected elements to a new dedicated layer", 2,
                     &move_selection_to_new_layer},
    SelectionControl{Kind::Separator},
    SelectionControl{Kind::Button, "side_by_side", "Aligner", "Align",
                     "Images côte à côte (comparer)", "Images side by side (compare)", 0,
                     &arrange_images_side_by_side},
    SelectionControl{Kind::Button, "crop", "Rogner", "Crop", "Recadrer l'image sélectionnée",
                     "Crop the selected image", 0, &start_crop_mode},
    SelectionControl{
        Kind::Button, "remove_object", "🩹 Supprimer un objet", "🩹 Remove object",
        "Glisse un rectangle sur un objet de l'image pour l'effacer (remplissage par diffusion)",
        "Drag a rectangle over an object in the image to erase it (diffusion fill)", 0,
        [](App& app) { start_retouch_mode(app, RetouchMode::ObjectRemoval); }},
    SelectionControl{Kind::Button, "red_eye", "👁 Yeux rouges", "👁 Red eye",
                     "Glisse un rectangle sur l'œil à corriger",
                     "Drag a rectangle over the eye to fix", 0,
                     [](App& app) { start_retouch_mode(app, RetouchMode::RedEye); }},
    SelectionControl{Kind::Button, "skin", "✨ Retouche peau", "✨ Skin smoothing",
                     "Glisse un rectangle sur la zone de peau à adoucir",
                     "Drag a rectangle over the skin area to soften", 0,
                     [](App& app) { start_retouch_mode(app, RetouchMode::SkinSmoothing); }},
    SelectionControl{Kind::Separator},
    SelectionControl{Kind::Label, "upscale", "Suréchantillonner :", "Upscale:"},
    SelectionControl{Kind::Button, "upscale2", "2×", "2×", kUpscaleHoverFr, kUpscaleHoverEn, 0,
                     [](App& app) { upscale_selected_images(app, 2); }},
    SelectionControl{Kind::Button, "upscale3", "3×", "3×", kUpscaleHoverFr, kUpscaleHoverEn, 0,
                     [](App& app) { upscale_selected_images(app, 3); }},
    SelectionControl{Kind::Button, "upscale4", "4×", "4×", kUpscaleHoverFr, kUpscaleHoverEn, 0,
                     [](App& app) { upscale_selected_images(app, 4); }},
};

struct CropRatio {
  std::string_view id;
  std::string_view fr, en;
  std::optional<float> value;  // width ÷ height; none: free
};

// A4 is a portrait sheet, 210 ÷ 297.
const std::array<CropRatio, 5> kCropRatios{{
    {"ratio_free", "Libre", "Free", std::nullopt},
    {"ratio_1_1", "1:1", "1:1", 1.0f},
    {"ratio_4_3", "4:3", "4:3", 1.3333334f},
    {"ratio_16_9", "16:9", "16:9", 1.7777778f},
    {"ratio_a4", "A4", "A4", 0.7070707f},
}};

// The App keeps the straighten angle in radians while the slider works in degrees: 0.1 rad is
// shown as 5.7°, and a slider moved to 10° is stored as about 0.1745 rad.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

void crop_rows(BarRow& row) {
  App& app = row.app();
  row.separator();
  // Passed as a width to the label, so that "Ratio:" is not left alone at the end of a line
  // without its first choice.
  const std::string_view first = tr(kCropRatios[0].fr, kCropRatios[0].en);
  row.label(tr("Ratio :", "Ratio:"), text_width(first));
  // An empty optional equals another empty one, so "Free" shows as selected while no ratio is set.
  for (const CropRatio& ratio : kCropRatios) {
    // Exact equality: the stored ratio is always one of these constants.
    if (row.selectable(tr(ratio.fr, ratio.en), ratio.id, app.crop_ratio == ratio.value)) {
      app.crop_ratio = ratio.value;
    }
  }
  row.separator();
  row.label(tr("Redressement :", "Straighten:"), kBarSliderWidth);
  // Written back only when moved: a round trip through degrees would drift.
  float degrees = app.crop_straighten * kDegreesPerRadian;
  if (row.slider("straighten", degrees, -45.0f, 45.0f, "%.1f°")) {
    app.crop_straighten = degrees * kRadiansPerDegree;
  }
  // Must directly follow the slider: the hover text belongs to the item drawn last.
  row.hover(
      tr("Redresse l'horizon de l'image recadrée", "Straighten the horizon of the cropped image"));
}

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const SelectionControl> selection_controls() { return kControls; }

void selection_options_bar(BarRow& row) {
  App& app = row.app();
  for (size_t i = 0; i < kControls.size(); ++i) {
    const SelectionControl& c = kControls[i];
    switch (c.kind) {
      case Kind::Separator:
        row.separator();
        break;
      case Kind::Label: {
        // Kept on one line with the button after it.
        const SelectionControl& next = kControls[i + 1];
        row.label(tr(c.fr, c.en), button_width(tr(next.fr, next.en)));
        break;
      }
      case Kind::Button: {
        // With one element selected the order buttons are enabled and "Merge to image" is not. The
        // size is read again for each button, so a command that changes the selection affects the
        // buttons after it at once.
        const bool enabled = app.selection.size() >= c.min_selected;
        const bool clicked = row.button(tr(c.fr, c.en), c.id, enabled);
        row.hover(platform_shortcut_text(tr(c.hover_fr, c.hover_en)));
        // Run after the hover text has been attached to the button, because the command is free to
        // change the App.
        if (clicked) c.action(app);
        break;
      }
    }
  }
  if (app.crop_mode) crop_rows(row);
}

}  // namespace morv
