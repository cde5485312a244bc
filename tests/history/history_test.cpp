/*
 * Drives the edit history against a small but varied document and checks that edits apply, revert
 * and reapply without any drift. A table holds one sample edit for each kind, and both the
 * round-trip test and the label test walk it by index, so its order must match the order of the
 * edit variant. The remaining tests cover what the table cannot: empty lists, missing layers,
 * indices out of range, a mask created on demand, transforms without an exact inverse, and tile
 * sharing. Edits normally go through push_edit, which applies and records them; a few tests call
 * apply or revert directly to reach states that a history would not produce.
 */
#include "history/history.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "../support/document_diff.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

using testing::document_difference;

constexpr uint32_t kOpaqueRed = 0xff0000ffu;
constexpr uint32_t kWhite = 0xffffffffu;

// All the points get width 3 while the base width is 4, so a mix-up of the two would show in a
// comparison.
Stroke stroke(uint64_t id, std::vector<Vec2> points, double z) {
  Stroke s{.id = id, .color = {10, 20, 30, 255}, .base_width = 4.0f, .z = z};
  for (Vec2 p : points) s.points.push_back({p, 3.0f});
  return s;
}

// Two by two pixels of four bytes each make the 16 bytes; all of them have the same value.
SharedPixels two_by_two(uint8_t shade) {
  return make_pixels(2, 2, std::vector<uint8_t>(16, shade));
}

// Two layers (the upper one active), strokes with a pen path and a gradient,
// a text, an image, a raster of two tiles and a mask. Coordinates are chosen
// so that the deltas below add and subtract exactly.
Document fixture() {
  // Edits address layers by id in some kinds and by index in others. Here the two differ: index 0
  // has id 1 and index 1 has id 2.
  Document doc;
  doc.size = {800, 600};
  Layer a("Calque 1", 1);
  Stroke s10 = stroke(10, {{10.25f, 20.5f}, {30.75f, 40.125f}}, 1.0);
  s10.anchors = PenPath{{Anchor{{10.25f, 20.5f}, {8.0f, 18.0f}, {12.5f, 22.5f}}}, false};
  s10.gradient = Gradient{GradientKind::Linear,
                          {10.0f, 20.0f},
                          {30.0f, 40.0f},
                          {{0.0f, {0, 0, 0, 255}}, {1.0f, {255, 255, 255, 255}}}};
  s10.fill = true;
  a.strokes = {s10, stroke(11, {{100.5f, 100.5f}, {120.0f, 90.0f}}, 2.0)};
  a.texts = {TextItem{
      .id = 12, .pos = {50.5f, 60.25f}, .text = "Bonjour", .size = 10.0f, .rot = 0.25f, .z = 3.0}};
  a.images = {ImageItem{.id = 13,
                        .pos = {100.5f, 120.25f},
                        .size = {40.0f, 30.0f},
                        .rot = 0.5f,
                        .z = 4.0,
                        .pixels = two_by_two(200)}};
  // The two pixels fall in different tiles, because 300 lies past the first 256 columns. The mask
  // below gets only tile {0, 0}.
  a.raster.set_pixel(5, 5, kOpaqueRed);
  a.raster.set_pixel(300, 5, kOpaqueRed);
  a.mask.emplace();
  a.mask->set_pixel(10, 10, kWhite);
  Layer b("Calque 2", 2);
  b.strokes = {stroke(20, {{1.0f, 2.0f}}, 5.0)};
  b.texts = {TextItem{.id = 21, .pos = {5.0f, 5.0f}, .text = "Salut", .size = 20.0f, .z = 6.0}};
  b.images = {
      ImageItem{.id = 22, .pos = {0, 0}, .size = {2, 2}, .z = 7.0, .pixels = two_by_two(90)}};
  // The layers are copied in, so later changes to `a` or `b` would not reach the document. The
  // active layer is given as an index, not as an id.
  doc.layers = {a, b};
  doc.active_layer = 1;
  doc.next_layer_id = 3;
  doc.next_z = 8.0;
  doc.guides = {{true, 100.5f}, {false, 40.0f}};
  doc.named_selections = {{"haut", 1, {10, 12}}, {"bas", 2, {20}}};
  doc.frames = {AnimationFrame{{b}, 80}, AnimationFrame{{}, 120}};
  return doc;
}

