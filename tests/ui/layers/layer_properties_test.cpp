// The active-layer rows of the layers panel in whole headless frames: their
// order and texts, the locks, opacity, blend, clip, mask and style rows, and
// the one revision every direct change of a layer counts.
#include "ui/layers/layer_properties.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/files/background_saves.hpp"
#include "io/recovery.hpp"
#include "platform/os/clock.hpp"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Limits lookups to the side panel. Entries of an open list lie outside it and are clicked without
// a window name.
constexpr std::string_view kSide = "##morv_side";

// Layers bottom first, ids 1, 2, 3, … the top one active.
void set_layers(App& app, std::initializer_list<const char*> names) {
  // Clearing first makes the ids start at 1, since each id is the number of layers present plus
  // one.
  app.document.layers.clear();
  for (const char* name : names)
    app.document.layers.emplace_back(name, app.document.layers.size() + 1);
  // At least one name is needed: with none, the unsigned subtraction would wrap round to a huge
  // index.
  app.document.active_layer = app.document.layers.size() - 1;
}

// Built in place: a moved temporary trips the optimiser's uninitialised-use
// warning in the sanitizer build.
void set_solid_fill(Layer& layer, Rgba color) {
  // The new fill starts as a solid colour, so std::get finds the alternative it asks for.
  layer.fill.emplace();
  std::get<LayerFill::Solid>(layer.fill->value).color = color;
}

// Tall enough for every row of an adjustment layer with styles.
struct TallUi : UiDriver {
  TallUi() : UiDriver(std::string("{}"), 1100.0f, 1000.0f) {}
};

// Ctrl+click makes the slider a text field; the typed value lands with Enter.
void set_opacity_to(UiDriver& ui, const char* typed) {
  // Ctrl is held for the click only. The toolkit drops characters typed while it is down, so it is
  // let go before the text. The value is a percentage: "37" stands for 0.37.
  ui.set_modifiers(false, true);
  ui.click("layer_opacity", kSide);
  ui.set_modifiers(false, false);
  ui.type(typed);
  ui.press_enter();
}

// A horizontal drag in four frames: arrive, press, move while held, release at the same place.
void press_drag_release(UiDriver& ui, float x0, float y, float x1) {
  ui.pointer_frame(x0, y, false);
  ui.pointer_frame(x0, y, true);
  ui.pointer_frame(x1, y, true);
  ui.pointer_frame(x1, y, false);
}

// Gives the top edge of each widget in the order of the labels. Callers test that the result is
// sorted; equal values pass, so widgets may share a line.
std::vector<float> tops(const UiDriver& ui, std::initializer_list<std::string_view> labels) {
  std::vector<float> ys;
  for (std::string_view l : labels) ys.push_back(ui.find(l, kSide).min_y);
  return ys;
}

