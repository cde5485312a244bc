// The Select tool's options bar on a headless toolkit context: its controls
// in order with their texts, hover texts and enabled rules, and the crop rows.
#include "ui/toolbar/selection_options_bar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/jobs/long_job.hpp"
#include "model/image.hpp"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Checks the Select tool's options bar through the widgets recorded in the top window. `kBar` is
// the expected bar from left to right, and the first test compares it with the recorded one by
// index, in both languages and with none, one and two elements selected. The other tests click the
// controls on the document made by `prepare`, and read the effect from a command hook, the status
// message or the crop fields. Each change to the selection is followed by a frame, because the
// enabled states are settled when the bar is drawn.
constexpr std::string_view kTop = "##morv_top";

struct Expected {
  const char* fr;
  const char* en;
  const char* hover_fr;  // converted key chords; null for a label
  const char* hover_en;
  // The smallest selection that enables the control. With one element selected, "Devant" (1) is
  // enabled and "Fusionner en image" (2) is not. Labels have no hover text and their state is not
  // compared.
  uint32_t min_selected;
};

constexpr const char* kUpFr =
    "Augmente la résolution native (Lanczos3) sans changer la taille affichée";
constexpr const char* kUpEn =
    "Increases native resolution (Lanczos3) without changing the displayed size";

// The order of the rows matters, as they are matched with the recorded widgets by position. A
// missing or additional widget shifts everything after it.
const std::vector<Expected> kBar{
    {"Ordre :", "Order:", nullptr, nullptr, 0},
    {"Devant", "Front", "Premier plan (Ctrl+Shift+])", "Bring to front (Ctrl+Shift+])", 1},
    {"Avancer", "Forward", "Avancer (Ctrl+])", "Bring forward (Ctrl+])", 1},
    {"Reculer", "Backward", "Reculer (Ctrl+[)", "Send backward (Ctrl+[)", 1},
    {"Fond", "Back", "Arrière-plan (Ctrl+Shift+[)", "Send to back (Ctrl+Shift+[)", 1},
    {"Fusionner en image", "Merge to image",
     "Aplatit les éléments sélectionnés en une seule image, à leur place",
     "Flattens the selected elements into a single image, in place", 2},
    {"Nouveau calque", "New layer",
     "Déplace les éléments sélectionnés vers un nouveau calque dédié",
     "Moves the selected elements to a new dedicated layer", 2},
    {"Aligner", "Align", "Images côte à côte (comparer)", "Images side by side (compare)", 0},
    {"Rogner", "Crop", "Recadrer l'image sélectionnée", "Crop the selected image", 0},
    {"🩹 Supprimer un objet", "🩹 Remove object",
     "Glisse un rectangle sur un objet de l'image pour l'effacer (remplissage par diffusion)",
     "Drag a rectangle over an object in the image to erase it (diffusion fill)", 0},
    {"👁 Yeux rouges", "👁 Red eye", "Glisse un rectangle sur l'œil à corriger",
     "Drag a rectangle over the eye to fix", 0},
    {"✨ Retouche peau", "✨ Skin smoothing", "Glisse un rectangle sur la zone de peau à adoucir",
     "Drag a rectangle over the skin area to soften", 0},
    {"Suréchantillonner :", "Upscale:", nullptr, nullptr, 0},
    {"2×", "2×", kUpFr, kUpEn, 0},
    {"3×", "3×", kUpFr, kUpEn, 0},
    {"4×", "4×", kUpFr, kUpEn, 0},
};

// The recorded widgets of the top area from `first` on, `count` of them.
std::vector<RecordedWidget> bar_widgets(const UiDriver& ui, std::string_view first, size_t count) {
  std::vector<RecordedWidget> out;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.window != kTop) continue;
    // Only the start is matched by label; once something is collected, whatever follows in this
    // window is taken. If the window runs out early, the result is shorter than `count`, so
    // callers check its size or its labels.
    if (out.empty() && w.label != first) continue;
    out.push_back(w);
    if (out.size() == count) break;
  }
  return out;
}

// A document with two images and a stroke on the active layer, Select current.
void prepare(App& app) {
  app.tool = Tool::Select;
  Layer& layer = app.document.layers[app.document.active_layer];
  // Gives image 1 the position (20, 20) and z 1, and image 2 the position (40, 20) and z 2. The
  // pixels are 2 × 2 with four bytes each, hence 16 values.
  for (uint64_t id : {1, 2}) {
    layer.images.push_back(ImageItem{.id = id,
                                     .pos = {float(id) * 20, 20},
                                     .size = {4, 4},
                                     .z = double(id),
                                     .pixels = make_pixels(2, 2, std::vector<uint8_t>(16, 200))});
  }
  // The stroke lies on top with z 3, and lets the tests select something that is not an image.
  layer.strokes = {Stroke{.id = 3, .points = {{{5, 5}, 2}, {{9, 9}, 2}}, .z = 3.0}};
  // The ids 1 to 3 are given by hand, so the counter has to start after them or a new element
  // would share an id.
  app.next_element_id = 4;
}

