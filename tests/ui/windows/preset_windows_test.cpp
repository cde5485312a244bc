// The Brush library and Style presets windows driven through the whole
// per-frame step on a headless toolkit context: rows, the requests carried
// out after them, hover texts and the name fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_new.hpp"
#include "io/codecs/png_codec.hpp"
#include "platform/os/file_dialogs.hpp"
#include "prefs/settings_store.hpp"
#include "support/image_tools.hpp"
#include "support/temp_folder.hpp"
#include "support/ui_driver.hpp"
#include "support/written_settings.hpp"
#include "ui/fonts.hpp"
#include "ui/windows/brush_library_window.hpp"
#include "ui/windows/style_presets_window.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// The tests open a preset window through its App flag, work its rows and name field by label, and
// check the App's preset lists, brush values or strokes afterwards. Row labels carry the preset's
// name, as in "Appliquer Ink", so one row can be told from another. Saving takes the current brush
// values or the selected stroke's style, so a test sets those up before it clicks the save button.
// Deletions are also checked in the written settings or in a second App started from them.
class PresetWindowTest : public ::testing::Test {
 protected:
  PresetWindowTest() { ui.app().file_dialogs = dialogs; }
  // Takes the App's own flag by reference, so one helper opens either window.
  void open(bool& flag) {
    flag = true;
    settle();
  }
  // The windows fit their content and stay centred: after a change they take
  // a few frames to settle where the next click will find their widgets.
  void settle() {
    for (int i = 0; i < 3; ++i) ui.frame();
  }
  // One frame after the click is enough for the checks that follow. The layout may still be moving
  // then, which is why the next click() settles first.
  void click(std::string_view label) {
    settle();
    ui.click(label);
    ui.frame();
  }
  // The click gives the field the focus; the typed text goes to whatever holds it.
  void type_into(std::string_view field, const char* text) {
    click(field);
    ui.type(text);
  }
  std::string hover_text(std::string_view label) {
    settle();
    ui.hover(label);
    return ui.widgets().hover_text();
  }
  App& app() { return ui.app(); }

  UiDriver ui;
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  testing::TempFolder dir;
};

TEST_F(PresetWindowTest, BrushLibraryAppliesSavesAndDeletesFromItsRows) {
  open(app().brush_library_open);
  for (const char* name : {"Feutre", "Crayon fin", "Aquarelle douce", "Calligraphie"}) {
    EXPECT_TRUE(ui.shown(name)) << name;
  }
  EXPECT_TRUE(ui.shown("Préréglages fournis :"));
  EXPECT_TRUE(ui.shown("Aucun pinceau enregistré pour l'instant."));
  const RecordedWidget window = ui.find("🖌 Bibliothèque de brosses");
  EXPECT_GE(window.max_x - window.min_x, 320.0f);

  // Kept for comparison: applying a preset changes the brush values but must leave the chosen tool
  // alone.
  const Tool tool = app().tool;
  click("Appliquer Feutre");
  EXPECT_EQ(app().brush_width, 6.0f);
  EXPECT_EQ(app().hardness, 1.0f);
  EXPECT_EQ(app().stabilization, 0.3f);
  EXPECT_EQ(app().pressure_strength, 0.6f);
  EXPECT_EQ(app().status.message, "Pinceau appliqué « Feutre ».");
  EXPECT_FALSE(app().status.error);
  EXPECT_EQ(app().tool, tool);

  // The spaces around the name are dropped on saving, since the row is found below as plain "Ink".
  // The width saved with it is the 6 that Feutre has just set.
  type_into("brush_name", "  Ink  ");
  click("Enregistrer");
  EXPECT_EQ(app().status.message, "Pinceau enregistré.");
  // The field is emptied by the save, so the next name typed does not run on from this one.
  EXPECT_TRUE(app().brush_preset_name_input.empty());
  // The two saved presets must differ in a value. With Ink at 6 and Pale at 2, the width shows
  // which row's button answered.
  app().brush_width = 2.0f;
  type_into("brush_name", "Pale");
  click("Enregistrer");
  EXPECT_FALSE(ui.shown("Aucun pinceau enregistré pour l'instant."));
  ASSERT_EQ(app().brush_presets.size(), 2u);

  // The second row's button answers too: each row has its own id.
  click("Appliquer Ink");
  EXPECT_EQ(app().brush_width, 6.0f);
  click("Appliquer Pale");
  EXPECT_EQ(app().brush_width, 2.0f);
  EXPECT_EQ(hover_text("🗑 Pale"), "Supprimer");
  // A marker text: deleting a preset reports nothing, so it must still be there after the click.
  app().set_status("before");
  click("🗑 Pale");
  ASSERT_EQ(app().brush_presets.size(), 1u);
  EXPECT_EQ(app().brush_presets[0].name, "Ink");
  // The deletion has to reach the stored settings as well as the list in memory.
  EXPECT_EQ(testing::written_settings(ui.app()).brush_presets, app().brush_presets);
  EXPECT_EQ(app().status.message, "before");
  EXPECT_FALSE(ui.shown("Pale"));

  click("Fermer");
  EXPECT_FALSE(app().brush_library_open);
}

