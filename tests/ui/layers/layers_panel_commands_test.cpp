// The layers panel's command rows, filter row, group headers, element list
// and history section, drawn in whole frames on a headless toolkit context.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_settings.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/history_jump.hpp"
#include "app/jobs/long_job.hpp"
#include "jobs/one_slot_job.hpp"
#include "support/ui_driver.hpp"
#include "ui/layers/element_list.hpp"
#include "ui/layers/history_list.hpp"
#include "ui/layers/panel_commands.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Drives the side panel the way a user would and checks both what is drawn and what changes in the
// document. Each test writes the starting state straight into the App, lets UiDriver draw frames
// or send clicks and keys, then looks widgets up by label inside the kSide window. Those records
// describe the last frame drawn, so a direct change to the App or the language needs another frame
// before it can be read back. Layers are stored bottom first with ids from 1, so the layer at
// index i has id i + 1 in the documents built by set_layers. Labels are matched in French unless a
// test switches the language, and the tests that do so before a French check switch it back.
constexpr std::string_view kSide = "##morv_side";

// Layers bottom first, ids 1, 2, 3, … the top one active.
void set_layers(App& app, const std::vector<std::string>& names) {
  app.document.layers.clear();
  // The id is taken from the size before the layer goes in, so the first name gets id 1 at index
  // 0.
  for (const std::string& name : names)
    app.document.layers.emplace_back(name, app.document.layers.size() + 1);
  // Keeps the next id past the ones handed out here, so that a layer added later cannot repeat
  // one.
  app.document.next_layer_id = names.size() + 1;
  // Needs at least one name: the size is unsigned and 0 - 1 would wrap to a huge index.
  app.document.active_layer = app.document.layers.size() - 1;
}

// The number in a name equals the id set_layers gives it: "c9" is id 9, at index 8.
std::vector<std::string> numbered(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 1; i <= count; ++i) names.push_back("c" + std::to_string(i));
  return names;
}

// A stroke of one point, hence the "(1 pts)" in the element rows. Only x varies, so a horizontal
// move can be read from that point alone.
Stroke dot(uint64_t id, float x) {
  Stroke s;
  s.id = id;
  s.points = {{{x, 10.0f}, 4.0f}};
  return s;
}

// Buttons are found by their whole label, so the glyph and the space before the word are part of
// the match.
const std::string kAdd = std::string(kAddLayerGlyph) + " Ajouter";
const std::string kDuplicate = std::string(kDuplicateLayerGlyph) + " Dupliquer";
const std::string kDelete = std::string(kDeleteLayerGlyph) + " Supprimer";

TEST(LayerCommandRows, GreyedWhileTheirCommandHasNothingToActOn) {
  UiDriver ui;
  App& app = ui.app();
  const auto enabled = [&](std::string_view label) { return ui.find(label, kSide).enabled; };
  ASSERT_EQ(app.document.layers.size(), 1u);
  EXPECT_TRUE(enabled(kAdd) && enabled(kDuplicate));
  EXPECT_FALSE(enabled(kDelete) || enabled("Aplatir") || enabled("Fusionner"));
  EXPECT_FALSE(enabled("▲ Monter") || enabled("▼ Descendre"));

  ui.click(kAdd, kSide);
  ui.frame();
  ASSERT_EQ(app.document.layers.size(), 2u);
  EXPECT_TRUE(enabled(kDelete) && enabled("Aplatir"));
  EXPECT_FALSE(enabled("▲ Monter")) << "the active layer is the top one";
  // The new layer is at index 1 of 2, so there is one below it to swap or merge with.
  EXPECT_TRUE(enabled("▼ Descendre") && enabled("Fusionner"));

  // Delete on the top of three: the new top becomes active, no status, and
  // one undo brings the layer back at its place.
  ui.click(kAdd, kSide);
  // Emptied so that the check after the delete cannot see a message left by an earlier command.
  app.status = {};
  // A copy, not a reference: it has to keep the three layers while the delete and the undo change
  // the document.
  const auto before = app.document.layers;
  ui.click(kDelete, kSide);
  ASSERT_EQ(app.document.layers.size(), 2u);
  EXPECT_EQ(app.document.active_layer, 1u);
  EXPECT_FALSE(app.status.message);
  app.undo();
  EXPECT_EQ(app.document.layers, before);
  EXPECT_EQ(app.document.active_layer, 2u);

  app.document.active_layer = 0;
  ui.frame();
  EXPECT_FALSE(enabled("▼ Descendre") || enabled("Fusionner"));
  EXPECT_TRUE(enabled("▲ Monter"));
  ui.click("▲ Monter", kSide);
  // The bottom layer has changed places with the one above, and the active index went from 0 to 1
  // with it.
  EXPECT_EQ(app.document.layers[1].id, before[0].id);
  EXPECT_EQ(app.document.active_layer, 1u);

  // Hover texts, also on a greyed button.
  ui.hover(kDuplicate, kSide);
  EXPECT_EQ(ui.widgets().hover_text(), "Dupliquer le calque actif");
  // Monter left index 1 active; back at the bottom, Fusionner is greyed again for the hover check.
  app.document.active_layer = 0;
  ui.hover("Fusionner", kSide);
  EXPECT_FALSE(ui.find("Fusionner", kSide).enabled);
  EXPECT_EQ(ui.widgets().hover_text(), "Fusionner avec le calque du dessous");
  ui.hover("Aplatir", kSide);
  EXPECT_EQ(ui.widgets().hover_text(), "Aplatir tous les calques en un seul");
  ui.click("Aplatir", kSide);
  // Flattening is a long job, so the document still has to receive its result before the layer
  // count and the status can be read.
  finish_long_job(app);
  EXPECT_EQ(app.document.layers.size(), 1u);
  EXPECT_EQ(app.status.message, "Calques aplatis.");
}