TEST(ActiveLayerRows, InOrderInBothLanguages) {
  TallUi ui;
  App& app = ui.app();
  set_layers(app, {"Fond", "Remplissage", "Réglage"});
  set_solid_fill(app.document.layers[1], {10, 20, 30, 255});
  app.document.layers[2].adjustment = Adjustment{Adjustment::HueSaturation{}};
  app.document.layers[2].mask.emplace();
  // Two styles, so the order test can also see that the rows of the first end before the second
  // begins.
  app.document.layers[2].styles = {LayerStyle::default_drop_shadow(),
                                   LayerStyle::default_inner_glow()};
  // Identifiers such as "layer_opacity" and "blend" are the same in both passes; only the texts
  // shown change with the language.
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    const bool fr = language == Language::Fr;
    // Set in each pass, because the second half of the pass makes the fill layer active.
    app.document.active_layer = 2;
    ui.frame();
    const std::vector<float> ys =
        tops(ui, {fr ? "Calque actif :" : "Active layer:", "active_layer_name", "🔒 Position",
                  fr ? "🔒 Transparence" : "🔒 Transparency", "layer_opacity", "blend",
                  fr ? "Écrêter sur le calque du dessous" : "Clip to layer below",
                  fr ? "Réglage" : "Adjustment", "param:0", "param:2",
                  fr ? "Retirer le masque" : "Remove mask", fr ? "Éditer le masque" : "Edit mask",
                  "add_style", fr ? "Ombre portée" : "Drop shadow", "style:0:blur",
                  fr ? "Lueur interne" : "Inner glow", "style:1:blur"});
    EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end())) << fr;
    EXPECT_TRUE(ui.shown(fr ? "Teinte" : "Hue", kSide));
    EXPECT_TRUE(ui.shown(fr ? "Opacité" : "Opacity", kSide));
    EXPECT_TRUE(ui.shown(fr ? "Fusion" : "Blend", kSide));
    EXPECT_TRUE(ui.shown("Styles", kSide));
    EXPECT_TRUE(ui.shown("blend:Normal", kSide));
    // The middle layer's name is a French heading too; this lookup finds neither a fill row nor
    // that name under the exact label on its own.
    EXPECT_FALSE(ui.shown(fr ? "Remplissage" : "Fill", kSide));

    app.document.active_layer = 1;
    ui.frame();
    const std::vector<float> fill_ys =
        tops(ui, {fr ? "Écrêter sur le calque du dessous" : "Clip to layer below",
                  fr ? "Remplissage" : "Fill", fr ? "Uni" : "Solid", "fill_color",
                  fr ? "Ajouter un masque" : "Add mask", "add_style"});
    EXPECT_TRUE(std::is_sorted(fill_ys.begin(), fill_ys.end())) << fr;
    // This layer has no mask, so the row offers to add one and the edit box is missing.
    EXPECT_FALSE(ui.shown(fr ? "Éditer le masque" : "Edit mask", kSide));
  }
  // Nothing of the section passes the narrow panel's right edge (the
  // collapsible History header below it spans the window, as the toolkit
  // draws section headers).
  const RecordedWidget field = ui.find("active_layer_name", kSide);
  // The name field serves as the measure of the usable width, and half a pixel is allowed for
  // rounding. These are the widgets of the last frame, drawn in English with the fill layer
  // active.
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.window == kSide && w.min_y >= field.min_y && w.label != "History" &&
        w.label != "Historique") {
      EXPECT_LE(w.max_x, field.max_x + 0.5f) << w.label;
    }
  }
}

