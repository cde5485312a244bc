// The Edit menu's own commands: the Booleans test, Clear layer, aligning the
// whole active layer with the document and removing gradients.
#include "app/commands/elements/edit_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "app/app.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// Sets the process-wide language back to French when the test's scope ends, including when a
// failed ASSERT returns early. It does not remember the earlier language, so declare it before the
// switch to English; otherwise later tests would inherit the English messages.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// A rectangle outline with zero-width points: its box is the rectangle.
Stroke box(uint64_t id, float x0, float y0, float x1, float y1, bool fill = true) {
  Stroke s{.id = id, .color = {200, 0, 0, 255}, .base_width = 3, .fill = fill, .z = double(id)};
  // The first corner comes again as the fifth point, which closes the outline. The walk starts at
  // (x0, y0), and lefts() below relies on that.
  for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}, Vec2{x0, y0}}) {
    s.points.push_back({p, 0});
  }
  return s;
}

// Sets just what the tests here use: alignment works from pos and size, so no pixels are needed.
// The z follows the id, as in box().
ImageItem image(uint64_t id, Vec2 pos, Vec2 size) {
  ImageItem i;
  i.id = id;
  i.pos = pos;
  i.size = size;
  i.z = double(id);
  return i;
}

TextItem text(uint64_t id) {
  TextItem t;
  t.id = id;
  t.pos = {20, 20};
  t.text = "Bonjour";
  t.size = 20;
  t.z = double(id);
  return t;
}

Gradient two_stops() {
  // The tests check whether a stroke has a gradient, not its stops, so these values matter little
  // as long as the gradient is a complete one.
  return Gradient{GradientKind::Linear,
                  {0, 0},
                  {10, 0},
                  {{0.0f, {1, 2, 3, 255}}, {1.0f, {255, 255, 255, 255}}}};
}

