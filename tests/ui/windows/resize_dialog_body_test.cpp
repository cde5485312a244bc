// The resize dialog's body on the headless UI driver, alone and inside its
// window in the per-frame step.
#include "ui/windows/resize_dialog_body.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/ui_driver.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// The body alone on a document of the given size; the flags of the last frame.
class DialogBody {
 public:
  // The state opens at the document's own size with the centre anchor (1, 1) and linked
  // proportions. Tests that need another setting change state afterwards.
  DialogBody(uint32_t doc_w, uint32_t doc_h, ResizeDialogMode mode)
      : state{doc_w, doc_h, 1, 1, mode, true} {
    // Runs in every frame in place of the whole interface. The fields work on the member state, so
    // edits last from frame to frame, while both flags are overwritten each time. The lambda holds
    // this, so a DialogBody must stay where it was built.
    ui.alone = [this, doc_w, doc_h] {
      ResizeDialogFields fields{doc_w, doc_h, state};
      resize_canvas_dialog(ui.app(), fields);
      cancel = fields.cancel;
      apply = fields.apply;
    };
    // Widgets can be found only after they have been drawn once.
    ui.frame();
  }
  // Ctrl+click on the field, type, Enter.
  void type_into(std::string_view field, const char* text) {
    // Ctrl is held for the click alone and let go before the typing, so the digits arrive as plain
    // text.
    ui.set_modifiers(false, true);
    ui.click(field);
    ui.set_modifiers(false, false);
    ui.type(text);
    ui.press_enter();
  }
  int marks(std::string_view mark) const {
    int n = 0;
    for (const RecordedWidget& w : ui.widgets().widgets()) n += w.label == mark;
    return n;
  }

  UiDriver ui;
  ResizeDialogState state;
  bool cancel = false;
  bool apply = false;
};

TEST(ResizeDialogBody, RowsInBothLanguages) {
  for (Language lang : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language_debug_name(lang));
    DialogBody body(1280, 800, ResizeDialogMode::ResizeImage);
    // The constructor has already drawn a frame, so another one is needed before the labels appear
    // in this language.
    set_current_language(lang);
    body.ui.frame();
    const bool fr = lang == Language::Fr;
    const std::string rows[] = {fr ? "Taille actuelle : 1280×800" : "Current size : 1280×800",
                                fr ? "Largeur :" : "Width:",
                                fr ? "Conserver les proportions" : "Keep proportions",
                                fr ? "Échelle :" : "Scale:",
                                fr ? "Annuler" : "Cancel"};
    // Starts below zero so that a first row at the very top still passes. After that each row must
    // begin strictly lower than the one before.
    float previous = -1.0f;
    for (const std::string& row : rows) {
      const RecordedWidget w = body.ui.find(row);
      EXPECT_GT(w.min_y, previous) << row;
      previous = w.min_y;
    }
    // These are checked for presence only, not for their place in the vertical order.
    for (const char* text : {fr ? "Hauteur :" : "Height:", "25 %", "50 %", "200 %",
                             fr ? "Appliquer" : "Apply", "width", "height"}) {
      EXPECT_TRUE(body.ui.shown(text)) << text;
    }
    EXPECT_FALSE(body.ui.shown(fr ? "Ancrage du contenu :" : "Content anchor:"));
  }
}

TEST(ResizeDialogBody, TypedSidesAreLinkedByTheDocumentRatio) {
  struct Case {
    const char* name;
    ResizeDialogMode mode;
    bool keep;
    const char* field;
    const char* typed;
    uint32_t want_w, want_h;
  };
  using M = ResizeDialogMode;
  const Case cases[] = {
      {"width, linked", M::ResizeImage, true, "width", "640", 640, 400},
      {"height, linked", M::ResizeImage, true, "height", "1000", 1600, 1000},
      {"proportions off", M::ResizeImage, false, "width", "640", 640, 800},
      {"canvas size", M::CanvasSize, true, "width", "640", 640, 800},
      {"below the range", M::CanvasSize, true, "height", "0", 1280, 1},
      {"above the range", M::CanvasSize, true, "height", "99999", 1280, 16384},
  };
  // The document's ratio is 1280:800. Width 640 gives 640×800/1280 = 400, and height 1000 gives
  // 1000×1280/800 = 1600. With proportions off, or in canvas mode even with the flag on, the other
  // side stays as it was. Typed values are held to 1 and 16384.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBody body(1280, 800, c.mode);
    body.state.keep_proportions = c.keep;
    body.type_into(c.field, c.typed);
    EXPECT_EQ(body.state.width, c.want_w);
    EXPECT_EQ(body.state.height, c.want_h);
  }
}

TEST(ResizeDialogBody, ADerivedSideBeyondTheRangeIsHeldOnTheNextFrame) {
  DialogBody body(100, 1000, ResizeDialogMode::ResizeImage);
  // The steps of type_into are spelled out without its Enter, because the state must be read
  // before a further frame corrects it.
  body.ui.set_modifiers(false, true);
  body.ui.click("width");
  body.ui.set_modifiers(false, false);
  body.ui.type("16384");
  EXPECT_EQ(body.state.width, 16384u);
  // Only the typed side is held at first: 16384×1000/100 = 163840 is far beyond the range.
  EXPECT_EQ(body.state.height, 163840u);
  body.ui.frame();
  // The next frame holds the height to 16384 and derives the width back from it: 16384×100/1000 =
  // 1638.4, stored as 1638.
  EXPECT_EQ(body.state.height, 16384u);
  EXPECT_EQ(body.state.width, 1638u);
}