TEST(ActiveLayerRows, LocksOpacityBlendAndClip) {
  UiDriver ui;
  App& app = ui.app();
  set_layers(app, {"Fond", "Haut"});
  // Shown as 37 %, so any silent rounding to the displayed value would turn 0.374 into 0.37 and be
  // seen.
  app.document.layers[1].opacity = 0.374f;
  ui.frame();
  ui.click("🔒 Position", kSide);
  EXPECT_TRUE(app.document.layers[1].lock_position);
  EXPECT_EQ(ui.widgets().hover_text(), kPositionLockRowHover.fr);
  ui.click("🔒 Transparence", kSide);
  EXPECT_TRUE(app.document.layers[1].lock_alpha);
  EXPECT_EQ(ui.widgets().hover_text(), kAlphaLockRowHover.fr);
  EXPECT_EQ(app.document.layers[1].opacity, 0.374f) << "kept until the slider moves";

  set_opacity_to(ui, "37");
  EXPECT_EQ(app.document.layers[1].opacity, 0.374f) << "37 is what it shows: no change";
  // The detour over 80 is needed because typing 37 over a shown 37 changes nothing. Coming from
  // 80, the same text is a real change and stores 0.37 exactly.
  set_opacity_to(ui, "80");
  set_opacity_to(ui, "37");
  EXPECT_EQ(app.document.layers[1].opacity, 0.37f);

  ui.click("blend", kSide);
  ui.frame();  // the list takes its place in its first frame
  ui.click("Produit");
  EXPECT_EQ(app.document.layers[1].blend, BlendMode::Multiply);
  ui.frame();
  EXPECT_TRUE(ui.shown("blend:Produit", kSide));
  app.undo();
  EXPECT_EQ(app.document.layers[1].blend, BlendMode::Normal) << "one step";
  // Multiply has to be the current mode again before the list is opened for the check that picking
  // it changes nothing.
  app.redo();
  ui.click("blend", kSide);
  ui.frame();
  // Read while the list is already open, so only the pick itself can move the number.
  const uint64_t revision = app.history.revision;
  ui.click("Produit");
  EXPECT_EQ(app.history.revision, revision) << "the current mode changes nothing";

  // Clip: enabled with a layer below, greyed and deaf at the bottom, where a
  // flag read from a file stays ticked.
  const char* clip = "Écrêter sur le calque du dessous";
  ui.click(clip, kSide);
  EXPECT_TRUE(app.document.layers[1].clip);
  EXPECT_EQ(ui.widgets().hover_text(), kClipHover.fr);
  app.document.active_layer = 0;
  // The flag is set directly, since the greyed box cannot be ticked by hand. The click below must
  // not clear it either.
  app.document.layers[0].clip = true;
  ui.frame();
  EXPECT_FALSE(ui.find(clip, kSide).enabled);
  ui.click(clip, kSide);
  EXPECT_TRUE(app.document.layers[0].clip);
  EXPECT_EQ(ui.widgets().hover_text(), kClipHover.fr) << "shown on the greyed row too";
  // Makes the bottom layer an adjustment, for which the clip row explains itself with another
  // hover text.
  app.document.layers[0].adjustment = Adjustment::default_levels();
  // The adjustment's rows move the clip row down, and the scroll bar they
  // bring narrows it a frame later.
  ui.frame();
  ui.frame();
  ui.hover(clip, kSide);
  EXPECT_EQ(ui.widgets().hover_text(), kClipAdjustmentHover.fr);
}

TEST(ActiveLayerRows, AnOpenListSurvivesTheLanguageSwitch) {
  UiDriver ui;
  App& app = ui.app();
  set_layers(app, {"Fond", "Haut"});
  ui.frame();
  ui.click("blend", kSide);
  ui.frame();
  EXPECT_TRUE(ui.shown("Produit"));
  // Switched while the list is open. The list has to keep its identity apart from its texts, or it
  // would close here and the next lookup would fail.
  set_current_language(Language::En);
  ui.frame();
  EXPECT_TRUE(ui.shown("Multiply")) << "same widget, other texts";
  ui.click("Multiply");
  EXPECT_EQ(app.document.layers[1].blend, BlendMode::Multiply);
  // The language is shared beyond this test, so French is put back.
  set_current_language(Language::Fr);
}