// Names every element of the layer with id 1, across strokes, texts and images, so a transform
// that misses one of the three lists fails the comparison.
ElementIds first_layer_elements() { return {.strokes = {10, 11}, .texts = {12}, .images = {13}}; }

SharedTile filled_tile(uint8_t value) {
  auto tile = std::make_shared<Tile>();
  tile->bytes.fill(value);
  return tile;
}

// Puts the language back to French when the scope ends, also when an assertion returns early. It
// does not remember the language that was set before.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// `make` receives the document as it is before the edit, so that the edit can record the values it
// replaces. `geometry` is the answer expected from edit_changes_geometry and from both undo and
// redo.
struct KindCase {
  const char* name;
  std::function<Edit(const Document&)> make;
  bool geometry;
};

// One entry per kind, in the order of the kinds' values.
std::vector<KindCase> kind_cases() {
  // A new kind must be entered at the position of its variant index, and the two label lists
  // further down need an entry at the same position.
  return {
      {"AddStroke",
       [](const Document&) {
         // The leading 1 is the id of the lower layer; id 30 is not used in the fixture.
         return AddStroke{1, stroke(30, {{1, 1}}, 9.0)};
       },
       false},
      {"AddStrokes",
       [](const Document&) {
         return AddStrokes{1, {stroke(30, {{1, 1}}, 9.0), stroke(31, {{2, 2}}, 10.0)}};
       },
       false},
      {"RemoveStrokes",
       [](const Document& d) {
         const auto& s = d.layers[0].strokes;
         // Each entry pairs an index in the stroke list with the stroke itself. The higher index
         // is listed first, so undo cannot rely on the entries arriving in rising order.
         return RemoveStrokes{1, {{1, s[1]}, {0, s[0]}}};
       },
       false},
      {"SplitStrokes",
       [](const Document& d) {
         // One stroke is replaced by two pieces, one from each of its end points, and both pieces
         // take its z of 2.
         return SplitStrokes{1,
                             {{1, d.layers[0].strokes[1]}},
                             {stroke(40, {{100.5f, 100.5f}}, 2.0), stroke(41, {{120, 90}}, 2.0)}};
       },
       false},
      {"MoveElements",
       [](const Document&) {
         // Offsets of 0.5 and -2 are exact in binary, as are the fixture's coordinates, so adding
         // and then subtracting them restores the same floats.
         return MoveElements{1, {0.5f, -2.0f}, first_layer_elements()};
       },
       true},
      {"AlignElements",
       [](const Document&) {
         return AlignElements{1, {{10, {0.25f, -1.0f}}, {12, {2.0f, 0.5f}}, {13, {-4.0f, 8.0f}}}};
       },
       true},
      {"ReorderElements",
       [](const Document&) {
         // Each entry is the id, the z before and the z after. The z before must match the fixture
         // (1, 4 and 3), because undo writes it back.
         return ReorderElements{1, {{10, 1.0, 7.0}, {13, 4.0, -2.0}, {12, 3.0, 9.5}}};
       },
       false},
      {"ClearLayer",
       [](const Document& d) {
         return ClearLayer{1, d.layers[0].raster, d.layers[0].strokes};
       },
       false},
      {"AddText",
       [](const Document&) {
         return AddText{1, TextItem{.id = 50, .text = "x", .size = 12}};
       },
       false},
      {"RemoveTexts",
       [](const Document& d) {
         return RemoveTexts{1, {{0, d.layers[0].texts[0]}}};
       },
       false},
      {"AddImage",
       [](const Document&) {
         return AddImage{1, ImageItem{.id = 51, .size = {2, 2}, .pixels = two_by_two(7)}};
       },
       false},
      {"RemoveImages",
       [](const Document& d) {
         return RemoveImages{1, {{0, d.layers[0].images[0]}}};
       },
       false},
      {"ReplaceImage",
       [](const Document& d) {
         // The whole item is recorded before and after, so undo restores rotation and z along with
         // the pixels.
         ImageItem after = d.layers[0].images[0];
         after.pixels = two_by_two(1);
         after.rot = 0.0f;
         after.z = 0.0;
         return ReplaceImage{1, 13, d.layers[0].images[0], after};
       },
       false},
      {"InsertLayer",
       [](const Document&) {
         // Index 2 equals the layer count, so the new layer goes on top of the stack.
         return InsertLayer{2, Layer("Calque 3", 3)};
       },
       false},
      {"DeleteLayer",
       [](const Document& d) {
         // Index 1 is the top layer and also the active one, so undo has to restore the active
         // index as well.
         return DeleteLayer{1, d.layers[1]};
       },
       false},
      {"ReplaceLayers",
       [](const Document& d) {
         // The first two numbers are the active index before and after. Apply leaves one layer, so
         // the index has to drop from 1 to 0.
         return ReplaceLayers{1, 0, d.layers, {d.layers[1]}};
       },
       false},
      {"ScaleElements",
       [](const Document& d) {
         // `make` records the elements' geometry from the document. Dividing by factors such as
         // 0.3 and 1.7 would not restore the floats exactly, so the exact comparison after undo
         // depends on that record.
         return ScaleElements::make(d, 1, first_layer_elements(), {3.0f, 7.0f}, 0.3f, 1.7f);
       },
       true},
      {"PaintTiles",
       [](const Document& d) {
         // The first tile exists in the mask and is replaced. The second has a null tile before
         // it, so undo must remove it again.
         return PaintTiles{PaintKind::PixelBrush,
                           PaintTarget::Mask,
                           1,
                           {{{0, 0}, d.layers[0].mask->shared_tile({0, 0}), filled_tile(9)},
                            {{5, 5}, nullptr, filled_tile(8)}}};
       },
       false},
      {"Snapshot",
       [](const Document& d) {
         // Removing the top layer would leave active index 1 past the end, so the copy sets it to
         // 0.
         Document after = d;
         after.size = {400, 300};
         after.layers.pop_back();
         after.active_layer = 0;
         return Snapshot{d, after, "Taille du canevas"};
       },
       true},
      {"EditPath",
       [](const Document& d) {
         // The state before is taken from the stroke itself, since undo writes it back. The edit
         // changes the number of anchors, the closed flag and the points together.
         const Stroke& s = d.layers[0].strokes[0];
         PathState before{s.anchors->anchors, s.anchors->closed, s.points};
         PathState after{{Anchor{{1, 1}, {0, 0}, {2, 2}}, Anchor{{5, 5}, {4, 4}, {6, 6}}},
                         true,
                         {{{1, 1}, 3.0f}, {{5, 5}, 3.0f}}};
         return EditPath{1, 10, before, after};
       },
       true},
      {"RotateElements",
       [](const Document& d) {
         // As with scaling, `make` keeps the geometry from before; turning back by the opposite
         // angle would leave rounding errors.
         return RotateElements::make(d, 1, first_layer_elements(), {40.0f, 50.0f}, 0.7f);
       },
       true},
      {"ShearElements",
       [](const Document& d) {
         return ShearElements::make(d, 1, first_layer_elements(), {5.0f, 5.0f}, 0.3f, -0.2f);
       },
       true},
      {"LayerProperties",
       [](const Document& d) {
         // An entry holds the layer's id and its values before and after. One edit can cover
         // several layers.
         LayerValues a = LayerValues::of(d.layers[0]);
         LayerValues a2 = a;
         a2.opacity = 0.5f;
         a2.styles.push_back(LayerStyle::default_stroke());
         LayerValues b = LayerValues::of(d.layers[1]);
         LayerValues b2 = b;
         b2.visible = false;
         b2.name = "Nuit";
         // A layer that is gone is skipped.
         return LayerProperties{{{1, a, a2}, {9, b, b2}, {2, b, b2}}};
       },
       false},
      {"RestyleElements",
       [](const Document& d) {
         // The copies from before and after carry the element's id, so the restyle finds its
         // target by id and needs no index.
         Stroke s = d.layers[0].strokes[0];
         Stroke s2 = s;
         s2.gradient.reset();
         s2.base_width = 9.0f;
         TextItem t = d.layers[0].texts[0];
         TextItem t2 = t;
         t2.bold = true;
         t2.color = {1, 2, 3, 255};
         return RestyleElements{RestyleKind::Style, 1, {s}, {s2}, {t}, {t2}};
       },
       true},
      {"ChangeGuides",
       [](const Document& d) {
         // The edit carries both complete guide lists, not a difference between them.
         return ChangeGuides{d.guides, {{false, 40.0f}, {true, 7.25f}}};
       },
       false},
      {"ChangeNamedSelections",
       [](const Document& d) {
         // The first entry replaced in its place, the second removed, one added.
         const auto& n = d.named_selections;
         return ChangeNamedSelections{{{0, n[0]}, {1, n[1]}},
                                      {{0, {"haut", 1, {11}}}, {1, {"neuf", 2, {21, 22}}}}};
       },
       false},
      {"ChangeFrameDelay", [](const Document&) { return ChangeFrameDelay{1, 120, 45}; }, false},
      {"EditText",
       [](const Document&) {
         // The text before must be the fixture's own, because undo writes it back. The new text is
         // longer and has a non-ASCII letter.
         return EditText{1, 12, "Bonjour", "Bonjour à tous, une phrase plus longue"};
       },
       true},
      {"ChangeLayerMask",
       [](const Document& d) {
         // The empty state after the edit means no mask, so apply removes the mask and undo brings
         // back the recorded one.
         return ChangeLayerMask{1, MaskState::of(d.layers[0]), {}};
       },
       false},
      {"RasterizeLayer",
       [](const Document& d) {
         // The layer is recorded whole on both sides; the image leaves the list and a pixel
         // appears in the raster where it stood.
         Layer after = d.layers[0];
         after.images.clear();
         after.raster.set_pixel(100, 120, kWhite);
         return RasterizeLayer{d.layers[0], after};
       },
       true},
  };
}

