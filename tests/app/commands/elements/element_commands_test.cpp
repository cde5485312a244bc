/*
 * Runs the shape boolean, alignment, drawing order and pen commit commands on an App with a single
 * layer, then checks the layer, the recorded edit, the selection and the status message. Booleans
 * start a long job, so the fixture finishes that job before a test looks at the result, while one
 * test holds the job back to see the state in between. The other commands are checked straight
 * after the call. Messages follow the process-wide language, which tests set back to French when
 * they have changed it.
 */
#include "app/commands/elements/element_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "app/app.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/env.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

// Works through its destructor, so it also covers a failed ASSERT, which returns from the test.
// The first alignment test compares with a French message without choosing a language and depends
// on this.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// A stroke outlining the rectangle with zero-width points, so that its
// selection box is exactly the rectangle.
Stroke box(uint64_t id, float x0, float y0, float x1, float y1, double z, bool fill = true,
           Rgba color = {200, 0, 0, 255}) {
  // smooth is off and the points have no width, while the base width is 3. A boolean's result
  // differs in each of these, so the tests can tell a new outline from an input.
  Stroke s{.id = id, .color = color, .base_width = 3, .fill = fill, .z = z, .smooth = false};
  for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}, Vec2{x0, y0}}) {
    s.points.push_back({p, 0});
  }
  return s;
}

// An App whose active layer (id 1) holds the given strokes, with fresh ids
// starting at 100.
struct Fixture {
  App app;
  explicit Fixture(std::vector<Stroke> strokes) {
    app.document.layers = {Layer("L", 1)};
    app.document.active_layer = 0;
    app.document.layers[0].strokes = std::move(strokes);
    // New ids start well above those the tests give out, so an element with id 100 or more was
    // made by the command.
    app.next_element_id = 100;
    // Above each z used in these tests, so a result that took its z from the counter would be
    // noticed.
    app.document.next_z = 50;
  }
  Layer& layer() { return app.document.layers[0]; }
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
  std::string status() const { return app.status.message.value_or(""); }
  // The command and the job it starts, to its end.
  void boolean(BooleanOp op) {
    // The command may return with its job still running. Without the next call a test would look
    // at a document that does not have the result yet.
    apply_shape_boolean(app, op);
    finish_long_job(app);
  }
};

// --- Boolean operations ---

TEST(ShapeBooleanCommand, RefusesSelectionsThatAreNotTwoFilledShapes) {
  LanguageGuard guard;
  set_current_language(Language::En);
  struct Case {
    std::vector<uint64_t> selected;
    const char* message;
  };
  const char* two = "Select exactly 2 filled shapes.";
  const char* filled = "Select exactly 2 filled shapes (\"Filled\" option).";
  // The count is checked first: three ids or one give the shorter message. Two ids of which one is
  // unfilled (3) or belongs to no stroke (77) give the message about the Filled option.
  for (const Case& c :
       {Case{{1, 2, 3}, two}, Case{{1}, two}, Case{{1, 3}, filled}, Case{{1, 77}, filled}}) {
    SCOPED_TRACE(c.message);
    Fixture f({box(1, 0, 0, 10, 10, 1), box(2, 5, 5, 15, 15, 2), box(3, 5, 5, 15, 15, 3, false)});
    for (uint64_t id : c.selected) f.app.selection.insert(id);
    // Taken after the setup, so the comparison below covers the whole layer and not just its
    // number of strokes.
    const Layer before = f.layer();
    f.boolean(BooleanOp::Union);
    EXPECT_EQ(f.status(), c.message);
    EXPECT_FALSE(f.app.status.error);
    EXPECT_TRUE(f.app.history.undo_list.empty());
    EXPECT_EQ(f.layer(), before);
  }
  set_current_language(Language::Fr);
  Fixture f({box(1, 0, 0, 10, 10, 1), box(2, 5, 5, 15, 15, 2, false)});
  f.select({1, 2});
  f.boolean(BooleanOp::Subtract);
  EXPECT_EQ(f.status(), "Sélectionne exactement 2 formes pleines (option « Rempli »).");
}