TEST(ActiveLayerRows, MaskRowAddsRemovesAndShowsEditMaskAFrameLater) {
  // Tall enough for the mask row to lie in the panel's view unscrolled.
  UiDriver ui(std::string("{}"), 1100.0f, 1000.0f);
  App& app = ui.app();
  set_layers(app, {"Fond", "Haut"});
  ui.frame();
  const uint64_t revision = app.history.revision;
  // The button is pressed and released by hand, frame by frame, so that the checks below see
  // exactly the frame in which the click lands.
  const RecordedWidget add = ui.find("Ajouter un masque", kSide);
  ui.pointer_frame(add.centre_x(), add.centre_y(), false);
  ui.pointer_frame(add.centre_x(), add.centre_y(), true);
  ui.pointer_frame(add.centre_x(), add.centre_y(), false);
  ASSERT_TRUE(app.document.layers[1].mask);
  EXPECT_TRUE(app.document.layers[1].mask->empty());
  EXPECT_TRUE(app.mask_edit_mode);
  // The click does two things, adding an empty mask and turning on mask editing, but the document
  // changes once.
  EXPECT_EQ(app.history.revision, revision + 1) << "one revision, not two";
  EXPECT_FALSE(ui.shown("Éditer le masque", kSide)) << "not in the click's frame";
  ui.frame();
  EXPECT_TRUE(ui.shown("Retirer le masque", kSide));
  EXPECT_TRUE(ui.shown("Éditer le masque", kSide));

  ui.click("Éditer le masque", kSide);
  EXPECT_FALSE(app.mask_edit_mode);
  EXPECT_EQ(ui.widgets().hover_text(), kEditMaskHover.fr);
  ui.click("Éditer le masque", kSide);
  EXPECT_TRUE(app.mask_edit_mode);
  // The layer is noted by its id, not its position: the top layer has id 2 and index 1.
  EXPECT_EQ(app.mask_edit_layer, 2u);

  const RecordedWidget remove = ui.find("Retirer le masque", kSide);
  ui.pointer_frame(remove.centre_x(), remove.centre_y(), true);
  ui.pointer_frame(remove.centre_x(), remove.centre_y(), false);
  EXPECT_FALSE(app.document.layers[1].mask);
  EXPECT_FALSE(app.mask_edit_mode);
  EXPECT_TRUE(ui.shown("Éditer le masque", kSide)) << "once more in the click's frame";
  // Switching mask editing off and on in between left no step: it changes how the application
  // works, not the document.
  ASSERT_EQ(app.history.undo_list.size(), 2u) << "added, then removed";
  ui.frame();
  EXPECT_FALSE(ui.shown("Éditer le masque", kSide));
  app.undo();
  EXPECT_TRUE(app.document.layers[1].mask);
}