TEST(History, EveryKindAppliesRevertsAndReappliesExactly) {
  const auto cases = kind_cases();
  // Stops the test if a kind was added to the variant but not to the table, so no kind goes
  // unchecked.
  ASSERT_EQ(cases.size(), kEditKindCount);
  const Document original = fixture();
  for (size_t kind = 0; kind < cases.size(); ++kind) {
    const KindCase& c = cases[kind];
    SCOPED_TRACE(c.name);
    Edit edit = c.make(original);
    // Ties the table's order to the variant's. An entry in the wrong place fails here instead of
    // only giving a puzzling label mismatch later.
    EXPECT_EQ(edit.index(), kind) << "variant index is the kind's value";
    EXPECT_EQ(edit_changes_geometry(edit), c.geometry);

    History history;
    Document doc = original;
    history.push_edit(doc, std::move(edit));
    // Copied before the undo, as the state that redo must reach again.
    const Document applied = doc;
    // Without this check, an edit that does nothing would pass the whole round trip.
    EXPECT_FALSE(applied == original) << "the edit changed nothing";
    EXPECT_EQ(history.undo(doc), c.geometry);
    // document_difference gives an empty string for equal documents and otherwise describes the
    // difference, which makes a failure easier to read than a plain comparison.
    EXPECT_EQ(document_difference(doc, original), "");
    EXPECT_EQ(history.redo(doc), c.geometry);
    EXPECT_EQ(document_difference(doc, applied), "");
    // The push, the undo and the redo each count as one revision.
    EXPECT_EQ(history.revision, 3u);
  }
}