TEST(ShapeBooleanCommand, UnionReplacesBothShapesByOneInTheLowerShapesStyle) {
  LanguageGuard guard;
  set_current_language(Language::En);
  // This is the lower shape by z (2 against 9), although it comes second in the list and has the
  // higher id. The result must follow the z when it takes over a style.
  Stroke lower = box(7, 5, 5, 15, 15, 2, true, {10, 20, 30, 255});
  lower.gradient = Gradient{.stops = {{0, {1, 2, 3, 255}}, {1, {4, 5, 6, 255}}}};
  // An unusual tool and width show that both are taken from the lower shape and not from the app's
  // current settings.
  lower.tool = StrokeTool::Eraser;
  lower.base_width = 4.5f;
  Fixture f({box(3, 0, 0, 10, 10, 9), lower, box(9, 50, 50, 60, 60, 1)});
  f.select({3, 7});
  // Stroke 9 plays no part in the union, yet its mesh must go too, since the command empties the
  // whole cache.
  f.app.stroke_mesh_cache[9] = StrokeMesh{};
  const auto recent = f.app.recent_colors;
  f.boolean(BooleanOp::Union);

  EXPECT_EQ(f.status(), "Union applied.");
  EXPECT_FALSE(f.app.status.error);
  ASSERT_EQ(f.layer().strokes.size(), 2u);
  // Stroke 9 has moved up to index 0 once both inputs are gone, and the union is added at the end
  // of the list. Its place in the drawing comes from its z.
  const Stroke& u = f.layer().strokes[1];
  EXPECT_EQ(u.id, 100u);
  EXPECT_EQ(f.app.next_element_id, 101u);
  EXPECT_EQ(u.z, 2.0) << "the lower shape's z";
  EXPECT_EQ(u.color, (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(u.base_width, 4.5f);
  EXPECT_EQ(u.tool, StrokeTool::Eraser);
  EXPECT_TRUE(u.fill && u.smooth);
  EXPECT_FALSE(u.gradient || u.anchors);
  // The input points had width 0. Each point of the result gets the lower shape's base width
  // instead.
  for (const StrokePoint& p : u.points) EXPECT_EQ(p.width, 4.5f);
  // The squares overlap at one corner of each. The union keeps three corners of each square and
  // gains two where the edges cross, and the ninth point repeats the first.
  EXPECT_EQ(u.points.size(), 9u) << "eight corners, closed";
  EXPECT_EQ(u.points.front(), u.points.back());
  EXPECT_EQ(f.app.selection.size(), 1u);
  EXPECT_TRUE(f.app.selection.contains(100));
  EXPECT_TRUE(f.app.stroke_mesh_cache.empty());
  // The union reuses the lower shape's z, so nothing is taken from the counter.
  EXPECT_EQ(f.app.document.next_z, 50.0);
  EXPECT_EQ(f.app.recent_colors, recent);

  ASSERT_EQ(f.app.history.undo_list.size(), 1u);
  const auto* edit = std::get_if<SplitStrokes>(&f.app.history.undo_list[0]);
  ASSERT_TRUE(edit);
  ASSERT_EQ(edit->removed.size(), 2u);
  // Both indices are positions in the list before the removal, which the undo needs to put the
  // shapes back in their old places.
  EXPECT_EQ(edit->removed[0].index, 1u) << "A (the lower) first";
  EXPECT_EQ(edit->removed[0].item.id, 7u);
  EXPECT_EQ(edit->removed[1].index, 0u);
  EXPECT_EQ(edit->removed[1].item.id, 3u);

  f.app.undo();
  ASSERT_EQ(f.layer().strokes.size(), 3u);
  EXPECT_EQ(f.layer().strokes[0].id, 3u);
  // The comparison covers the whole stroke, so the gradient that the union dropped must be back as
  // well.
  EXPECT_EQ(f.layer().strokes[1], lower);
}

// Shapes near the bound on the library's work hold it for about a second:
// the command hands the call to a job and returns, and the document is
// held until the result is applied.
TEST(ShapeBooleanCommand, TheLibrarysCallRunsAsAJobThatHoldsTheDocument) {
  LanguageGuard guard;
  set_current_language(Language::En);
  testing::TempFolder folder;
  // The folder and this environment are declared before the fixture and so outlive its App, which
  // keeps a pointer to the environment.
  FakeEnv env;
  const std::string gate = folder / "gate";
  ASSERT_TRUE(create_folders(gate));
  // The job is held while this file is in the gate folder. It has to exist before the command
  // starts the job.
  ASSERT_TRUE(write_file_atomically(gate + "/before", ""));
  env.set("MORV_JOB_GATE", gate);
  Fixture f({box(1, 0, 0, 10, 10, 1), box(2, 5, 5, 15, 15, 2), box(3, 40, 40, 50, 50, 3)});
  f.app.env = &env;
  f.select({1, 2});
  const Document before = f.app.document;
  apply_shape_boolean(f.app, BooleanOp::Union);
  EXPECT_TRUE(long_job_running(f.app));
  // One poll while the job is held must apply nothing: the document and the history stay as they
  // were.
  poll_long_job(f.app);
  EXPECT_EQ(f.app.document, before);
  EXPECT_TRUE(f.app.history.undo_list.empty());
  // Meanwhile another command that would change the layer is refused.
  f.select({2, 3});
  // On its own this would be a valid union, since strokes 2 and 3 are both filled. It is refused
  // because the first job is still running.
  apply_shape_boolean(f.app, BooleanOp::Union);
  EXPECT_EQ(f.app.document, before);

  // This has to come before finish_long_job, which takes the job to its end and needs the gate
  // open for that.
  std::filesystem::remove(gate + "/before");
  finish_long_job(f.app);
  EXPECT_EQ(f.status(), "Union applied.");
  ASSERT_EQ(f.layer().strokes.size(), 2u);
  // Stroke 3 is untouched and id 100 went to the union of 1 and 2. The job kept the shapes it was
  // started with, although the selection has changed since.
  EXPECT_EQ(f.layer().strokes[0].id, 3u);
  EXPECT_EQ(f.layer().strokes[1].id, 100u);
  EXPECT_EQ(f.app.history.undo_list.size(), 1u);
  EXPECT_FALSE(long_job_running(f.app));
}

TEST(ShapeBooleanCommand, SeveralPiecesComeLargestFirstAtTheSubjectsZ) {
  struct Case {
    const char* name;
    Stroke first, second;
    BooleanOp op;
    std::vector<float> widths;  // of the pieces' boxes, in list order
  };
  // The widths follow the areas. The disjoint squares cover 900 and 100, which gives 30 then 10.
  // The bar from x 30 to 50 leaves pieces 30 and 50 wide in the square of 100, so the one of 50
  // comes first.
  const Case cases[] = {
      {"disjoint union",
       box(1, 0, 0, 10, 10, 4),
       box(2, 20, 0, 50, 30, 6),
       BooleanOp::Union,
       {30, 10}},
      // The upper bar cuts the lower square in two.
      {"subtract in two",
       box(1, 30, -10, 50, 110, 8),
       box(2, 0, 0, 100, 100, 4),
       BooleanOp::Subtract,
       {50, 30}},
      // On equal z the earlier stroke is the subject.
      {"equal z",
       box(1, 0, 0, 100, 100, 4),
       box(2, 30, -10, 50, 110, 4),
       BooleanOp::Subtract,
       {50, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f({c.first, c.second});
    f.select({1, 2});
    f.boolean(c.op);
    const auto& strokes = f.layer().strokes;
    ASSERT_EQ(strokes.size(), c.widths.size());
    for (size_t i = 0; i < strokes.size(); ++i) {
      // Start values far outside the shapes, so the first point replaces both.
      float x0 = 1e9f, x1 = -1e9f;
      for (const StrokePoint& p : strokes[i].points)
        x0 = std::min(x0, p.pos.x), x1 = std::max(x1, p.pos.x);
      EXPECT_EQ(x1 - x0, c.widths[i]);
      EXPECT_EQ(strokes[i].z, 4.0);
      // Ids are given out in list order, so the largest piece has 100 and the next one 101.
      EXPECT_EQ(strokes[i].id, 100 + i);
    }
  }
}

// Before: holes were dropped and an empty result deleted both shapes, each
// reported as done. Now both are refused and leave the document alone.
TEST(ShapeBooleanCommand, RefusedResultsKeepTheShapesAndTheSelection) {
  LanguageGuard guard;
  struct Case {
    const char* name;
    Stroke lower, upper;
    BooleanOp op;
    const char* fr;
    const char* en;
  };
  // A U whose opening the upper bar closes: their union encloses an area.
  Stroke u = box(1, 0, 0, 50, 60, 1);
  // Keeps the style that box() has set and replaces just its outline.
  u.points.clear();
  // The legs span x 0 to 10 and 40 to 50, and the base y 50 to 60. A bar over y 0 to 10 leaves the
  // area from (10, 10) to (40, 50) enclosed, which is the hole.
  for (Vec2 p : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 50}, Vec2{40, 50}, Vec2{40, 0}, Vec2{50, 0},
                 Vec2{50, 60}, Vec2{0, 60}, Vec2{0, 0}}) {
    u.points.push_back({p, 0});
  }
  // A subtraction takes the upper shape away from the lower one. A lower square wholly inside the
  // upper one therefore leaves nothing, while the reverse nesting leaves a hole.
  const Case cases[] = {
      {"hole in a subtraction", box(1, 0, 0, 100, 100, 1), box(2, 40, 40, 60, 60, 2),
       BooleanOp::Subtract, "Soustraction : le résultat contiendrait un trou (non pris en charge).",
       "Subtract : the result would contain a hole (not supported)."},
      {"hole in a union", u, box(2, 0, 0, 50, 10, 2), BooleanOp::Union,
       "Union : le résultat contiendrait un trou (non pris en charge).",
       "Union : the result would contain a hole (not supported)."},
      {"lower inside upper", box(1, 40, 40, 60, 60, 1), box(2, 0, 0, 100, 100, 2),
       BooleanOp::Subtract, "Soustraction : résultat vide.", "Subtract : empty result."},
      {"disjoint intersection", box(1, 0, 0, 10, 10, 1), box(2, 20, 0, 30, 10, 2),
       BooleanOp::Intersection, "Intersection : résultat vide.", "Intersect : empty result."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Language lang : {Language::Fr, Language::En}) {
      set_current_language(lang);
      Fixture f({c.lower, c.upper});
      f.select({1, 2});
      f.app.stroke_mesh_cache[1] = StrokeMesh{};
      const Document before = f.app.document;
      f.boolean(c.op);
      EXPECT_EQ(f.status(), lang == Language::Fr ? c.fr : c.en);
      EXPECT_FALSE(f.app.status.error);
      EXPECT_EQ(f.app.document, before);
      EXPECT_TRUE(f.app.history.undo_list.empty());
      EXPECT_EQ(f.app.selection.size(), 2u);
      // A refused result must not use up an id, and the mesh cache checked next must be kept
      // because no shape has changed.
      EXPECT_EQ(f.app.next_element_id, 100u);
      EXPECT_EQ(f.app.stroke_mesh_cache.size(), 1u);
    }
  }
}

// --- Align and distribute ---

TEST(AlignCommand, MovesOnlyTheBoxesThatNeedIt) {
  LanguageGuard guard;
  struct Case {
    const char* name;
    AlignMode mode;
    std::vector<std::array<float, 4>> boxes;
    std::vector<ElementDelta> recorded;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // For the centres the common box is 0 to 60 with its middle at 30, so boxes centred on 5 and 55
  // move by 25 and -25. Distributing spaces the centres: 0 and 100 stay, and the one at 10 goes to
  // 50. The bottom edge 5 goes down to 30. With the NaN box left out, the leftmost edge is 10.
  const Case cases[] = {
      {"horizontal centres",
       AlignMode::HorizontalCentres,
       {{0, 0, 10, 5}, {20, 0, 40, 5}, {50, 0, 60, 5}},
       {{1, {25, 0}}, {3, {-25, 0}}}},
      {"distribute",
       AlignMode::DistributeHorizontally,
       {{-5, 0, 5, 5}, {90, 0, 110, 5}, {5, 0, 15, 5}},
       {{3, {40, 0}}}},
      {"bottom edges", AlignMode::Bottom, {{0, 0, 10, 5}, {0, 3, 10, 30}}, {{1, {0, 25}}}},
      {"not a number is passed over",
       AlignMode::Left,
       {{nan, 0, nan, 5}, {20, 0, 30, 5}, {10, 0, 40, 5}},
       {{2, {-10, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Stroke> strokes;
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      // Ids start at 1 and follow the order of the boxes, so an id in the recorded deltas is the
      // box's index plus one.
      const auto& b = c.boxes[i];
      strokes.push_back(box(i + 1, b[0], b[1], b[2], b[3], double(i)));
    }
    Fixture f(strokes);
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      f.app.selection.insert(i + 1);
      f.app.stroke_mesh_cache[i + 1] = StrokeMesh{};
    }
    align_elements(f.app, c.mode);
    EXPECT_EQ(f.status(), "Éléments alignés.");
    EXPECT_FALSE(f.app.status.error);
    ASSERT_EQ(f.app.history.undo_list.size(), 1u);
    const auto* edit = std::get_if<AlignElements>(&f.app.history.undo_list[0]);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->layer_id, 1u);
    // Boxes that are already in place must not appear among the deltas, so the count is checked
    // before the entries are compared.
    ASSERT_EQ(edit->deltas.size(), c.recorded.size());
    for (size_t i = 0; i < c.recorded.size(); ++i) {
      EXPECT_EQ(edit->deltas[i].id, c.recorded[i].id);
      EXPECT_EQ(edit->deltas[i].delta, c.recorded[i].delta);
      EXPECT_FALSE(f.app.stroke_mesh_cache.contains(c.recorded[i].id));
    }
    // Just the moved strokes lose their mesh. Those that stayed, the NaN one included, keep
    // theirs.
    EXPECT_EQ(f.app.stroke_mesh_cache.size(), c.boxes.size() - c.recorded.size());
  }
}

TEST(AlignCommand, TooFewBoxesOrNothingToMove) {
  LanguageGuard guard;
  set_current_language(Language::En);
  struct Case {
    const char* name;
    std::vector<uint64_t> selected;
    AlignMode mode;
    const char* message;  // none: no message at all
  };
  // The general minimum of two is checked before the minimum of three for distributing, so one box
  // gets the first message even in a distributing mode. In the last case both left edges are at 0
  // and the command stays silent.
  const Case cases[] = {
      {"one box", {1}, AlignMode::DistributeVertically, "Select at least 2 elements."},
      {"two to distribute",
       {1, 2},
       AlignMode::DistributeHorizontally,
       "Distribute: at least 3 elements."},
      {"left edges shared", {1, 2}, AlignMode::Left, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f({box(1, 0, 0, 10, 10, 1), box(2, 0, 20, 30, 40, 2)});
    for (uint64_t id : c.selected) f.app.selection.insert(id);
    align_elements(f.app, c.mode);
    // The whole optional is compared, so a null message in the table demands that there is none,
    // not just an empty one.
    EXPECT_EQ(f.app.status.message,
              c.message ? std::optional<std::string>(c.message) : std::nullopt);
    EXPECT_FALSE(f.app.status.error);
    EXPECT_TRUE(f.app.history.undo_list.empty());
  }
  set_current_language(Language::Fr);
  Fixture f({box(1, 0, 0, 10, 10, 1), box(2, 0, 20, 30, 40, 2)});
  f.select({1, 2});
  align_elements(f.app, AlignMode::DistributeVertically);
  EXPECT_EQ(f.status(), "Répartir : au moins 3 éléments.");
  f.select({2});
  align_elements(f.app, AlignMode::DistributeVertically);
  EXPECT_EQ(f.status(), "Sélectionne au moins 2 éléments.");
}

// --- Drawing order ---

struct OrderFixture : Fixture {
  // Strokes 1 (z 2), 2 (z 9), 3 (z 5), 4 (z 1); image 5 (z 4); text 6 (z 4).
  OrderFixture()
      : Fixture({box(1, 0, 0, 1, 1, 2), box(2, 0, 0, 1, 1, 9), box(3, 0, 0, 1, 1, 5),
                 box(4, 0, 0, 1, 1, 1)}) {
    // The image and the text share z 4 on purpose: the neighbour test below needs a tie to show
    // which of the two is chosen.
    layer().images = {ImageItem{.id = 5, .z = 4}};
    layer().texts = {TextItem{.id = 6, .text = "t", .size = 10, .z = 4}};
  }
  double z_of(uint64_t id) {
    for (const auto& [eid, z] : layer().element_ids()) {
      if (eid == id) return z;
    }
    // NaN equals nothing, itself included, so a mistyped or missing id makes the comparison fail
    // instead of passing by chance.
    return NAN;
  }
};

TEST(ReorderCommand, FrontAndBackStackTheSelectionPastEveryOtherElement) {
  OrderFixture f;
  // Set below the highest z in the layer, which is 9. A command that trusted the counter alone
  // would put the selection under stroke 2.
  f.app.document.next_z = 7;
  f.select({3, 1});
  reorder_element(f.app, ReorderMode::BringToFront);
  // The top is 9, so the selection gets 10 and 11. Stroke 1 was below stroke 3 and stays below it,
  // although 3 was selected first.
  EXPECT_EQ(f.z_of(1), 10.0);
  EXPECT_EQ(f.z_of(3), 11.0);
  ASSERT_EQ(f.app.history.undo_list.size(), 1u);
  const auto& front = std::get<ReorderElements>(f.app.history.undo_list[0]);
  ASSERT_EQ(front.changes.size(), 2u);
  EXPECT_EQ(front.changes[0].id, 1u) << "in z order";
  EXPECT_EQ(front.changes[0].old_z, 2.0);
  EXPECT_FALSE(f.app.status.message);

  // Before: next_z stayed at 7 and the next new element went under these two.
  EXPECT_EQ(f.app.document.next_z, 12.0);
  f.app.undo();
  EXPECT_EQ(f.z_of(3), 5.0);
  EXPECT_EQ(f.app.document.next_z, 12.0) << "a counter outside the history";

  // Selected again because an undo empties the selection.
  f.select({3, 1});
  reorder_element(f.app, ReorderMode::SendToBack);
  // The lowest z among the other elements is 1, so the selection goes to 0 and -1. Stroke 3 was
  // above stroke 1 and takes the higher value. A z may be negative.
  EXPECT_EQ(f.z_of(3), 0.0);
  EXPECT_EQ(f.z_of(1), -1.0);
  // Still one step: the undone one has left the list and the new one has taken its place.
  EXPECT_EQ(f.app.history.undo_list.size(), 1u);

  // A next_z already above is left alone.
  OrderFixture g;
  g.select({4});
  reorder_element(g.app, ReorderMode::BringToFront);
  // The fixture's counter of 50 is not used as the new z. The element goes just above the highest
  // one, from 9 to 10.
  EXPECT_EQ(g.z_of(4), 10.0);
  EXPECT_EQ(g.app.document.next_z, 50.0);
}

TEST(ReorderCommand, ForwardAndBackwardSwapWithTheNearestNeighbour) {
  struct Case {
    const char* name;
    uint64_t selected;
    ReorderMode mode;
    uint64_t neighbour;  // 0: nothing happens
  };
  // Going forward from z 3 meets the image first, going backward from z 5 meets the text first. A
  // swap therefore passes one element of the tied pair at a time.
  const Case cases[] = {
      {"forward, first listed of two at z 4", 1, ReorderMode::BringForward, 5},
      {"backward, last listed of two at z 4", 3, ReorderMode::SendBackward, 6},
      {"forward of the topmost", 2, ReorderMode::BringForward, 0},
      {"backward of the lowest", 4, ReorderMode::SendBackward, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderFixture f;
    // Raised from 2 to 3, still between stroke 4 and the pair at z 4, so the neighbour above is
    // that pair.
    f.layer().strokes[0].z = 3;
    f.select({c.selected});
    // Both z values are read before the command runs, because afterwards they have changed places.
    const double z0 = f.z_of(c.selected);
    const double zn = c.neighbour ? f.z_of(c.neighbour) : 0.0;
    reorder_element(f.app, c.mode);
    EXPECT_FALSE(f.app.status.message);
    if (!c.neighbour) {
      EXPECT_TRUE(f.app.history.undo_list.empty());
      continue;
    }
    EXPECT_EQ(f.z_of(c.selected), zn);
    EXPECT_EQ(f.z_of(c.neighbour), z0);
    ASSERT_EQ(f.app.history.undo_list.size(), 1u);
    // A swap is recorded as two changes in one edit, so a single undo puts both elements back.
    EXPECT_EQ(std::get<ReorderElements>(f.app.history.undo_list[0]).changes.size(), 2u);
  }

  LanguageGuard guard;
  set_current_language(Language::En);
  OrderFixture f;
  // Stepping is defined for one element, so two selected ones are refused with a message, whereas
  // an empty selection further down is passed over in silence.
  f.select({1, 2});
  reorder_element(f.app, ReorderMode::SendBackward);
  EXPECT_EQ(f.status(), "Forward/Backward: select a single element.");
  EXPECT_FALSE(f.app.status.error);
  EXPECT_TRUE(f.app.history.undo_list.empty());
  set_current_language(Language::Fr);
  reorder_element(f.app, ReorderMode::BringForward);
  EXPECT_EQ(f.status(), "Avancer/Reculer : sélectionne un seul élément.");
  f.app.selection.clear();
  f.app.status = {};
  reorder_element(f.app, ReorderMode::BringToFront);
  EXPECT_FALSE(f.app.status.message);
  EXPECT_TRUE(f.app.history.undo_list.empty());
}

// --- Pen commit ---

Anchor corner(float x, float y) { return {{x, y}, {x, y}, {x, y}}; }

TEST(PenCommit, OneAnchorIsDroppedWithoutAnEdit) {
  Fixture f({});
  f.app.gesture.pen_anchors = {corner(5, 5)};
  // Asking for a closed path makes no difference: one anchor gives no segment, so the gesture is
  // cleared and neither the layer nor the revision changes.
  commit_pen_path(f.app, true);
  EXPECT_TRUE(f.app.gesture.pen_anchors.empty());
  EXPECT_TRUE(f.layer().strokes.empty());
  EXPECT_TRUE(f.app.history.undo_list.empty());
  EXPECT_EQ(f.app.history.revision, 0u);
}

TEST(PenCommit, TheStrokeKeepsItsAnchorsAndFillsOnlyWhenClosed) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed);
    Fixture f({});
    // The fill option is on in both rounds, so an open path that comes out unfilled shows that
    // being closed is needed as well.
    f.app.shape_fill = true;
    f.app.brush_width = 7;
    f.app.current_color = {1, 2, 3, 200};
    const std::vector<Anchor> triangle{corner(0, 0), corner(40, 0), corner(20, 30)};
    f.app.gesture.pen_anchors = triangle;
    commit_pen_path(f.app, closed);
    EXPECT_TRUE(f.app.gesture.pen_anchors.empty());
    ASSERT_EQ(f.layer().strokes.size(), 1u);
    const Stroke& s = f.layer().strokes[0];
    EXPECT_EQ(s.fill, closed);
    // Each segment adds ten points after the starting one. The closed triangle has three segments,
    // 3 * 10 + 1 = 31, and the open path has two, 2 * 10 + 1 = 21.
    EXPECT_EQ(s.points.size(), closed ? 31u : 21u);
    EXPECT_EQ(s.points.back().pos, closed ? (Vec2{0, 0}) : (Vec2{20, 30}));
    for (const StrokePoint& p : s.points) EXPECT_EQ(p.width, 7.0f);
    EXPECT_EQ(s.base_width, 7.0f);
    EXPECT_EQ(s.color, (Rgba{1, 2, 3, 200}));
    EXPECT_FALSE(s.smooth);
    // The path keeps the original anchors next to the sampled points, along with the closed flag,
    // so the curve's own description is not lost.
    EXPECT_EQ(s.anchors, (PenPath{triangle, closed}));
    EXPECT_EQ(s.id, 100u);
    EXPECT_EQ(s.z, 50.0);
    ASSERT_FALSE(f.app.recent_colors.empty());
    // Recent colours have no alpha, so the 200 of the current colour is dropped here while the
    // stroke itself keeps it.
    EXPECT_EQ(f.app.recent_colors[0], (Rgb{1, 2, 3}));
    EXPECT_EQ(f.app.history.undo_list.size(), 1u);
  }
}

}  // namespace
}  // namespace morv