TEST(ActiveLayerRows, StylesAddedEditedAndRemovedAfterTheLoop) {
  TallUi ui;
  App& app = ui.app();
  set_current_language(Language::En);
  set_layers(app, {"Fond", "Haut"});
  ui.frame();
  // The first kind comes twice, so that there are two equal shadows and an edit of one can be told
  // from the other.
  for (const char* kind : {"Drop shadow", "Drop shadow", "Inner glow"}) {
    ui.click("add_style", kSide);
    ui.frame();
    ui.click(kind);
    ui.frame();
    // "Stroke" is an entry of the list that no style on this layer uses, so finding it would mean
    // the list is still open.
    EXPECT_FALSE(ui.shown("Stroke")) << "the list closes after a click";
  }
  std::vector<LayerStyle>& styles = app.document.layers[1].styles;
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_EQ(styles[0], LayerStyle::default_drop_shadow());
  EXPECT_EQ(styles[2], LayerStyle::default_inner_glow());
  EXPECT_TRUE(ui.shown("Inner glow", kSide));

  EXPECT_EQ(app.history.undo_list.size(), 3u) << "one step per style added";

  // Offset X: 0.5 per pixel of pointer movement, no bound. The drag is one
  // step, recorded at the release only.
  const RecordedWidget offset = ui.find("style:1:offset_x", kSide);
  ui.pointer_frame(offset.centre_x(), offset.centre_y(), false);
  ui.pointer_frame(offset.centre_x(), offset.centre_y(), true);
  ui.pointer_frame(offset.centre_x() + 4.0f, offset.centre_y(), true);
  ui.pointer_frame(offset.centre_x() + 10.0f, offset.centre_y(), true);
  EXPECT_EQ(app.history.undo_list.size(), 3u) << "nothing while held";
  ui.pointer_frame(offset.centre_x() + 10.0f, offset.centre_y(), false);
  // The default offset is 4 and the pointer moved 10 pixels in all, so 4 + 10 × 0.5 = 9. The first
  // shadow keeps its 4, which shows that the drag reached only the second.
  EXPECT_FLOAT_EQ(std::get<LayerStyle::DropShadow>(styles[1].value).offset.x, 9.0f);
  EXPECT_FLOAT_EQ(std::get<LayerStyle::DropShadow>(styles[0].value).offset.x, 4.0f);
  ASSERT_EQ(app.history.undo_list.size(), 4u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Layer properties");
  // Blur clamps to 30.
  const RecordedWidget blur = ui.find("style:1:blur", kSide);
  // Ends 80 pixels past the slider, far more than needed to reach the upper limit.
  press_drag_release(ui, blur.centre_x(), blur.centre_y(), blur.max_x + 80.0f);
  EXPECT_FLOAT_EQ(std::get<LayerStyle::DropShadow>(styles[1].value).blur, 30.0f);
  EXPECT_EQ(app.history.undo_list.size(), 5u);

  // The removal lands after the loop, in the click's frame: the rows drawn
  // in that frame still show three styles.
  const RecordedWidget remove = ui.find("style:0:remove", kSide);
  ui.pointer_frame(remove.centre_x(), remove.centre_y(), false);
  ui.pointer_frame(remove.centre_x(), remove.centre_y(), true);
  ui.pointer_frame(remove.centre_x(), remove.centre_y(), false);
  EXPECT_TRUE(ui.shown("style:2:blur", kSide));
  ASSERT_EQ(styles.size(), 2u);
  // The shadow moved to 9 was the second and is now the first, so the right one was taken out.
  EXPECT_FLOAT_EQ(std::get<LayerStyle::DropShadow>(styles[0].value).offset.x, 9.0f);
  EXPECT_EQ(ui.widgets().hover_text(), kRemoveStyleHover.en);
  // Three styles added, the offset drag, the blur drag and the removal make six.
  EXPECT_EQ(app.history.undo_list.size(), 6u);

  // Undo takes back the removal, then the blur drag as a whole.
  app.undo();
  // The removed style returns to the front, so the edited shadow is at index 1 again.
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_FLOAT_EQ(std::get<LayerStyle::DropShadow>(styles[1].value).blur, 30.0f);
  app.undo();
  // The second undo takes back the blur alone. The offset stays at 9 because its drag was a step
  // of its own.
  EXPECT_EQ(std::get<LayerStyle::DropShadow>(styles[1].value).blur,
            std::get<LayerStyle::DropShadow>(LayerStyle::default_drop_shadow().value).blur);
  EXPECT_FLOAT_EQ(std::get<LayerStyle::DropShadow>(styles[1].value).offset.x, 9.0f);
}

TEST(ActiveLayerRows, StrokeWidthClampsToTwenty) {
  TallUi ui;
  App& app = ui.app();
  set_layers(app, {"Fond"});
  app.document.layers[0].styles = {LayerStyle::default_stroke()};
  ui.frame();
  const RecordedWidget width = ui.find("style:0:width", kSide);
  // Pulled 50 pixels past the end, so the limit decides the width.
  press_drag_release(ui, width.centre_x(), width.centre_y(), width.max_x + 50.0f);
  EXPECT_FLOAT_EQ(std::get<LayerStyle::Stroke>(app.document.layers[0].styles[0].value).width,
                  20.0f);
}

// A direct change made in the panel is one undo step and one revision, so
// the autosave and the unsaved-changes test see it; an idle frame none.
TEST(PanelRevision, OneStepPerChangeNoneWhenIdle) {
  TallUi ui;
  App& app = ui.app();
  set_layers(app, {"Fond", "Remplissage", "Courbes"});
  // NaN is not equal to itself, so a plain comparison of the layer with its earlier state would
  // report a change in each frame. Idle frames must still count none.
  app.document.layers[0].opacity = std::numeric_limits<float>::quiet_NaN();
  // Uneven bytes, so a conversion to another form and back that loses precision would alter at
  // least one of them.
  set_solid_fill(app.document.layers[1], {7, 77, 177, 99});
  Adjustment::CurvesFree curves;
  // Points out of order and two with the same input 50, as a file could hold them: drawing has to
  // cope without putting them in order.
  curves.master = {{200, 10}, {50, 60}, {50, 70}, {255, 255}};
  app.document.layers[2].adjustment = Adjustment{curves};
  app.document.layers[2].styles = {LayerStyle::default_outer_glow()};
  ui.frame();
  // A full copy, taken after the first frame, to compare the layers with once the idle frames are
  // over.
  const Document before = app.document;
  const uint64_t revision = app.history.revision;
  for (int i = 0; i < 10; ++i) ui.frame();
  EXPECT_EQ(app.history.revision, revision) << "idle frames";
  EXPECT_EQ(app.document.layers[2].adjustment, before.layers[2].adjustment)
      << "drawing alone never sorts a list";
  // The fill's controls are drawn only for the active layer, so its colour needs idle frames of
  // its own.
  app.document.active_layer = 1;
  for (int i = 0; i < 3; ++i) ui.frame();
  EXPECT_EQ(app.document.layers[1].fill, before.layers[1].fill) << "no byte drift";
  EXPECT_EQ(app.history.revision, revision);

  struct Case {
    const char* name;
    std::function<void()> act;
  };
  // The number of undo steps expected so far. It stands before the cases because the last one
  // captures it by reference and reads it when run.
  size_t steps = 0;
  const Case cases[] = {
      {"position lock", [&] { ui.click("🔒 Position", kSide); }},
      {"visibility switch", [&] { ui.click("visibility:1", kSide); }},
      {"lock switch", [&] { ui.click("lock:1", kSide); }},
      {"colour tag", [&] {
         ui.click("tag:2", kSide);
         ui.click("swatch:3");
       }},
      {"name typed, then the field left", [&] {
         ui.click("active_layer_name", kSide);
         ui.type("x");
         ui.type("y");
         // Draws one more frame with the text already typed and the field still focused, which
         // must not record anything yet.
         ui.frame();
         EXPECT_EQ(app.history.undo_list.size(), steps) << "nothing while typing";
         ui.click("Calques", kSide);  // the name field lets go of the focus
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t at = app.history.revision;
    c.act();
    // One more frame, so a change that lands late is counted and a second revision for the same
    // change would show.
    ui.frame();
    EXPECT_EQ(app.history.revision, at + 1);
    EXPECT_EQ(app.history.undo_list.size(), ++steps);
  }
  // Only the length is compared: where the two letters go in depends on where the click put the
  // cursor.
  EXPECT_EQ(app.document.layers[1].name.size(), std::string("Remplissagexy").size());
  app.undo();
  EXPECT_EQ(app.document.layers[1].name, "Remplissage") << "the typing is one step";
}

TEST(PanelRevision, TheAutosaveWritesAnOpacityChange) {
  UiDriver ui;
  App& app = ui.app();
  FakeClock clock;
  clock.monotonic = 1000.0;
  app.clock = &clock;
  // The autosave's time starts level with the false clock, so no time has passed until the test
  // moves the clock on.
  app.autosave_clock = clock.monotonic;
  ui.frame();
  set_opacity_to(ui, "37");
  EXPECT_EQ(app.document.layers[0].opacity, 0.37f);
  EXPECT_EQ(app.history.undo_list.size(), 1u);
  // Moves time on by 30 seconds without waiting; the next frame sees the interval as over and
  // starts the save.
  clock.monotonic += 30.0;
  ui.frame();
  finish_background_save(app);  // the autosave writes from a background job
  // The file is found under this run's own recovery name, and can be read only after the
  // background job has finished.
  const auto written = read_whole_file(*recovery_path(ui.env(), app.recovery.own_name));
  ASSERT_TRUE(written);
  EXPECT_NE(written->find("\"opacity\":0.37"), std::string::npos);
}

}  // namespace
}  // namespace morv