TEST(LayerCommandRows, PickedLayersAndDistribute) {
  UiDriver ui;
  App& app = ui.app();
  app.canvas_rect = {{0, 0}, {400, 300}};
  set_layers(app, numbered(3));
  for (size_t i = 0; i < 3; ++i) {
    // The strokes start at x = 0, 10 and 100, uneven on purpose so that distributing has something
    // to move.
    app.document.layers[i].strokes.push_back(dot(10 + i, i == 2 ? 100.0f : i * 10.0f));
  }
  // Picked layers are held by id, not index: these are the two lowest layers. Two are too few to
  // distribute, the third picked below is enough.
  app.picked_layers = {1, 2};
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    ui.frame();
    EXPECT_TRUE(ui.shown(
        language == Language::Fr ? "Calques sélectionnés : 2" : "Selected layers : 2", kSide));
  }
  set_current_language(Language::Fr);
  ui.frame();
  EXPECT_FALSE(ui.find("↔ Horizontal", kSide).enabled);
  EXPECT_FALSE(ui.find("↕ Vertical", kSide).enabled);
  ui.hover("↔ Horizontal", kSide);
  EXPECT_EQ(ui.widgets().hover_text(), kDistributeHover.fr);

  app.picked_layers.insert(3);
  ui.frame();
  EXPECT_TRUE(ui.find("↔ Horizontal", kSide).enabled);
  EXPECT_TRUE(ui.find("↕ Vertical", kSide).enabled);
  ui.click("↔ Horizontal", kSide);
  // The outer strokes are at 0 and 100, so the middle one goes from 10 to (0 + 100) / 2 = 50.
  EXPECT_FLOAT_EQ(app.document.layers[1].strokes[0].points[0].pos.x, 50.0f);
  ASSERT_EQ(app.history.undo_list.size(), 1u);

  // Clears the picked set only; the row that shows it goes once a frame is drawn with the set
  // empty.
  ui.click("Effacer", kSide);
  EXPECT_TRUE(app.picked_layers.empty());
  ui.frame();
  EXPECT_FALSE(ui.shown("Effacer", kSide)) << "the row is gone from the next frame";
  EXPECT_EQ(app.document.layers.size(), 3u) << "the layers are not touched";
}

// Counts the layers with ids 1 to count whose row was drawn in the last frame; each true adds 1.
size_t zones_shown(const UiDriver& ui, size_t count) {
  size_t n = 0;
  for (size_t id = 1; id <= count; ++id) n += ui.shown("zone:" + std::to_string(id), kSide);
  return n;
}

