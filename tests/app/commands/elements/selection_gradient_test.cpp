// The gradient given to the selected filled shapes, on a plain App.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// Gives gradients to selected strokes and checks their ends, colours, count, undo steps and status
// text. A call changes the selected strokes that are filled and have points, records one step for
// them together and empties the mesh cache; with no such stroke it only sets a hint. LanguageGuard
// puts the global language back to French when a test that switches it ends.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// Points spanning x 10…110 and y 20…70, each 4 wide.
Stroke shape(uint64_t id, bool fill = true) {
  return Stroke{.id = id,
                .points = {{{10, 20}, 4}, {{110, 45}, 4}, {{60, 70}, 4}},
                .color = {9, 9, 9, 255},
                .base_width = 4,
                .fill = fill};
}

class SelectionGradientTest : public ::testing::Test {
 protected:
  SelectionGradientTest() {
    // Ids are the index plus one, and shape 4 is the only unfilled one.
    app.document.layers[0].strokes = {shape(1), shape(2), shape(3), shape(4, false), shape(5)};
    app.current_color = {200, 10, 20, 128};
  }
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
  const Stroke& stroke(size_t i) const { return app.document.layers[0].strokes[i]; }
  std::string status() const { return app.status.message.value_or("<none>"); }
  App app;
};

TEST_F(SelectionGradientTest, EndsFollowTheBoundsWithTheWidthAndTheKind) {
  struct Case {
    GradientKind kind;
    Vec2 from, to;
  };
  // The width of 4 adds 2 on each side, so x runs from 8 to 112, with the middle height at (18 +
  // 72) / 2 = 45. Linear goes from edge to edge; radial starts at the centre, (8 + 112) / 2 = 60,
  // and ends at the right edge.
  for (const Case& c : {Case{GradientKind::Linear, {8, 45}, {112, 45}},
                        Case{GradientKind::Radial, {60, 45}, {112, 45}}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    select({1});
    apply_gradient_to_selection(app, c.kind);
    ASSERT_TRUE(stroke(0).gradient.has_value());
    const Gradient& g = *stroke(0).gradient;
    EXPECT_EQ(g.kind, c.kind);
    EXPECT_EQ(g.from, c.from);
    EXPECT_EQ(g.to, c.to);
    // The white end takes the alpha of the current colour, 128, so the opacity stays even along
    // the gradient.
    const std::vector<GradientStop> stops{{0.0f, {200, 10, 20, 128}}, {1.0f, {255, 255, 255, 128}}};
    EXPECT_EQ(g.stops, stops);
  }
}

TEST_F(SelectionGradientTest, CountsFilledShapesAsOneUndoStepEach) {
  LanguageGuard guard;
  app.document.layers[0].strokes.push_back(Stroke{.id = 6, .fill = true});  // no points
  // Planted so that the check for an empty cache below has something to detect.
  app.stroke_mesh_cache[1] = StrokeMesh{};
  // Of the five, 4 is unfilled and 6 has no points, which leaves 1, 2 and 5: the 3 in the message.
  select({1, 2, 4, 5, 6});
  apply_gradient_to_selection(app, GradientKind::Radial);
  apply_gradient_to_selection(app, GradientKind::Linear);  // replaces the first
  EXPECT_EQ(status(), "Dégradé appliqué à 3 forme(s).");
  EXPECT_FALSE(app.status.error);
  EXPECT_EQ(app.history.revision, 2u);
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Dégradé");
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  for (size_t i : {0u, 1u, 4u}) EXPECT_EQ(stroke(i).gradient->kind, GradientKind::Linear) << i;
  EXPECT_FALSE(stroke(2).gradient.has_value());  // not selected
  EXPECT_FALSE(stroke(3).gradient.has_value());  // unfilled
  EXPECT_FALSE(app.document.layers[0].strokes[5].gradient.has_value());

  set_current_language(Language::En);
  select({1, 2, 3});
  apply_gradient_to_selection(app, GradientKind::Linear);
  EXPECT_EQ(status(), "Gradient applied to 3 shape(s).");
}

TEST_F(SelectionGradientTest, WithoutAFilledShapeNothingChanges) {
  LanguageGuard guard;
  for (auto ids : {std::initializer_list<uint64_t>{}, {4}, {99}}) {
    select(ids);
    // Set beforehand to show that the hint clears an earlier error flag.
    app.status.error = true;
    apply_gradient_to_selection(app, GradientKind::Linear);
    EXPECT_EQ(status(), "Sélectionne au moins une forme pleine (Rempli).");
    EXPECT_FALSE(app.status.error);
  }
  EXPECT_EQ(app.history.revision, 0u);
  for (const Stroke& s : app.document.layers[0].strokes) EXPECT_FALSE(s.gradient.has_value());
  set_current_language(Language::En);
  // The selection is still {99} from the last round, so this call is refused too, now in English.
  apply_gradient_to_selection(app, GradientKind::Linear);
  EXPECT_EQ(status(), "Select at least one filled shape (Filled).");
}

}  // namespace
}  // namespace morv