TEST(ResizeDialogBody, ScaleButtonsStartFromTheDocument) {
  DialogBody body(1280, 800, ResizeDialogMode::ResizeImage);
  // The scale buttons set both sides even when the proportions are not linked.
  body.state.keep_proportions = false;
  body.ui.click("50 %");
  // The second click must change nothing. Scaling the typed size and not the document would give
  // 320×200 here, and 200 % below would not reach 2560.
  body.ui.click("50 %");
  EXPECT_EQ(body.state.width, 640u);
  EXPECT_EQ(body.state.height, 400u);
  body.ui.click("200 %");
  EXPECT_EQ(body.state.width, 2560u);

  DialogBody tiny(3, 3, ResizeDialogMode::ResizeImage);
  // A quarter of 3 is 0.75; the side must come out as 1, never as 0.
  tiny.ui.click("25 %");
  EXPECT_EQ(tiny.state.width, 1u);
  EXPECT_EQ(tiny.state.height, 1u);
}

TEST(ResizeDialogBody, TheAnchorGridShowsOneMarkThatFollowsTheClick) {
  DialogBody body(1280, 800, ResizeDialogMode::CanvasSize);
  EXPECT_TRUE(body.ui.shown("Ancrage du contenu :"));
  EXPECT_FALSE(body.ui.shown("Conserver les proportions"));
  EXPECT_FALSE(body.ui.shown("50 %"));
  EXPECT_EQ(body.marks("◉"), 1);
  EXPECT_EQ(body.marks("○"), 8);
  // The cells in drawing order: row by row, left to right.
  std::vector<RecordedWidget> cells;
  // The widgets are copied, because the click below draws new frames and the old positions are
  // still needed after it.
  for (const RecordedWidget& w : body.ui.widgets().widgets()) {
    if (w.label == "◉" || w.label == "○") cells.push_back(w);
  }
  // Stops here on a wrong count, since the indexes below would run past the end.
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells[4].label, "◉") << "the centre cell";
  // Index 2 is row 0, column 2. The click goes by position because eight cells share the same
  // label.
  body.ui.click_at(cells[2].centre_x(), cells[2].centre_y());
  EXPECT_EQ(body.state.anchor_column, 2);
  EXPECT_EQ(body.state.anchor_row, 0);
  EXPECT_EQ(body.marks("◉"), 1) << "also in the frame of the click";
  body.ui.frame();
  EXPECT_EQ(body.marks("◉"), 1);
  for (const RecordedWidget& w : body.ui.widgets().widgets()) {
    if (w.label == "◉") {
      // The top edge shows that the mark is in the first row; the column is covered by the state
      // check above.
      EXPECT_EQ(w.min_y, cells[2].min_y);
    }
  }
}

TEST(ResizeDialogBody, CancelAndApplySetTheirFlags) {
  DialogBody body(1280, 800, ResizeDialogMode::CanvasSize);
  body.ui.click("Annuler");
  EXPECT_TRUE(body.cancel);
  EXPECT_FALSE(body.apply);
  body.ui.click("Appliquer");
  // The flags describe one frame only, so the earlier Cancel does not linger.
  EXPECT_FALSE(body.cancel);
  EXPECT_TRUE(body.apply);
}

TEST(ResizeDialogWindow, AppliesTheScaledSizeThroughTheFrame) {
  UiDriver ui;
  App& app = ui.app();
  // Giving resize_dialog a value opens the window, and the two frames after it let the window take
  // its place before the clicks.
  app.resize_dialog = ResizeDialogState{1280, 800, 1, 1, ResizeDialogMode::ResizeImage, true};
  ui.frame();
  ui.frame();
  EXPECT_TRUE(ui.shown("Redimensionner l'image"));
  ui.click("50 %");
  ui.click("Appliquer");
  // Apply starts a job, so the document has its new size only once that job is finished.
  finish_long_job(app);
  EXPECT_EQ(app.document.size, (Size2u{640, 400}));
  EXPECT_EQ(app.status.message, "Image redimensionnée : 640×400");
  EXPECT_FALSE(app.resize_dialog);

  // Reopened in canvas mode at the size just reached, so that Cancel can be seen to close the
  // window and leave the document alone.
  app.resize_dialog = ResizeDialogState{640, 400, 1, 1, ResizeDialogMode::CanvasSize, true};
  ui.frame();
  ui.frame();
  EXPECT_TRUE(ui.shown("Taille du canevas"));
  ui.click("Annuler");
  EXPECT_FALSE(app.resize_dialog);
  EXPECT_EQ(app.document.size, (Size2u{640, 400}));
}

}  // namespace
}  // namespace morv#include "app/jobs/long_job.hpp"