TEST(LayerFilterRow, OnlyAboveEightLayersAndFiltersInTheSameFrame) {
  UiDriver ui;
  App& app = ui.app();
  // Matches none of the names used here, so any row that shows proves the filter was not applied.
  app.layer_filter = "zzz";
  set_layers(app, numbered(8));
  ui.frame();
  EXPECT_FALSE(ui.shown("layer_filter", kSide));
  EXPECT_EQ(zones_shown(ui, 8), 8u) << "a stored filter is ignored";

  // Six numbered names and three more make nine, one past the limit. Ground, Sky and SKYLINE get
  // ids 7, 8 and 9.
  std::vector<std::string> names = numbered(6);
  names.insert(names.end(), {"Ground", "Sky", "SKYLINE"});
  set_layers(app, names);
  ui.frame();
  EXPECT_TRUE(ui.shown("layer_filter", kSide));
  EXPECT_EQ(zones_shown(ui, 9), 0u) << "the stored filter applies again";

  // Without this the typed text would join the stored "zzz".
  app.layer_filter.clear();
  ui.click("layer_filter", kSide);
  ui.type("sky");
  EXPECT_EQ(app.layer_filter, "sky");
  EXPECT_EQ(zones_shown(ui, 9), 2u) << "filtered in the frame of the keystrokes";
  // Lower-case "sky" finds both "Sky" and "SKYLINE": the match ignores case.
  EXPECT_TRUE(ui.shown("zone:8", kSide) && ui.shown("zone:9", kSide));
}

TEST(LayerGroupHeader, BeforeEachRunAndTogglesTheGroup) {
  UiDriver ui;
  App& app = ui.app();
  set_layers(app, numbered(9));
  // Indexes 3 and 4 form one run and index 7 another, with two ungrouped layers between them, so
  // the group gets two headers.
  for (size_t i : {3, 4}) {
    app.document.layers[i].group = "Nuit";
    app.document.layers[i].visible = false;
  }
  app.document.layers[7].group = "Nuit";
  // Matches only the layer at index 8, which is outside the group.
  app.layer_filter = "c9";
  ui.frame();
  EXPECT_TRUE(ui.shown("group:Nuit", kSide)) << "shown although its layers are filtered out";
  size_t headers = 0;
  // Counted by hand because both headers carry the same label, and shown() only tells that there
  // is at least one.
  for (const RecordedWidget& w : ui.widgets().widgets()) headers += w.label == "group:Nuit";
  EXPECT_EQ(headers, 2u) << "one per run";

  app.layer_filter.clear();
  app.document.layers[7].visible = false;
  ui.frame();
  ui.hover("group:Nuit", kSide);
  EXPECT_EQ(ui.widgets().hover_text(), "Afficher / masquer le groupe");
  ui.click("group:Nuit", kSide);
  // Indexes 3, 4 and 7 lie in different runs, so one header acts on the whole group. From all
  // hidden, the first click shows the three layers and the second hides them again.
  for (size_t i : {3, 4, 7}) EXPECT_TRUE(app.document.layers[i].visible) << i;
  ui.click("group:Nuit", kSide);
  for (size_t i : {3, 4, 7}) EXPECT_FALSE(app.document.layers[i].visible) << i;
}

// With 30 layers the bottom rows lie below the panel (the list does not
// even draw them) and the filter is a way to them.
TEST(LayerFilterRow, BringsABottomRowOfALongListIntoThePanel) {
  UiDriver ui;
  App& app = ui.app();
  std::vector<std::string> names = numbered(30);
  names[0] = "Fondation";
  set_layers(app, names);
  ui.frame();
  // The order matters: find() is reached only when the row was drawn, and then its position is
  // tested.
  EXPECT_TRUE(!ui.shown("zone:1", kSide) || ui.find("zone:1", kSide).min_y > 760.0f);
  ui.click("layer_filter", kSide);
  ui.type("fond");
  ui.frame();
  EXPECT_LT(ui.find("zone:1", kSide).max_y, 760.0f);
  ui.click("Fondation (0)", kSide);
  EXPECT_EQ(app.document.active_layer, 0u);
}

// The panel does not scroll: a tall window keeps the lists inside it.
constexpr float kTall = 1200.0f;

TEST(ElementListWidget, RowsSelectionHoverAndClick) {
  UiDriver ui(std::string("{}"), 1100.0f, kTall);
  App& app = ui.app();
  // This reference stays good only while no layer is added or removed, which holds for this test.
  Layer& layer = app.document.layers[0];
  layer.strokes = {dot(1, 0), dot(2, 5)};
  // The fill is what makes this row read "forme" instead of "trait".
  layer.strokes[1].fill = true;
  layer.texts = {TextItem{.id = 3, .text = "Bonjour"}};
  // Selects another element beforehand, so the plain click below must replace the selection and
  // not just add to it.
  app.selection.insert(2);
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    ui.frame();
    EXPECT_TRUE(
        ui.shown(language == Language::Fr ? "Éléments du calque :" : "Layer elements :", kSide));
  }
  set_current_language(Language::Fr);
  ui.frame();
  // Expected from top to bottom: the text, then the strokes with the later one first.
  const float ys[] = {ui.find("Bonjour", kSide).min_y, ui.find("forme (1 pts)", kSide).min_y,
                      ui.find("trait (1 pts)", kSide).min_y};
  EXPECT_TRUE(std::is_sorted(std::begin(ys), std::end(ys)));
  ui.hover("Bonjour", kSide);
  EXPECT_EQ(ui.widgets().hover_text(),
            "Clic : sélectionner · Shift+clic : plage · Ctrl+clic : ajouter/retirer");
  ui.click("trait (1 pts)", kSide);
  EXPECT_EQ(app.selection.size(), 1u);
  EXPECT_TRUE(app.selection.contains(1));
  EXPECT_EQ(app.tool, Tool::Select);
}