TEST(History, EmptyListsAndTheRedoListAfterAPush) {
  Document doc = fixture();
  const Document original = doc;
  History history;
  // With nothing to undo or redo, both calls report false and leave the revision alone, so a
  // caller watching the revision sees no change.
  EXPECT_FALSE(history.undo(doc));
  EXPECT_FALSE(history.redo(doc));
  EXPECT_EQ(history.revision, 0u);
  EXPECT_TRUE(doc == original);

  history.push_edit(doc, AddText{1, TextItem{.id = 50}});  // A
  history.push_edit(doc, AddText{1, TextItem{.id = 51}});  // B
  history.undo(doc);
  ASSERT_EQ(history.redo_list.size(), 1u);
  history.push_edit(doc, AddText{1, TextItem{.id = 52}});  // C
  EXPECT_TRUE(history.redo_list.empty()) << "B can no longer be redone";
  EXPECT_EQ(history.undo_list.size(), 2u);
  // Three pushes and one undo make 4. The redo below finds an empty list and does not count.
  EXPECT_EQ(history.revision, 4u);
  EXPECT_FALSE(history.redo(doc));
  EXPECT_EQ(history.revision, 4u);
}

TEST(History, AnEditOnAMissingLayerIsRecordedAndChangesNothing) {
  Document doc = fixture();
  const Document original = doc;
  History history;
  // No layer has id 99. The edits still enter the undo list and raise the revision, although they
  // have nothing to act on.
  history.push_edit(doc, AddStroke{99, stroke(30, {{1, 1}}, 1.0)});
  history.push_edit(doc, MoveElements{99, {5, 5}, first_layer_elements()});
  history.push_edit(
      doc,
      PaintTiles{PaintKind::Smudge, PaintTarget::Mask, 99, {{{0, 0}, nullptr, filled_tile(1)}}});
  EXPECT_TRUE(doc == original);
  EXPECT_EQ(history.revision, 3u);
  // Undo takes the newest step first: the paint step reports false, then the move reports true.
  // The stroke step stays in the list, and the revision goes from 3 to 5.
  EXPECT_FALSE(history.undo(doc));
  EXPECT_TRUE(history.undo(doc)) << "the kind decides the report, not the effect";
  EXPECT_EQ(history.revision, 5u);
  EXPECT_TRUE(doc == original);
}

