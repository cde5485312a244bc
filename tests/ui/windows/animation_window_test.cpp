// The Animation window driven through the whole per-frame step on a headless
// toolkit context, with scripted file dialogs and a recording texture store.
#include "ui/windows/animation_window.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/commands/document/animation_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/jobs/long_job.hpp"
#include "platform/os/file_dialogs.hpp"
#include "support/temp_folder.hpp"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Members are built before the constructor body runs, so the fakes exist by the time they are
// handed to the app. They are shared pointers because the fixture keeps its own hold on them:
// tests script the dialogs and count uploads while the app uses the same objects.
class AnimationWindowTest : public ::testing::Test {
 protected:
  // The fakes go in before the first frame, so no frame is drawn with other services. The two
  // frames at the end let the opened window take a size before a test looks for its widgets.
  AnimationWindowTest() {
    App& app = ui.app();
    app.textures = store;
    app.file_dialogs = dialogs;
    app.document.size = {8, 6};
    app.animation_open = true;
    ui.frame();
    ui.frame();
  }
  App& app() { return ui.app(); }
  // The window fits its content and stays centred: after a change it takes
  // a few frames to settle where the next click will find its widgets.
  void settle() {
    for (int i = 0; i < 3; ++i) ui.frame();
  }
  // Settles on both sides: before, so the click lands where the widget has come to rest; after, so
  // the checks that follow read widgets drawn from the changed document.
  void click(std::string_view label) {
    settle();
    ui.click(label, "Animation");
    settle();
  }
  bool enabled(std::string_view label) { return ui.find(label, "Animation").enabled; }

  UiDriver ui;
  std::shared_ptr<FakeTextureStore> store = std::make_shared<FakeTextureStore>();
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  testing::TempFolder dir;
};

TEST_F(AnimationWindowTest, StaticDocumentThenFramesAddedSwitchedMovedAndDeleted) {
  EXPECT_TRUE(ui.shown("Document statique — ajoute une frame pour démarrer une animation."));
  EXPECT_FALSE(ui.shown("Pelure d'oignon"));
  // Both exports stay disabled until there are at least two frames; the end of this test checks
  // the same rule from the other side, after deleting down to one.
  EXPECT_FALSE(enabled("Exporter en GIF animé…"));
  EXPECT_FALSE(enabled("Exporter en APNG animé…"));
  const RecordedWidget window = ui.find("Animation");
  EXPECT_GE(window.max_x - window.min_x, 360.0f);
  ui.hover("＋ Ajouter une frame", "Animation");
  EXPECT_EQ(ui.widgets().hover_text(),
            "Duplique la frame active comme point de départ de la nouvelle frame");

  click("＋ Ajouter une frame");
  // The first add gives two frames, not one: the static picture becomes frame 1 and its copy frame
  // 2.
  ASSERT_EQ(app().document.frames.size(), 2u);
  click("＋ Ajouter une frame");
  ASSERT_EQ(app().document.frames.size(), 3u);
  EXPECT_EQ(app().document.active_frame, 2u);
  EXPECT_TRUE(ui.shown("Animation : 3 frame(s)"));
  EXPECT_TRUE(enabled("Exporter en GIF animé…"));
  // Button labels count from 1 while active_frame counts from 0. The first frame cannot move up
  // and the last cannot move down.
  EXPECT_FALSE(enabled("▲ 1"));
  EXPECT_TRUE(enabled("▼ 1"));
  EXPECT_FALSE(enabled("▼ 3"));
  EXPECT_TRUE(enabled("🗑 3"));

  // A mark in each frame's working layers tells the frames apart.
  app().document.layers[0].name = "third";
  // Switching stores the working layers in the frame being left, then loads those of the chosen
  // one. That is how "third" ends up in the last frame, where it is read back further down.
  click("Frame 1");
  EXPECT_EQ(app().document.active_frame, 0u);
  app().document.layers[0].name = "first";
  // The order goes from first, second, third to second, first, third. The active index follows the
  // moved frame from 0 to 1, so the working layers still say "first".
  click("▼ 1");
  EXPECT_EQ(app().document.active_frame, 1u);
  EXPECT_EQ(app().document.layers[0].name, "first");
  click("🗑 1");  // the second frame, made in the first add
  ASSERT_EQ(app().document.frames.size(), 2u);
  // Deleting a frame ahead of the active one shifts the index down from 1 to 0, and the same
  // picture stays active.
  EXPECT_EQ(app().document.active_frame, 0u);
  EXPECT_EQ(app().document.frames[1].layers[0].name, "third");
  click("🗑 1");
  ASSERT_EQ(app().document.frames.size(), 1u);
  // The last remaining frame cannot be deleted, so the list does not fall back to empty through
  // this button.
  EXPECT_FALSE(enabled("🗑 1"));
  EXPECT_FALSE(enabled("Exporter en APNG animé…"));
  // Two adds, one switch, one move and two deletes make six: switching frames is an undo step too.
  EXPECT_EQ(app().history.undo_list.size(), 6u);

  click("Pelure d'oignon");
  EXPECT_TRUE(app().onion_skin);
  click("Fermer");
  EXPECT_FALSE(app().animation_open);
  EXPECT_FALSE(ui.shown("Fermer"));
}

