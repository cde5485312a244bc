// The history list's labels and the jump to a row, on plain App values.
#include "app/commands/document/history_jump.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// Puts the language back to French even if the test ends early.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

Stroke dot(float x) {
  Stroke s;
  s.points = {{{x, 1.0f}, 2.0f}};
  return s;
}

// Seven strokes, the last two undone: 5 undo and 2 redo entries.
void seven_strokes_two_undone(App& app) {
  for (int i = 0; i < 7; ++i) add_stroke_element(app, dot(static_cast<float>(i)));
  app.undo();
  app.undo();
}

TEST(HistoryList, LabelsOldestFirstThenTheRedoListFromTheNextRedo) {
  LanguageReset reset;
  set_current_language(Language::En);
  App app;
  // After both undos the undo list holds the first stroke, and the redo list holds the second
  // stroke followed by the layer. The labels read the redo list backwards, so "Add layer" comes
  // second.
  add_stroke_element(app, dot(0));
  add_layer(app);
  add_stroke_element(app, dot(1));
  app.undo();
  app.undo();
  // The redo list holds the stroke first, then the layer: the layer comes next.
  EXPECT_EQ(
      history_labels(app.history),
      (std::vector<std::string>{std::string(edit_label(app.history.undo_list[0])), "Add layer",
                                std::string(edit_label(app.history.redo_list[0]))}));
  EXPECT_EQ(history_position(app.history), 1u);
  const auto labels = history_labels(app.history);
  // Row 0 is the state before any edit and has no label of its own, so row n shows labels[n - 1]:
  // row 2 reads the second label.
  EXPECT_EQ(history_row_text(0, labels), "● Initial state");
  EXPECT_EQ(history_row_text(2, labels), "2. Add layer");
  set_current_language(Language::Fr);
  EXPECT_EQ(history_row_text(0, labels), "● État initial");
}

TEST(HistoryJump, UndoesAndRedoesToTheClickedRow) {
  App app;
  seven_strokes_two_undone(app);
  ASSERT_EQ(history_labels(app.history).size(), 7u);
  EXPECT_EQ(history_position(app.history), 5u);
  struct Step {
    size_t row;
    size_t undo_after;
    size_t strokes;
  };
  // Starting from 5 applied edits, the jumps take 3 undos, 5 redos, 7 undos and 7 redos. Row 9
  // lies past the seven edits and stops at the last.
  const Step steps[] = {{2, 2, 2}, {7, 7, 7}, {0, 0, 0}, {9, 7, 7}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.row);
    const uint64_t revision = app.history.revision;
    const size_t before = app.history.undo_list.size();
    jump_to_history(app, s.row);
    EXPECT_EQ(app.history.undo_list.size(), s.undo_after);
    EXPECT_EQ(app.document.layers[0].strokes.size(), s.strokes);
    // Subtracts the smaller from the larger, as size_t would wrap below zero. Undo and redo both
    // raise the revision.
    const size_t moved = before > s.undo_after ? before - s.undo_after : s.undo_after - before;
    EXPECT_EQ(app.history.revision, revision + moved) << "one revision per step";
  }
}

TEST(HistoryJump, TheCurrentRowRefreshesWithoutAnEdit) {
  App app;
  seven_strokes_two_undone(app);
  const uint64_t id = app.document.layers[0].strokes[0].id;
  app.selection.insert(id);
  // Indexing inserts an empty mesh, which gives the refresh something to clear.
  app.stroke_mesh_cache[id];
  app.gesture.path_edit = PathEdit{};
  const uint64_t revision = app.history.revision;
  jump_to_history(app, 5);
  EXPECT_EQ(app.history.revision, revision);
  EXPECT_EQ(app.history.undo_list.size(), 5u);
  EXPECT_TRUE(app.selection.empty());
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  EXPECT_FALSE(app.gesture.path_edit) << "stale anchors would be recorded by the next path edit";

  // The same rule for a jump that does move, here by four undos.
  app.gesture.path_edit = PathEdit{};
  jump_to_history(app, 1);
  EXPECT_FALSE(app.gesture.path_edit);
}

TEST(HistoryJump, UndoingPastTheActiveLayerKeepsTheIndexOnTheLastLayer) {
  App app;
  add_layer(app);
  add_layer(app);
  // A new App has one layer, so index 2 is the second one added. Undoing both would leave it past
  // the end, and it has to come down to 0.
  ASSERT_EQ(app.document.active_layer, 2u);
  jump_to_history(app, 0);
  EXPECT_EQ(app.document.layers.size(), 1u);
  EXPECT_EQ(app.document.active_layer, 0u);
}

}  // namespace
}  // namespace morv