TEST(History, StrokeListRevertsTrustTheLinearLog) {
  Document doc = fixture();
  Layer& layer = doc.layers[0];
  AddStrokes three{1, {stroke(30, {}, 0), stroke(31, {}, 0), stroke(32, {}, 0)}};
  // The revert removes as many strokes from the end as the edit added, without comparing ids.
  // Three are asked for and two exist, so strokes 10 and 11 go, though the edit never added them.
  three.revert(doc);  // the layer holds 2
  EXPECT_TRUE(layer.strokes.empty());
  AddStroke{1, stroke(33, {}, 0)}.revert(doc);  // nothing to remove
  EXPECT_TRUE(layer.strokes.empty());

  // Indices 5, 1 and 3 over four strokes: 5 is skipped, 3 then 1 go.
  layer.strokes = {stroke(0, {}, 0), stroke(1, {}, 0), stroke(2, {}, 0), stroke(3, {}, 0)};
  RemoveStrokes remove{1, {{5, stroke(5, {}, 0)}, {1, stroke(1, {}, 0)}, {3, stroke(3, {}, 0)}}};
  // Removal must run from the highest index down. If index 1 went first, stroke 3 would move to
  // index 2 and the entry for index 3 would miss it.
  remove.apply(doc);
  ASSERT_EQ(layer.strokes.size(), 2u);
  EXPECT_EQ(layer.strokes[0].id, 0u);
  EXPECT_EQ(layer.strokes[1].id, 2u);
  // Reinserted at 1, then 3, then min(5, 4).
  remove.revert(doc);
  // Starting from 0 and 2, inserting at 1 gives 0, 1, 2, inserting at 3 gives 0, 1, 2, 3, and the
  // last goes to the end. Stroke 5 appears although the layer never held it, because revert puts
  // back each recorded entry, including one that apply skipped.
  std::vector<uint64_t> ids;
  for (const auto& s : layer.strokes) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<uint64_t>{0, 1, 2, 3, 5}));
}