TEST_F(AnimationWindowTest, EnglishTextsAndHovers) {
  set_current_language(Language::En);
  // Two adds on a static document give the three frames the title counts. The settle that follows
  // redraws the window in the language just set.
  add_animation_frame(app());
  add_animation_frame(app());
  settle();
  EXPECT_TRUE(ui.shown("Animation: 3 frame(s)"));
  EXPECT_TRUE(ui.shown("＋ Add frame"));
  EXPECT_TRUE(ui.shown("Export as animated GIF…"));
  EXPECT_TRUE(ui.shown("Close"));
  ui.hover("Onion skin", "Animation");
  EXPECT_EQ(ui.widgets().hover_text(),
            "Shows the previous frame (red) and the next one (green) as ghosts");
  ui.hover("Export as animated APNG…", "Animation");
  EXPECT_EQ(ui.widgets().hover_text(),
            "Animated PNG: 24-bit colors + transparency, readable by browsers and image viewers");
}

TEST_F(AnimationWindowTest, TheListScrollsPastTwoHundredFortyPoints) {
  add_animation_frame(app());
  ui.frame();
  const RecordedWidget two = ui.find("frame list", "Animation");
  EXPECT_LT(two.max_y - two.min_y, 100.0f);
  // One static frame, one add and these eighteen make twenty rows. The list grows with its rows
  // until it reaches 240 points and keeps that height from there on.
  for (int i = 0; i < 18; ++i) add_animation_frame(app());
  ui.frame();
  const RecordedWidget twenty = ui.find("frame list", "Animation");
  EXPECT_EQ(twenty.max_y - twenty.min_y, 240.0f);
}

