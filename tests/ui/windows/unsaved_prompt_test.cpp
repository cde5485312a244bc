// In whole frames: the question before an unsaved document is replaced, each
// answer, and the gestures the frame itself ends (focus loss, Escape).
#include "ui/windows/unsaved_prompt.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/canvas/canvas_view.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/files/autosave.hpp"
#include "app/files/document_replacement.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/jobs/long_job.hpp"
#include "app/tool_actions.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/os/file_dialogs.hpp"
#include "support/deadline.hpp"
#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;
using Kind = DocumentReplacement::Kind;

// Answers every save dialog with `path` (none: cancelled).
class SaveAnswer final : public FileDialogs {
 public:
  explicit SaveAnswer(std::optional<std::string> path) : path_(std::move(path)) {}
  std::optional<std::string> open_file(const std::vector<FileFilter>&) override { return {}; }
  std::optional<std::string> save_file(const std::string&, const std::vector<FileFilter>&) override {
    ++asked;
    return path_;
  }
  std::optional<std::string> pick_folder() override { return {}; }
  int asked = 0;

 private:
  std::optional<std::string> path_;
};

void one_stroke(App& app) {
  Stroke s;
  s.color = {10, 10, 10, 255};
  s.points = {{{500.0f, 400.0f}, 8.0f}, {{600.0f, 420.0f}, 8.0f}};
  add_stroke_element(app, s);
}

size_t stroke_count(const App& app) { return app.document.layers[0].strokes.size(); }

FrameInput with_key(Key key) {
  FrameInput input;
  input.keys.presses.push_back(KeyPress{.key = key});
  return input;
}