TEST(History, LayerStackEdgeCases) {
  // Gives ids 1 to 3 at indices 0 to 2, so an id and an index are never the same number.
  auto three_layers = [] {
    Document doc;
    for (uint64_t id = 1; id <= 3; ++id) doc.layers.emplace_back("L", id);
    return doc;
  };
  {
    SCOPED_TRACE("delete the active last layer");
    Document doc = three_layers();
    doc.active_layer = 2;
    History history;
    // Two layers remain, so active index 2 is held to 1. Undo must bring back both the layer and
    // the old active index.
    history.push_edit(doc, DeleteLayer{2, doc.layers[2]});
    EXPECT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.active_layer, 1u);
    history.undo(doc);
    EXPECT_EQ(doc.layers.size(), 3u);
    EXPECT_EQ(doc.layers[2].id, 3u);
    EXPECT_EQ(doc.active_layer, 2u);
  }
  {
    SCOPED_TRACE("insert below the active layer");
    Document doc = three_layers();
    doc.active_layer = 2;
    History history;
    // The order becomes ids 1, 4, 2, 3, and the inserted layer becomes the active one.
    history.push_edit(doc, InsertLayer{1, Layer("new", 4)});
    EXPECT_EQ(doc.layers[1].id, 4u);
    EXPECT_EQ(doc.active_layer, 1u);
    history.undo(doc);
    EXPECT_EQ(doc.layers.size(), 3u);
    // Undoing an insert does not return to the earlier active layer: the index stays at 1,
    // although it was 2 before the push.
    EXPECT_EQ(doc.active_layer, 1u);
  }
  {
    SCOPED_TRACE("the last layer is never removed");
    Document doc;
    doc.layers.emplace_back("only", 1);
    // Either of these two calls would leave an empty stack, so both leave the layer alone. They
    // run directly on the document, without a history.
    DeleteLayer{0, doc.layers[0]}.apply(doc);
    InsertLayer{0, Layer("x", 2)}.revert(doc);
    ASSERT_EQ(doc.layers.size(), 1u);
    EXPECT_EQ(doc.layers[0].id, 1u);
  }
  {
    SCOPED_TRACE("replace layers holds the active index");
    Document doc = three_layers();
    // The active index after the edit is 7, past the end of a two-layer list, so it is held to 2 -
    // 1 = 1.
    ReplaceLayers replace{0, 7, doc.layers, {Layer("a", 1), Layer("b", 2)}};
    replace.apply(doc);
    EXPECT_EQ(doc.active_layer, 1u);
    // With an empty replacement list the count is 0, and an unsigned 0 - 1 would be a huge index;
    // the result has to be 0.
    ReplaceLayers to_nothing{0, 7, doc.layers, {}};
    to_nothing.apply(doc);
    EXPECT_EQ(doc.active_layer, 0u) << "count − 1 must not wrap";
  }
}

TEST(History, PaintTilesCreatesAMaskAndRemovesNewTilesOnUndo) {
  Document doc = fixture();
  Layer& upper = doc.layers[1];
  // The test only means something if the mask is missing at the start, so this stops it when the
  // fixture changes.
  ASSERT_FALSE(upper.mask.has_value());
  History history;
  history.push_edit(
      doc,
      PaintTiles{PaintKind::Cutout, PaintTarget::Mask, 2, {{{-1, 2}, nullptr, filled_tile(255)}}});
  ASSERT_TRUE(upper.mask.has_value());
  // Tile {-1, 2} covers x from -256 to -1 and y from 512 to 767, so the pixel at -10, 600 lies
  // inside it. Negative coordinates must round down, not towards zero.
  EXPECT_EQ(upper.mask->get_pixel(-10, 600), 0xffffffffu);
  EXPECT_FALSE(history.undo(doc));
  // Undo removes the tile, since its earlier state is null, but keeps the mask that the paint
  // created. The document is therefore not equal to the one before the push.
  ASSERT_TRUE(upper.mask.has_value());
  EXPECT_TRUE(upper.mask->empty());
  EXPECT_TRUE(upper.raster.empty()) << "the raster is not the target";
}

TEST(History, AlignMovesPenAnchorsAndGradientEndsWithThePoints) {
  Document doc = fixture();
  // The layer is found by id 1 and the stroke by id 10. The same shift must reach the points, the
  // handles and the gradient ends: 10.25 + 1 = 11.25, 8 + 1 = 9 and 30 + 1 = 31.
  AlignElements{1, {{10, {1.0f, 2.0f}}}}.apply(doc);
  const Stroke& s = doc.layers[0].strokes[0];
  EXPECT_EQ(s.points[0].pos, (Vec2{11.25f, 22.5f}));
  EXPECT_EQ(s.anchors->anchors[0].h_in, (Vec2{9.0f, 20.0f}));
  EXPECT_EQ(s.gradient->from, (Vec2{11.0f, 22.0f}));
  EXPECT_EQ(s.gradient->to, (Vec2{31.0f, 42.0f}));
}