TEST_F(AnimationWindowTest, DelaysAreHeldToTheirRangeAndEachUserChangeIsOneStep) {
  // A file's delays come into range with its document: showing their rows
  // then changes nothing, so the document stays as saved.
  add_animation_frame(app());
  Document read = app().document;
  read.frames[0].delay_ms = 10;
  read.frames[1].delay_ms = 70000;
  (void)install_document(app(), std::move(read));
  // Installing the document clamps both ends: 10 rises to 20 and 70000 drops to 5000.
  EXPECT_EQ(app().document.frames[0].delay_ms, 20u);
  EXPECT_EQ(app().document.frames[1].delay_ms, 5000u);
  settle();
  // If drawing the rows did the clamping as an edit, the revision would move away from the saved
  // one and a freshly opened file would look modified.
  EXPECT_EQ(app().history.revision, 0u);
  EXPECT_EQ(app().saved_revision, app().history.revision);
  const size_t steps = app().history.undo_list.size();
  // The frame added at the top is not counted here, because installing a document starts a new
  // history.
  EXPECT_EQ(steps, 0u);

  // Typed: Ctrl+click turns the field into a text field with its text selected.
  app().document.frames[0].delay_ms = 300;
  // Writing the delay straight into the document records no step, so the count stays at its base
  // while 300 becomes the value that undo must bring back.
  settle();
  const RecordedWidget field = ui.find("delay 1", "Animation");
  ui.set_modifiers(false, true);
  ui.click_at(field.centre_x(), field.centre_y());
  // Ctrl is let go before typing, since Dear ImGui drops characters that arrive while it is held.
  ui.set_modifiers(false, false);
  ui.type("10");
  ui.press_enter();
  // The typed 10 replaces the selected 300 and is raised to the minimum of 20. Had the text not
  // been selected, the digits would have joined into a number far above 5000 and given 5000
  // instead.
  EXPECT_EQ(app().document.frames[0].delay_ms, 20u);
  ASSERT_EQ(app().history.undo_list.size(), steps + 1) << "the typed value is one step";
  app().undo();
  EXPECT_EQ(app().document.frames[0].delay_ms, 300u);
  // Redo puts the typed step back on the undo list, which the counts below rely on.
  app().redo();

  // Dragged far to the right: a quarter of a millisecond per point, up to 5000.
  app().document.frames[0].delay_ms = 4990;
  // A second click within that time would count as a double click, which turns a Dear ImGui drag
  // field into a text field instead of starting a drag.
  for (int i = 0; i < 30; ++i) ui.frame();  // past the double-click time

  ui.pointer_frame(field.centre_x(), field.centre_y(), false);
  ui.pointer_frame(field.centre_x(), field.centre_y(), true);
  // Ten moves of 20 points make 200 points, or 50 ms at a quarter each. 4990 + 50 = 5040, which is
  // held at 5000.
  for (float dx = 20.0f; dx <= 200.0f; dx += 20.0f) {
    ui.pointer_frame(field.centre_x() + dx, field.centre_y(), true);
  }
  EXPECT_EQ(app().history.undo_list.size(), steps + 1) << "nothing while held";
  ui.pointer_frame(field.centre_x() + 200.0f, field.centre_y(), false);
  EXPECT_EQ(app().document.frames[0].delay_ms, 5000u);
  ASSERT_EQ(app().history.undo_list.size(), steps + 2) << "the drag is one step";
  app().undo();
  // Undo returns to the value from before the press, not to one passed through during the drag.
  EXPECT_EQ(app().document.frames[0].delay_ms, 4990u);
}

TEST_F(AnimationWindowTest, BothExportsRunFromTheirButtons) {
  add_animation_frame(app());
  dialogs->script(dir / "anim.gif");
  click("Exporter en GIF animé…");
  finish_long_job(app());
  // The path is joined first, since / binds tighter than +, and the message is then put in front
  // of it.
  EXPECT_EQ(*app().status.message, "GIF animé enregistré : " + dir / "anim.gif");
  // An empty answer plays the user cancelling the dialog; the export then ends with a status
  // message and no file.
  dialogs->script(std::nullopt);
  click("Exporter en APNG animé…");
  finish_long_job(app());
  EXPECT_EQ(*app().status.message, "Export annulé.");
  ASSERT_EQ(dialogs->calls.size(), 2u);
  EXPECT_EQ(dialogs->calls[1].filters, (std::vector<FileFilter>{{"PNG animé (APNG)", {"png"}}}));
}

// Onion skin on: the per-frame step draws the neighbours' pictures.
TEST_F(AnimationWindowTest, OnionSkinPicturesComeFromTheCanvasStep) {
  add_animation_frame(app());
  add_animation_frame(app());
  app().onion_skin = true;
  ui.frame();
  // With three frames and the last one active, only index 1 is a neighbour. Index 0 is two away
  // and there is no next frame, so a single picture is uploaded.
  EXPECT_EQ(store->upload_count("onion_1"), 1u);
  EXPECT_EQ(store->upload_count("onion_0"), 0u);
  ui.frame();
  EXPECT_EQ(store->upload_count("onion_1"), 1u) << "no change, no new picture";
}

}  // namespace
}  // namespace morv