TEST(ElementListWidget, BuildsOnlyTheVisibleRowsOfALongList) {
  UiDriver ui(std::string("{}"), 1100.0f, kTall);
  App& app = ui.app();
  Layer& layer = app.document.layers[0];
  for (uint64_t id = 1; id <= 10000; ++id) layer.strokes.push_back(dot(id, 1.0f));
  ui.frame();
  size_t rows = 0;
  // The strokes all share one label, so the matches give the number of rows built out of 10000.
  for (const RecordedWidget& w : ui.widgets().widgets()) rows += w.label == "trait (1 pts)";
  EXPECT_GT(rows, 0u);
  EXPECT_LT(rows, 20u);
  const RecordedWidget area = ui.find("element_list", kSide);
  EXPECT_LE(area.max_y - area.min_y, kElementListMaxHeight + 0.5f);
}

TEST(HistorySection, OpenAtStartAndAcrossLanguagesAndJumps) {
  UiDriver ui(std::string("{}"), 1100.0f, kTall);
  App& app = ui.app();
  for (int i = 0; i < 3; ++i) add_stroke_element(app, dot(0, static_cast<float>(i)));
  // Leaves two steps to undo and one to redo, so step 2 is current. Jumping to the initial state
  // then undoes both, which puts all three on the redo list.
  app.undo();
  ui.frame();
  EXPECT_TRUE(ui.shown("Historique", kSide));
  EXPECT_TRUE(ui.shown("history_list", kSide));
  set_current_language(Language::En);
  ui.frame();
  ui.frame();
  EXPECT_TRUE(ui.shown("History", kSide));
  EXPECT_TRUE(ui.shown("history_list", kSide)) << "still open after the language switch";
  EXPECT_TRUE(ui.shown("● Initial state", kSide));
  // Rows are numbered from 1 and labels from 0, so row 2 takes label 1.
  EXPECT_TRUE(ui.shown("2. " + history_labels(app.history)[1], kSide)) << "the current step";
  ui.click("● Initial state", kSide);
  EXPECT_TRUE(app.history.undo_list.empty());
  EXPECT_EQ(app.history.redo_list.size(), 3u);
}

// The list, taller than its area, shows the current step: the newest after
// each new step, the one an undo goes back to, and it leaves the user's own
// scrolling alone while the step stays.
TEST(HistorySection, TheListFollowsTheCurrentStep) {
  UiDriver ui;
  App& app = ui.app();
  // Reads the labels anew on each call, so a row's text follows the history as it stands at that
  // moment.
  const auto row = [&](size_t n) { return history_row_text(n, history_labels(app.history)); };
  for (int i = 0; i < 30; ++i) add_stroke_element(app, dot(0, static_cast<float>(i)));
  ui.frame();
  // The second frame is for the scrolling: Dear ImGui applies a scroll requested while drawing
  // only in the next frame.
  ui.frame();
  EXPECT_TRUE(ui.shown(row(30), kSide)) << "the newest step";
  EXPECT_FALSE(ui.shown(row(1), kSide));
  add_stroke_element(app, dot(1, 1.0f));
  ui.frame();
  ui.frame();
  EXPECT_TRUE(ui.shown(row(31), kSide)) << "a new step";
  // 31 steps less 29 undone leaves step 2 current; the undone rows stay in the list, out of view.
  for (int i = 0; i < 29; ++i) app.undo();
  ui.frame();
  ui.frame();
  EXPECT_TRUE(ui.shown(row(2), kSide)) << "the step undone to";
  EXPECT_FALSE(ui.shown(row(31), kSide));

  const RecordedWidget list = ui.find("history_list", kSide);
  // The wheel goes to the window under the pointer, so the pointer has to be over the list first.
  ui.hover_at(list.centre_x(), list.centre_y());
  for (int i = 0; i < 10; ++i) {
    // Dear ImGui clears the wheel at the end of a frame, so it is set again for each one. Negative
    // values scroll down.
    ImGui::GetIO().MouseWheel = -5.0f;
    ui.frame();
  }
  ui.frame();
  EXPECT_TRUE(ui.shown(row(31), kSide)) << "scrolled by the user";
  EXPECT_FALSE(ui.shown(row(2), kSide));
}