TEST(History, TransformUndoRestoresTheGeometryBeforeExactly) {
  Document doc;
  doc.layers.emplace_back("L", 1);
  Layer& layer = doc.layers[0];
  layer.texts = {TextItem{.id = 2, .pos = {10, 10}, .size = 10.0f}};
  layer.images = {ImageItem{.id = 3, .pos = {0, 0}, .size = {10.0f, 10.0f}}};
  const Document original = doc;
  History history;

  // Size 10 × 0.2 is held at 4; a computed inverse would give 20.
  history.push_edit(doc,
                    ScaleElements::make(doc, 1, {.texts = {2}, .images = {3}}, {0, 0}, 0.2f, 0.2f));
  // 10 × 0.2 is 2, which is raised to the minimum of 4. Scaling back by 5 would give 20, so undo
  // must use the recorded size. The image has the same minimum on both sides.
  EXPECT_EQ(layer.texts[0].size, 4.0f);
  EXPECT_EQ(layer.images[0].size, (Vec2{4.0f, 4.0f}));
  history.undo(doc);
  EXPECT_EQ(layer.texts[0].size, 10.0f);
  EXPECT_EQ(document_difference(doc, original), "");

  // A two-axis shear has no shear inverse.
  history.push_edit(doc, ShearElements::make(doc, 1, {.texts = {2}}, {0, 0}, 0.5f, 0.5f));
  history.undo(doc);
  EXPECT_EQ(document_difference(doc, original), "");

  // An edit built without its geometry still reverts by the inverse.
  history.push_edit(doc, ScaleElements{2.0f, 2.0f, 1, {0, 0}, {.texts = {2}}, {}});
  history.undo(doc);
  EXPECT_EQ(layer.texts[0].pos, (Vec2{10, 10}));
  EXPECT_EQ(layer.texts[0].size, 10.0f);
}

TEST(History, LabelsInBothLanguages) {
  // Declared first, so the language returns to French however the test ends.
  LanguageGuard guard;
  struct Case {
    Edit edit;
    const char* fr;
    const char* en;
  };
  const Document doc = fixture();
  const auto kinds = kind_cases();
  // Both lists follow the order of kind_cases, and the loop below is bounded by that table only.
  // Some labels depend on the sample and not just on its kind: the paint entry names the pixel
  // brush, and the mask entry says the mask is removed.
  const char* const fr[] = {"Trait",
                            "Coller / dupliquer",
                            "Effacer",
                            "Gomme partielle",
                            "Déplacer",
                            "Aligner",
                            "Réordonner",
                            "Vider le calque",
                            "Texte",
                            "Suppr. texte",
                            "Image",
                            "Suppr. image",
                            "Filtre / recadrage",
                            "Ajouter calque",
                            "Suppr. calque",
                            "Fusion / aplatir",
                            "Mise à l'échelle",
                            "Pinceau pixel",
                            "Taille du canevas",
                            "Éditer le chemin",
                            "Rotation",
                            "Cisaillement",
                            "Propriétés du calque",
                            "Coller le style",
                            "Guide",
                            "Sélection nommée",
                            "Délai de la frame",
                            "Texte",
                            "Retirer le masque",
                            "Pixelliser"};
  const char* const en[] = {"Stroke",
                            "Paste / duplicate",
                            "Erase",
                            "Partial erase",
                            "Move",
                            "Align",
                            "Reorder",
                            "Clear layer",
                            "Text",
                            "Delete text",
                            "Image",
                            "Delete image",
                            "Filter / crop",
                            "Add layer",
                            "Delete layer",
                            "Merge / flatten",
                            "Scale",
                            "Pixel brush",
                            "Taille du canevas",
                            "Edit path",
                            "Rotate",
                            "Shear",
                            "Layer properties",
                            "Paste style",
                            "Guide",
                            "Named selection",
                            "Frame delay",
                            "Text",
                            "Remove mask",
                            "Rasterize"};
  for (size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(kinds[i].name);
    // The edit is built once and its label is asked for in two languages, so the text must be
    // looked up at each call. A snapshot is the exception, as it carries its own label.
    const Edit edit = kinds[i].make(doc);
    set_current_language(Language::Fr);
    EXPECT_EQ(edit_label(edit), fr[i]);
    set_current_language(Language::En);
    EXPECT_EQ(edit_label(edit), en[i]) << "a snapshot keeps the label it was recorded with";
  }

  // These lists follow the numeric values of PaintKind, which the loop casts back from its
  // counter.
  const char* const paint_fr[] = {
      "Pinceau pixel",    "Gomme pixel",        "Pot de peinture", "Tampon de clonage",
      "Correcteur",       "Détourage",          "Densité -",       "Densité +",
      "Éponge (saturer)", "Éponge (désaturer)", "Flou localisé",   "Netteté localisée",
      "Estompe"};
  const char* const paint_en[] = {
      "Pixel brush", "Pixel eraser",  "Paint bucket", "Clone stamp",       "Healing brush",
      "Cutout",      "Dodge",         "Burn",         "Sponge (saturate)", "Sponge (desaturate)",
      "Local blur",  "Local sharpen", "Smudge"};
  for (size_t k = 0; k < kPaintKindCount; ++k) {
    SCOPED_TRACE(k);
    // No tiles are needed, because the label depends on the paint kind alone.
    const Edit edit = PaintTiles{static_cast<PaintKind>(k), PaintTarget::Raster, 1, {}};
    set_current_language(Language::Fr);
    EXPECT_EQ(edit_label(edit), paint_fr[k]);
    set_current_language(Language::En);
    EXPECT_EQ(edit_label(edit), paint_en[k]);
  }
}