// Two layers (ids 1 and 2); the first is active.
struct Fixture {
  App app;
  Fixture() {
    // The layer ids are fixed by hand because edits name a layer by id: AddStroke{1, ...} further
    // down goes to the first layer.
    app.document.layers = {Layer("A", 1), Layer("B", 2)};
    app.document.active_layer = 0;
    // The alignment tests take their expected offsets from this size, so a change here means
    // working out their tables again.
    app.document.size = {1000, 600};
  }
  // Hands out a reference into the document, so a test that keeps it sees what later commands do
  // to the layer. The reference lasts as long as the layers vector is not reallocated.
  Layer& layer(size_t i = 0) { return app.document.layers[i]; }
  void select(std::initializer_list<uint64_t> ids) {
    // Each call replaces the earlier selection. Ids are not looked up, which lets a test select
    // elements of the other layer.
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
  // A missing message reads as an empty string here, so tests that need to know there was none
  // look at app.status.message itself.
  std::string status() const { return app.status.message.value_or(""); }
};

TEST(BooleansEnabled, OnlyForExactlyTwoFilledStrokesOfTheActiveLayer) {
  struct Case {
    const char* name;
    std::initializer_list<uint64_t> selected;
    bool enabled;
  };
  // 1, 2, 3: filled strokes; 4: unfilled; 5: a text; 6, 7: filled strokes
  // of the other layer.
  const Case cases[] = {
      {"two filled strokes", {1, 2}, true},
      {"a filled shape and a text", {1, 5}, false},
      {"three filled shapes", {1, 2, 3}, false},
      {"a filled and an unfilled stroke", {1, 4}, false},
      {"two filled strokes of another layer", {6, 7}, false},
      {"one filled stroke", {1}, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // The content is the same for each case and the selection alone varies. Stroke 4 differs from
    // the first three by its fill flag, so the pair {1, 4} is refused for that flag and not for
    // its count.
    f.layer().strokes = {box(1, 0, 0, 10, 10), box(2, 5, 5, 15, 15), box(3, 1, 1, 4, 4),
                         box(4, 0, 0, 9, 9, false)};
    f.layer().texts = {text(5)};
    // These two are filled and are exactly two, so their layer is the one thing that can turn the
    // answer to false.
    f.layer(1).strokes = {box(6, 0, 0, 10, 10), box(7, 5, 5, 15, 15)};
    f.select(c.selected);
    EXPECT_EQ(booleans_enabled(f.app), c.enabled);
  }
}

TEST(ClearActiveLayer, EmptiesStrokesAndPixelsInOneUndoableStep) {
  Fixture f;
  Layer& l = f.layer();
  l.strokes = {box(1, 0, 0, 10, 10), box(2, 5, 5, 15, 15)};
  l.raster.set_pixel(3, 4, 0xff0000ffu);
  l.raster.set_pixel(300, 4, 0xff00ff00u);  // a second tile
  l.texts = {text(3)};
  l.images = {image(4, {1, 1}, {5, 5})};
  // The mask is optional and needs a value before set_pixel can be called through it.
  l.mask = Raster();
  l.mask->set_pixel(1, 1, 0xffffffffu);
  l.fill.emplace();  // built in place: a moved temporary trips the optimiser's uninitialised-use warning
  l.styles = {LayerStyle::default_drop_shadow()};
  // One selected element is about to be cleared (stroke 1) and one stays (text 3). Afterwards both
  // ids must still be selected, even though stroke 1 is no longer in the layer.
  f.select({1, 3});
  // A full copy, taken once the setup is complete. It serves for the parts that must stay and,
  // after the undo, for the whole layer.
  const Layer before = l;
  // A message set beforehand shows whether the command stays silent: it would be lost if the
  // command wrote or reset the status.
  f.app.set_status("avant");

  clear_active_layer(f.app);
  ASSERT_EQ(f.app.history.undo_list.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<ClearLayer>(f.app.history.undo_list[0]));
  EXPECT_TRUE(l.strokes.empty());
  EXPECT_TRUE(l.raster.empty());
  EXPECT_EQ(l.texts, before.texts);
  EXPECT_EQ(l.images, before.images);
  EXPECT_EQ(l.mask, before.mask);
  EXPECT_EQ(l.fill, before.fill);
  EXPECT_EQ(l.styles, before.styles);
  EXPECT_EQ(f.status(), "avant") << "Clear layer reports nothing";
  EXPECT_TRUE(f.app.selection.contains(1)) << "the selection is left as it was";
  EXPECT_EQ(f.app.selection.size(), 2u);

  f.app.undo();
  // Comparing the whole layer after a single undo proves that the strokes and both raster tiles
  // came back together in one step.
  EXPECT_EQ(f.layer(), before);
}

TEST(ClearActiveLayer, NothingToClearOrALockedLayerChangesNothing) {
  LanguageGuard guard;
  set_current_language(Language::En);
  {
    SCOPED_TRACE("only texts and images");
    Fixture f;
    // Texts and images do not count as something to clear, so the command must leave no undo step
    // and, unlike for a locked layer, no message.
    f.layer().texts = {text(3)};
    f.layer().images = {image(4, {1, 1}, {5, 5})};
    const Layer before = f.layer();
    clear_active_layer(f.app);
    EXPECT_TRUE(f.app.history.undo_list.empty());
    EXPECT_FALSE(f.app.status.message);
    EXPECT_EQ(f.layer(), before);
  }
  {
    SCOPED_TRACE("a locked layer");
    Fixture f;
    f.layer().strokes = {box(1, 0, 0, 10, 10)};
    f.layer().raster.set_pixel(3, 4, 0xff0000ffu);
    f.layer().locked = true;
    const Layer before = f.layer();
    // The revision is compared as well as the undo list, so a change that bypasses the list but
    // still counts as an edit would show.
    const uint64_t revision = f.app.history.revision;
    clear_active_layer(f.app);
    EXPECT_TRUE(f.app.history.undo_list.empty());
    EXPECT_EQ(f.app.history.revision, revision);
    EXPECT_EQ(f.layer(), before);
    EXPECT_EQ(f.status(), "Layer locked: unlock it to edit.");
    EXPECT_FALSE(f.app.status.error);
  }
}

// Left x of every element box, in the order strokes, images.
std::vector<float> lefts(const Layer& l) {
  std::vector<float> out;
  // The first point is the top left corner that box() starts with, so its x is the left edge. A
  // stroke without points must not be passed in.
  for (const Stroke& s : l.strokes) out.push_back(s.points[0].pos.x);
  for (const ImageItem& i : l.images) out.push_back(i.pos.x);
  return out;
}

TEST(AlignLayerContent, MovesTheWholeLayerByOneOffsetAndIgnoresTheSelection) {
  LanguageGuard guard;
  set_current_language(Language::En);
  Fixture f;
  Layer& l = f.layer();
  l.strokes = {box(1, 40, 10, 100, 50), box(2, 200, 30, 300, 90)};
  l.images = {image(3, {120, 200}, {30, 30})};
  l.raster.set_pixel(5, 5, 0xff0000ffu);
  const Raster pixels = l.raster;
  // If the selection counted, stroke 2 would go to 0 by -200. Instead the leftmost element sets
  // the offset: 40 gives -40, so 40, 200 and 120 become 0, 160 and 80.
  f.select({2});  // plays no part
  f.app.stroke_mesh_cache[1] = {};
  f.app.stroke_mesh_cache[2] = {};
  f.app.stroke_mesh_cache[99] = {};  // another layer's stroke keeps its mesh

  align_layer_content(f.app, AlignMode::Left);
  EXPECT_EQ(lefts(l), (std::vector<float>{0, 160, 80}));
  ASSERT_EQ(f.app.history.undo_list.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<AlignElements>(f.app.history.undo_list[0]));
  EXPECT_FALSE(f.app.stroke_mesh_cache.contains(1));
  EXPECT_FALSE(f.app.stroke_mesh_cache.contains(2));
  EXPECT_TRUE(f.app.stroke_mesh_cache.contains(99));
  EXPECT_EQ(f.status(), "Layer aligned.");
  EXPECT_FALSE(f.app.status.error);
  EXPECT_EQ(l.raster, pixels) << "the painted pixels stay";

  // Cleared so that the second call, whose offset is zero, can be seen to report nothing.
  f.app.status = {};
  align_layer_content(f.app, AlignMode::Left);
  EXPECT_EQ(f.app.history.undo_list.size(), 1u) << "already aligned";
  EXPECT_FALSE(f.app.status.message);
}

TEST(AlignLayerContent, EachEdgeAndCentreAgainstTheDocument) {
  // Content from (100, 50) to (300, 150) on a 1000 × 600 document.
  struct Case {
    AlignMode mode;
    Vec2 offset;
  };
  // The content is 200 wide and 100 high. Its right edge goes from 300 to 1000, which is 700; its
  // centre from (200, 100) to (500, 300), which is 300 across and 200 down; its bottom from 150 to
  // 600, which is 450.
  const Case cases[] = {
      {AlignMode::Left, {-100, 0}},           {AlignMode::HorizontalCentres, {300, 0}},
      {AlignMode::Right, {700, 0}},           {AlignMode::Top, {0, -50}},
      {AlignMode::VerticalCentres, {0, 200}}, {AlignMode::Bottom, {0, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Fixture f;
    // Neither image spans the content alone, so the offsets come out right only when the box is
    // taken around both.
    f.layer().images = {image(1, {100, 50}, {50, 50}), image(2, {250, 100}, {50, 50})};
    align_layer_content(f.app, c.mode);
    EXPECT_EQ(f.layer().images[0].pos, (Vec2{100 + c.offset.x, 50 + c.offset.y}));
    EXPECT_EQ(f.layer().images[1].pos, (Vec2{250 + c.offset.x, 100 + c.offset.y}));
  }
}

TEST(AlignLayerContent, EmptyLayersAndBoxesThatAreNotNumbers) {
  LanguageGuard guard;
  set_current_language(Language::En);
  {
    SCOPED_TRACE("painted pixels only");
    Fixture f;
    f.layer().raster.set_pixel(40, 40, 0xff0000ffu);
    const Layer before = f.layer();
    align_layer_content(f.app, AlignMode::Left);
    EXPECT_EQ(f.status(), "Empty layer.");
    EXPECT_FALSE(f.app.status.error);
    EXPECT_TRUE(f.app.history.undo_list.empty());
    EXPECT_EQ(f.layer(), before);
  }
  {
    SCOPED_TRACE("a box that is not a number");
    Fixture f;
    f.layer().images = {image(1, {NAN, NAN}, {10, 10}), image(2, {60, 20}, {10, 10})};
    align_layer_content(f.app, AlignMode::Left);
    ASSERT_EQ(f.app.history.undo_list.size(), 1u);
    EXPECT_EQ(f.layer().images[1].pos, (Vec2{0, 20}));
    const auto& edit = std::get<AlignElements>(f.app.history.undo_list[0]);
    // The finite image at x 60 alone decides the offset. The other image's position cannot be
    // checked by equality, since NaN differs from itself, so the recorded deltas are checked
    // instead.
    for (const ElementDelta& d : edit.deltas) EXPECT_EQ(d.delta, (Vec2{-60, 0}));
  }
  {
    SCOPED_TRACE("no number at all on the axis");
    Fixture f;
    // The y is a proper number but Left looks at x, so there is no edge to align and no step may
    // be recorded.
    f.layer().images = {image(1, {NAN, 5}, {10, 10})};
    align_layer_content(f.app, AlignMode::Left);
    EXPECT_TRUE(f.app.history.undo_list.empty());
  }
}

TEST(RemoveGradientFromSelection, DropsGradientsOfSelectedStrokesAsOneStep) {
  LanguageGuard guard;
  set_current_language(Language::En);
  Fixture f;
  Layer& l = f.layer();
  // Stroke 2 is selected without having a gradient, so the message must count 2 shapes although
  // three are selected.
  l.strokes = {box(1, 0, 0, 10, 10), box(2, 5, 5, 15, 15), box(3, 0, 0, 9, 9, false),
               box(4, 0, 0, 9, 9)};
  l.strokes[0].gradient = two_stops();
  l.strokes[2].gradient = two_stops();  // unfilled, treated alike
  l.strokes[3].gradient = two_stops();  // not selected
  // An earlier step in the history shows that the removal is recorded separately: the list grows
  // to two and one undo takes back the gradients alone.
  f.app.history.push_edit(f.app.document, AddStroke{1, box(5, 0, 0, 1, 1)});
  f.select({1, 2, 3});
  f.app.stroke_mesh_cache[1] = {};
  const uint64_t revision = f.app.history.revision;

  remove_gradient_from_selection(f.app);
  EXPECT_FALSE(l.strokes[0].gradient);
  EXPECT_FALSE(l.strokes[2].gradient);
  EXPECT_TRUE(l.strokes[3].gradient);
  EXPECT_EQ(f.status(), "Gradient removed from 2 shape(s).");
  EXPECT_FALSE(f.app.status.error);
  ASSERT_EQ(f.app.history.undo_list.size(), 2u) << "one step of its own";
  EXPECT_EQ(edit_label(f.app.history.undo_list.back()), "Gradient");
  EXPECT_EQ(f.app.history.revision, revision + 1);
  EXPECT_TRUE(f.app.stroke_mesh_cache.empty());
  f.app.undo();
  EXPECT_TRUE(l.strokes[0].gradient && l.strokes[2].gradient) << "undo gives them back";
  f.app.redo();
  // Without selecting again, the next call would find an empty selection and the check for strokes
  // that have lost their gradient would prove nothing.
  f.select({1, 2, 3});  // undo and redo empty the selection

  f.app.status = {};
  remove_gradient_from_selection(f.app);
  EXPECT_FALSE(f.app.status.message) << "none left with a gradient";
  EXPECT_EQ(f.app.history.revision, revision + 3) << "the step, its undo and its redo";

  f.app.selection.clear();
  remove_gradient_from_selection(f.app);
  EXPECT_TRUE(l.strokes[3].gradient);
  EXPECT_FALSE(f.app.status.message);
}

}  // namespace
}  // namespace morv