TEST(SelectionOptionsBar, ControlsInOrderWithTheirTextsHoversAndEnabledRules) {
  for (Language language : {Language::Fr, Language::En}) {
    UiDriver ui;
    set_current_language(language);
    App& app = ui.app();
    prepare(app);
    const bool fr = language == Language::Fr;
    for (uint32_t count : {0u, 1u, 2u}) {
      SCOPED_TRACE(std::to_string(count) + (fr ? " fr" : " en"));
      app.selection.clear();
      // Selects the ids 1 to `count`, so nothing for 0 and both images for 2.
      for (uint64_t id = 1; id <= count; ++id) app.selection.insert(id);
      ui.frame();
      const std::vector<RecordedWidget> got =
          bar_widgets(ui, fr ? "Ordre :" : "Order:", kBar.size());
      // An ASSERT, because the loop below indexes both lists up to the size of `kBar`.
      ASSERT_EQ(got.size(), kBar.size());
      for (size_t i = 0; i < kBar.size(); ++i) {
        EXPECT_EQ(got[i].label, fr ? kBar[i].fr : kBar[i].en) << i;
        if (kBar[i].hover_fr) {
          EXPECT_EQ(got[i].enabled, count >= kBar[i].min_selected) << i;
        }
      }
      EXPECT_FALSE(ui.shown(fr ? "Ratio :" : "Ratio:"));
    }
    // Two elements are still selected from the last round, so the hover texts are read with all
    // the controls enabled.
    for (const Expected& e : kBar) {
      if (!e.hover_fr) continue;
      ui.hover(fr ? e.fr : e.en, kTop);
      EXPECT_EQ(ui.widgets().hover_text(), fr ? e.hover_fr : e.hover_en) << e.en;
    }
  }
}

TEST(SelectionOptionsBar, OrderButtonsPassTheirDirectionAndDisabledOnesIgnoreClicks) {
  UiDriver ui;
  App& app = ui.app();
  prepare(app);
  std::vector<int> calls;
  // The hook records the request in place of the real command, so the elements are not reordered
  // and the undo list has to stay empty.
  app.command_hooks.reorder_element = [&](App&, ReorderRequest r) {
    calls.push_back(static_cast<int>(r));
  };
  ui.frame();
  // Nothing is selected yet, so both buttons are disabled: neither the hook nor the merge may run.
  ui.click("Devant", kTop);
  ui.click("Fusionner en image", kTop);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(app.document.layers[0].images.size(), 2u);

  app.selection.insert(3);
  ui.frame();
  for (const char* label : {"Devant", "Avancer", "Reculer", "Fond"}) ui.click(label, kTop);
  // The buttons from left to right pass the enum values 0 to 3, so two swapped directions would
  // show as a wrong order.
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(app.history.undo_list.empty()) << "the bar adds nothing of its own";

  // With the stroke already selected this makes two elements, the least that merging accepts.
  app.selection.insert(1);
  ui.frame();
  ui.click("Fusionner en image", kTop);
  // Merging runs as a long job, so its message is final only after this call.
  finish_long_job(app);
  EXPECT_EQ(app.status.message, "Éléments fusionnés en une image.");
}

TEST(SelectionOptionsBar, CropRowsComeWithCropModeAndSetRatioAndAngle) {
  UiDriver ui;
  App& app = ui.app();
  prepare(app);
  app.selection.insert(1);
  app.crop_straighten = 0.1234567f;
  ui.frame();
  EXPECT_FALSE(ui.shown("Ratio :"));
  ui.click("Rogner", kTop);
  EXPECT_TRUE(app.crop_mode);
  EXPECT_TRUE(ui.shown("Ratio :")) << "in the frame of the click";
  // Eight widgets cover both crop rows: the label with its five ratios, then the label with its
  // slider.
  const std::vector<RecordedWidget> rows = bar_widgets(ui, "Ratio :", 8);
  std::vector<std::string> labels;
  for (const RecordedWidget& w : rows) labels.push_back(w.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Ratio :", "Libre", "1:1", "4:3", "16:9", "A4",
                                              "Redressement :", "straighten"}));
  struct Case {
    const char* label;
    std::optional<float> ratio;
  };
  // Ratios are width over height, so 4:3 is 1.3333334 and upright A4 is 210 / 297 = 0.7070707.
  // "Libre" comes last, to show that it clears a ratio set before.
  for (const Case& c : {Case{"4:3", 1.3333334f}, Case{"A4", 0.7070707f}, Case{"16:9", 1.7777778f},
                        Case{"1:1", 1.0f}, Case{"Libre", std::nullopt}}) {
    ui.click(c.label, kTop);
    EXPECT_EQ(app.crop_ratio, c.ratio) << c.label;
  }
  // Untouched, the angle never goes through degrees and back.
  app.crop_straighten = 0.1234567f;
  for (int i = 0; i < 3; ++i) ui.frame();
  EXPECT_EQ(app.crop_straighten, 0.1234567f);
  ui.hover("straighten", kTop);
  EXPECT_EQ(ui.widgets().hover_text(), "Redresse l'horizon de l'image recadrée");
  const RecordedWidget slider = ui.find("straighten", kTop);
  // One pixel inside the left end puts the slider at its minimum of −45°, stored in radians: −45 ×
  // π / 180 ≈ −0.785.
  ui.click_at(slider.min_x + 1.0f, slider.centre_y());
  EXPECT_EQ(app.crop_straighten, -45.0f * 0.017453292f);

  // Turned off directly in the app, not through the button: the rows follow the flag, whoever
  // changes it.
  app.crop_mode = false;
  ui.frame();
  EXPECT_FALSE(ui.shown("Ratio :"));
}

}  // namespace
}  // namespace morv