// A restyle gives an element its look, never its characters: an in-place
// edit may still be typing them, and the typing edits own them.
TEST(History, RestylesKeepTheTypedTextAndNameTheGradientStep) {
  // The step is built while the text still says \"Bonjour\", and the document's text changes
  // afterwards. Both recorded items therefore hold outdated characters, which neither apply nor
  // revert may write back.
  Document doc = fixture();
  TextItem before = doc.layers[0].texts[0];
  TextItem after = before;
  after.italic = true;
  const RestyleElements step{RestyleKind::Gradient, 1, {}, {}, {before}, {after}};
  doc.layers[0].texts[0].text = "Bonjour le monde";
  step.apply(doc);
  EXPECT_TRUE(doc.layers[0].texts[0].italic);
  EXPECT_EQ(doc.layers[0].texts[0].text, "Bonjour le monde");
  step.revert(doc);
  EXPECT_FALSE(doc.layers[0].texts[0].italic);
  EXPECT_EQ(doc.layers[0].texts[0].text, "Bonjour le monde");

  LanguageGuard guard;
  set_current_language(Language::Fr);
  // The same edit type with RestyleKind::Style is labelled as a pasted style in the table above,
  // so the label follows the restyle kind.
  EXPECT_EQ(edit_label(Edit{step}), "Dégradé");
  set_current_language(Language::En);
  EXPECT_EQ(edit_label(Edit{step}), "Gradient");
}

TEST(History, SnapshotsAndPixelEditsShareTiles) {
  Document doc;
  doc.layers.emplace_back("L", 1);
  // One pixel every 256 columns creates 64 separate tiles, enough for a deep copy to show clearly
  // in the tile count.
  for (int32_t t = 0; t < 64; ++t) doc.layers[0].raster.set_pixel(t * 256, 0, kOpaqueRed);
  History history;
  // Counted after the raster is filled, so any later increase comes from a copied or newly created
  // tile.
  const int64_t tiles_before = live_tile_count();
  Document after = doc;
  after.size = {10, 10};
  history.push_edit(doc, Snapshot{doc, after, "s"});
  history.undo(doc);
  history.redo(doc);
  EXPECT_EQ(live_tile_count(), tiles_before) << "a snapshot holds pointers, not pixels";

  const SharedTile painted = filled_tile(50);  // the one new tile
  // The painted tile is already in this count. Pushing the edit must add none, since the edit and
  // the document only take further references to existing tiles.
  const int64_t with_painted = live_tile_count();
  history.push_edit(doc, PaintTiles{PaintKind::PixelBrush,
                                    PaintTarget::Raster,
                                    1,
                                    {{{0, 0}, doc.layers[0].raster.shared_tile({0, 0}), painted}}});
  EXPECT_EQ(live_tile_count(), with_painted);

  // Painting into the document afterwards clones the tile the edit holds.
  doc.layers[0].raster.set_pixel(1, 1, kWhite);
  // The document and the edit share this tile, so set_pixel has to copy it before writing. If it
  // wrote in place, the recorded step would change and redo would bring back the white pixel.
  EXPECT_EQ(painted->bytes[tile_offset(1, 1)], 50);
  EXPECT_EQ(doc.layers[0].raster.get_pixel(1, 1), kWhite);
  // Undo puts back the tile from before the paint and drops the copy with the white pixel. Redo
  // then brings in the recorded tile, whose bytes are all 50, or 0x32.
  history.undo(doc);
  history.redo(doc);
  EXPECT_EQ(doc.layers[0].raster.get_pixel(1, 1), 0x32323232u) << "redo writes the edit's tile";
}

}  // namespace
}  // namespace morv