TEST(UnsavedPrompt, EachAnswer) {
  enum class Way { Save, SaveCancelled, DontSave, Cancel, Escape };
  struct Case {
    const char* name;
    Way way;
    bool replaced;
  };
  const Case cases[] = {
      {"save", Way::Save, true},          {"save, dialog cancelled", Way::SaveCancelled, false},
      {"don't save", Way::DontSave, true}, {"cancel", Way::Cancel, false},
      {"Escape", Way::Escape, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDriver ui;
    App& app = ui.app();
    set_current_language(Language::En);
    const std::string saved = *ui.env().get("HOME") + "/kept.json";
    auto dialogs = std::make_shared<SaveAnswer>(
        c.way == Way::SaveCancelled ? std::nullopt : std::optional<std::string>(saved));
    app.file_dialogs = dialogs;
    one_stroke(app);
    request_document_replacement(app, {.kind = Kind::New, .width = 300, .height = 200});
    ASSERT_TRUE(app.pending_replacement);
    ui.frame();
    ui.frame();
    EXPECT_TRUE(ui.shown("The document has unsaved changes."));
    EXPECT_EQ(stroke_count(app), 1u) << "nothing replaced while the question waits";
    switch (c.way) {
      case Way::Save:
      case Way::SaveCancelled:
        ui.click("Save", "##unsaved");
        break;
      case Way::DontSave:
        ui.click("Don't save", "##unsaved");
        break;
      case Way::Cancel:
        ui.click("Cancel", "##unsaved");
        break;
      case Way::Escape:
        ui.frame(with_key(Key::Escape));
        break;
    }
    ui.frame();
    if (c.way == Way::Save) {
      // The save runs beside the frames and may already have ended: the
      // document is replaced once the file is written, never before.
      EXPECT_TRUE(stroke_count(app) == 1u || std::filesystem::exists(saved))
          << "the replacement follows the save's outcome";
      finish_background_save(app);
      ui.frame();
    }
    EXPECT_FALSE(app.pending_replacement);
    EXPECT_FALSE(ui.shown("The document has unsaved changes."));
    EXPECT_EQ(app.document.size, c.replaced ? (Size2u{300, 200}) : (Size2u{1280, 800}));
    EXPECT_EQ(stroke_count(app), c.replaced ? 0u : 1u);
    EXPECT_EQ(dialogs->asked, c.way == Way::Save || c.way == Way::SaveCancelled ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(saved), c.way == Way::Save);
    EXPECT_FALSE(has_unsaved_changes(app) && c.replaced);
  }
  set_current_language(Language::Fr);
}

// Every command that replaces the document waits for the answer; without
// unsaved changes none asks.
TEST(UnsavedPrompt, EveryReplacementAsksOnlyWithUnsavedChanges) {
  const DocumentReplacement replacements[] = {
      {.kind = Kind::New, .width = 30, .height = 20},
      {.kind = Kind::NewSameSize},
      {.kind = Kind::OpenPath, .path = "/nowhere/project.json"},
      {.kind = Kind::ImportPsdPath, .path = "/nowhere/picture.psd"},
      {.kind = Kind::ImportSvgPath, .path = "/nowhere/drawing.svg"},
      {.kind = Kind::Template, .width = 30, .height = 20, .starter = StarterTemplate::FacebookBanner},
  };
  for (const DocumentReplacement& r : replacements) {
    SCOPED_TRACE(static_cast<int>(r.kind));
    App app;
    request_document_replacement(app, r);
    EXPECT_FALSE(app.pending_replacement) << "a document just made has nothing unsaved";
    while (long_job_running(app)) finish_long_job(app);
    one_stroke(app);
    const Document changed = app.document;
    request_document_replacement(app, r);
    ASSERT_TRUE(app.pending_replacement);
    EXPECT_EQ(*app.pending_replacement, r);
    EXPECT_EQ(app.document, changed);
    answer_unsaved_changes(app, UnsavedAnswer::Cancel);
    EXPECT_EQ(app.document, changed);
  }
  // A document restored from the recovery file was never saved.
  App restored;
  restored.saved_revision.reset();
  request_document_replacement(restored, {.kind = Kind::NewSameSize});
  EXPECT_TRUE(restored.pending_replacement);
}

// The frame ends a held drag when the window loses the focus or on Escape:
// the shape is committed once, and the rest of the press draws nothing.
TEST(UnsavedPrompt, FocusLossAndEscapeEndAHeldDrag) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "focus lost");
    UiDriver ui;
    App& app = ui.app();
    choose_tool(app, Tool::Rectangle);
    ui.frame();
    ui.frame();
    const Vec2 p = view_transform_of(app.view, app.canvas_rect).doc_to_screen({600, 400});
    ui.pointer_frame(p.x, p.y, true);
    for (int i = 1; i <= 4; ++i) ui.pointer_frame(p.x + 20.0f * i, p.y + 15.0f * i, true);
    ASSERT_TRUE(app.gesture.pending_shape);
    FrameInput input = escape ? with_key(Key::Escape) : FrameInput{};
    input.focus_lost = !escape;
    ui.frame(input);
    EXPECT_FALSE(gesture_in_progress(app));
    EXPECT_EQ(stroke_count(app), 1u);
    ui.pointer_frame(p.x + 200.0f, p.y + 150.0f, true);
    ui.pointer_frame(p.x + 200.0f, p.y + 150.0f, false);
    EXPECT_FALSE(gesture_in_progress(app));
    EXPECT_EQ(stroke_count(app), 1u);
  }
}

}  // namespace
// The event loop sleeps once input stops: the question's first frame, which
// only measures it out of sight, must ask for the frame that shows it, or the
// buttons would stay unseen and elsewhere until the next input.
TEST(UnsavedPrompt, AsksForTheFrameThatShowsIt) {
  UiDriver ui;
  App& app = ui.app();
  set_current_language(Language::En);
  for (int i = 0; i < 4; ++i) ui.frame();
  one_stroke(app);
  request_document_replacement(app, {.kind = Kind::New, .width = 300, .height = 200});
  ASSERT_TRUE(app.pending_replacement);
  clear_due_repaints();
  ui.frame();
  EXPECT_LE(seconds_until_repaint(), 0.0) << "the question's first frame asks for another";
  // Once shown it asks for no more frames; a background job of the stroke
  // (its thumbnail) may still ask for one when it ends, on a busy machine
  // frames later.
  bool settled = false;
  testing::step_until([&] { return settled; },
                      [&] {
                        clear_due_repaints();
                        ui.frame();
                        settled = seconds_until_repaint() > 0.0;
                      });
  EXPECT_TRUE(settled) << "shown: no more frames asked for";
  ui.click("Don't save", "##unsaved");
  ui.frame();
  EXPECT_EQ(app.document.size, (Size2u{300, 200}));
  set_current_language(Language::Fr);
}

}  // namespace morv