// Past its share of memory the history drops its oldest steps: the status
// says so in the frame it first happens, once, and the open section says
// where the history now begins.
TEST(HistorySection, SaysOnceThatItKeepsOnlyTheLastSteps) {
  UiDriver ui(std::string("{}"), 1100.0f, kTall);
  App& app = ui.app();
  set_current_language(Language::En);
  add_stroke_element(app, dot(0, 0.0f));
  // Room for two and a half steps of this size: two fit and a third does not, so the four strokes
  // end as two steps. Multiplying before dividing keeps the half, which 5 / 2 in integers would
  // lose.
  app.history.byte_limit = app.history.held_bytes() * 5 / 2;
  for (int i = 1; i < 4; ++i) add_stroke_element(app, dot(0, static_cast<float>(i)));
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  ui.frame();
  EXPECT_EQ(app.status.message, "History kept to the last 2 steps.");
  EXPECT_TRUE(ui.shown("History kept to the last 2 steps.", kSide));
  // Numbering covers the steps still held: the newest of the two is row 2, though it was the
  // fourth added.
  EXPECT_TRUE(ui.shown("2. " + history_labels(app.history)[1], kSide));

  app.set_status("");
  // Goes past the limit again, so another old step is dropped, this time without a status message.
  add_stroke_element(app, dot(0, 9.0f));
  ui.frame();
  EXPECT_EQ(app.status.message, "") << "said once";
  EXPECT_TRUE(ui.shown("History kept to the last 2 steps.", kSide));
}

// The width write runs after the panels: when it fails in the frame of a
// panel command, the command's message stays and the failure joins it.
TEST(PanelWidthWrite, FailureJoinsTheMessageOfThatFramesCommand) {
  UiDriver ui;
  App& app = ui.app();
  // A second layer, without which Aplatir would be greyed.
  add_layer(app);
  ui.frame();
  // A file where the settings folder should be: every settings write fails.
  const std::string folder = *ui.env().user_folder(Env::Folder::Config);
  std::filesystem::remove_all(folder);
  // With a plain file at the folder's path, opening anything beneath it fails with "Not a
  // directory", the text expected in the status below.
  ASSERT_TRUE(write_file_atomically(folder, "x"));

  const RecordedWidget flatten = ui.find("Aplatir", kSide);
  // Move, press and release are sent as single frames, so that the test decides which later frame
  // takes in the job's result.
  ui.pointer_frame(flatten.centre_x(), flatten.centre_y(), false);
  ui.pointer_frame(flatten.centre_x(), flatten.centre_y(), true);
  ui.pointer_frame(flatten.centre_x(), flatten.centre_y(), false);
  // The flatten runs in the background; the frame that takes its result in
  // says what it did.
  ASSERT_TRUE(long_job_running(app));
  // Waits for the work without drawing, so the result is still to be taken in. Marking the width
  // unsaved before the next frame then brings both messages into that frame.
  app.long_job.job->wait();
  app.layers_panel_width_unsaved = true;
  ui.frame();
  // Called before the status is read, so that the outcome of the settings write is in it.
  flush_settings(app);
  ASSERT_EQ(app.document.layers.size(), 1u);
  EXPECT_EQ(app.status.message,
            "Calques aplatis. · Impossible d'enregistrer les réglages : Not a directory");
  EXPECT_TRUE(app.status.error);

  // The same failure again is not told twice; on a line of its own it is
  // told alone.
  app.layers_panel_width_unsaved = true;
  ui.frame();
  flush_settings(app);
  EXPECT_EQ(app.status.message,
            "Calques aplatis. · Impossible d'enregistrer les réglages : Not a directory");
  // With the flatten message gone, the failure has nothing to join and makes up the whole status.
  app.status = {};
  app.layers_panel_width_unsaved = true;
  ui.frame();
  flush_settings(app);
  EXPECT_EQ(app.status.message, "Impossible d'enregistrer les réglages : Not a directory");
}

}  // namespace
}  // namespace morv