TEST_F(PresetWindowTest, BrushLibraryImportsPresetsAndAStampAndShowsItsHoverTexts) {
  open(app().brush_library_open);
  EXPECT_EQ(hover_text("Enregistrer"),
            "Enregistre l'épaisseur, la dureté, la stabilisation et la pression courantes");
  EXPECT_EQ(hover_text("brush_name"),
            "Enregistre l'épaisseur, la dureté, la stabilisation et la pression courantes");
  EXPECT_EQ(hover_text("Importer une image comme brosse…"),
            "Luminance de l'image = couverture, remplace la formule de couverture circulaire");

  const std::string file = dir / "brushes.json";
  // An empty JSON list is a valid import that adds nothing, so the message counts 0 and is not an
  // error.
  testing::write_bytes(file, {'[', ']'});
  dialogs->script(file);
  click("Importer…");
  EXPECT_EQ(app().status.message, "0 pinceau(x) importé(s).");

  EXPECT_FALSE(ui.shown("Retirer"));
  // A single opaque green pixel, so the stamp's coverage is one byte that can be checked exactly.
  testing::write_bytes(dir / "tip.png", *encode_png_rgba(1, 1, std::vector<uint8_t>{0, 255, 0, 255}));
  dialogs->script(dir / "tip.png");
  click("Importer une image comme brosse…");
  EXPECT_EQ(app().status.message, "Tampon de brosse importé.");
  ASSERT_TRUE(app().brush_stamp);
  // Full green gives 150, about 0.59 of 255, so the coverage is a weighted luminance. A plain
  // average of the three channels would give 85.
  EXPECT_EQ(app().brush_stamp->coverage, std::vector<uint8_t>{150});
  EXPECT_TRUE(ui.shown("Retirer"));
  click("Retirer");
  EXPECT_FALSE(app().brush_stamp);
  EXPECT_FALSE(ui.shown("Retirer"));
}

TEST_F(PresetWindowTest, StylePresetsSaveApplyAndDeleteFromTheirRows) {
  Layer& layer = app().document.layers[0];
  // The strokes differ in both colour and width, so an applied style can be recognised by either.
  Stroke red{.id = 1, .points = {{{1, 1}, 4}}, .color = {200, 0, 0, 255}, .base_width = 4};
  Stroke blue{.id = 2, .points = {{{5, 5}, 2}}, .color = {0, 0, 200, 255}, .base_width = 2};
  layer.strokes = {red, blue};
  open(app().style_presets_open);
  EXPECT_TRUE(ui.shown("Aucun preset enregistré pour l'instant."));
  const RecordedWidget window = ui.find("🎨 Presets de style");
  EXPECT_GE(window.max_x - window.min_x, 300.0f);
  EXPECT_EQ(hover_text("Enregistrer"),
            "Enregistre le style (couleur, épaisseur, remplissage, dégradé) de l'élément "
            "sélectionné");

  // Enter in the field saves nothing; the text stays for the button.
  app().selection.insert(1);
  type_into("style_name", "  Red  ");
  ui.press_enter();
  EXPECT_TRUE(app().style_presets.empty());
  click("Enregistrer");
  EXPECT_EQ(app().status.message, "Preset de style enregistré.");
  EXPECT_TRUE(app().style_preset_name_input.empty());
  // The selection is replaced and not extended, so "Blue" is taken from stroke 2 alone. Stroke 2
  // then stays selected and is the target of both Apply clicks below.
  app().selection.clear();
  app().selection.insert(2);
  type_into("style_name", "Blue");
  click("Enregistrer");
  ASSERT_EQ(app().style_presets.size(), 2u);

  const RecordedWidget swatch = ui.find("swatch Red");
  EXPECT_EQ(swatch.max_x - swatch.min_x, 16.0f);
  EXPECT_EQ(swatch.max_y - swatch.min_y, 16.0f);
  click("Appliquer Red");
  // Stroke 2 sits at index 1. It was blue and 2 wide, and takes both the colour and the width 4 of
  // the red preset.
  EXPECT_EQ(app().document.layers[0].strokes[1].color, (Rgba{200, 0, 0, 255}));
  EXPECT_EQ(app().document.layers[0].strokes[1].base_width, 4.0f);
  EXPECT_EQ(app().status.message, "Preset appliqué à 1 élément(s).");
  // Going back to blue shows that the second row's button applies its own preset.
  click("Appliquer Blue");
  EXPECT_EQ(app().document.layers[0].strokes[1].color, (Rgba{0, 0, 200, 255}));

  EXPECT_EQ(hover_text("🗑 Red"), "Supprimer");
  click("🗑 Red");
  ASSERT_EQ(app().style_presets.size(), 1u);
  EXPECT_EQ(app().style_presets[0].name, "Blue");
  EXPECT_FALSE(ui.shown("Appliquer Red"));
  // The next start reads the list as it was left.
  flush_settings(app());
  // A second App on the same environment reads what the flush wrote, so equal lists mean that the
  // save, the deletion and the order all survived.
  EXPECT_EQ(app_new(ui.env(), install_interface_fonts)->style_presets, app().style_presets);

  click("Fermer");
  EXPECT_FALSE(app().style_presets_open);
}

}  // namespace
}  // namespace morv
