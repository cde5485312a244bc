// Copy, paste, duplicate and delete of selected elements and the copied style,
// on a plain App.
#include "app/commands/elements/element_clipboard.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas_frames.hpp"
#include "app/shortcut_table.hpp"
#include "app/commands/document/document_actions.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// Tests below such as the copy test expect French messages without setting a language, so a test
// that switches to English must put French back whatever way it ends.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

// The same width goes to the points and to the base width, so a test that needs them to differ
// changes one of them afterwards. The second point lies 20 right of and 20 below the first.
Stroke stroke(uint64_t id, float x, float width = 4.0f) {
  return Stroke{.id = id,
                .points = {{{x, 10}, width}, {{x + 20, 30}, width}},
                .color = {1, 2, 3, 255},
                .base_width = width};
}
TextItem text(uint64_t id, float x) {
  return TextItem{.id = id, .pos = {x, 50}, .text = "Salut", .size = 20, .color = {5, 5, 5, 255}};
}
ImageItem image(uint64_t id, float x) {
  // Two pixels of four bytes each, a red one and a green one, so the buffer matches the 2 by 1
  // size.
  return ImageItem{.id = id,
                   .pos = {x, 70},
                   .size = {2, 1},
                   .pixels = make_pixels(2, 1, {255, 0, 0, 255, 0, 255, 0, 255})};
}

// A document whose active layer holds strokes 1 and 2, texts 3 and 4 and
// image 5, with the counters past them; elements reach it through the history
// so that undo tests see real edits.
class ClipboardTest : public ::testing::Test {
 protected:
  ClipboardTest() {
    Layer& layer = app.document.layers[0];
    // Assigned straight into the layer, so the undo list starts empty and the tests can count the
    // steps their commands add.
    layer.strokes = {stroke(1, 0), stroke(2, 100)};
    layer.texts = {text(3, 0), text(4, 100)};
    layer.images = {image(5, 0)};
    // Both counters start at 6, so new elements get an id and a z with the same number: the first
    // copy has id 6 and z 6.0. A lower start would hand out ids that are already taken.
    app.next_element_id = 6;
    app.document.next_z = 6.0;
  }
  // This is the first layer whichever one is active, which matters once a test has called
  // add_layer.
  Layer& layer() { return app.document.layers[0]; }
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
  // The marker keeps a missing message apart from an empty one in the failure output.
  std::string status() const { return app.status.message.value_or("<none>"); }

  App app;
};

TEST_F(ClipboardTest, CopyReplacesTheClipboardOnlyWhenSomethingIsCopied) {
  select({1, 3, 5});
  copy_selection(app);
  EXPECT_EQ(status(), "Copié.");
  EXPECT_EQ(app.clipboard.strokes, std::vector<Stroke>{stroke(1, 0)});
  EXPECT_EQ(app.clipboard.texts, std::vector<TextItem>{text(3, 0)});
  EXPECT_EQ(app.clipboard.images, std::vector<ImageItem>{image(5, 0)});

  app.status = {};
  // First an empty selection, then ids that no element has. Neither finds anything to copy, so the
  // clipboard must keep its earlier content and no message may appear.
  for (auto ids : {std::initializer_list<uint64_t>{}, {77, 78}}) {
    select(ids);
    copy_selection(app);
    EXPECT_FALSE(app.status.message);
    EXPECT_EQ(app.clipboard.images.size(), 1u) << "kept";
  }
  // Ids of another layer: the active one is the new layer.
  add_layer(app);
  // These strokes exist on the first layer, but add_layer has made the new one active and the copy
  // looks there.
  select({1, 2});
  copy_selection(app);
  EXPECT_EQ(app.clipboard.texts.size(), 1u) << "kept";
  app.document.active_layer = 0;

  // A successful copy replaces the clipboard as a whole: the text and image of the first copy go,
  // although this one brings strokes alone.
  select({2});
  copy_selection(app);
  EXPECT_EQ(app.clipboard.strokes, std::vector<Stroke>{stroke(2, 100)});
  EXPECT_TRUE(app.clipboard.texts.empty());
  EXPECT_TRUE(app.clipboard.images.empty());
}

TEST_F(ClipboardTest, StyleCopyAndPasteReportEveryOutcome) {
  LanguageGuard guard;
  struct Step {
    std::initializer_list<uint64_t> selection;
    void (*command)(App&);
    const char* fr;
    const char* en;
  };
  // The steps depend on their order, since they share app.copied_style: the first needs it empty,
  // the third fills it, the refused copy of the image must leave it alone and the last one applies
  // it.
  const Step steps[] = {
      {{1}, paste_style, "Copie d'abord un style (Ctrl+Alt+C).", "Copy a style first (Ctrl+Alt+C)."},
      {{}, copy_style, "Sélectionne d'abord un élément.", "Select an element first."},
      {{1}, copy_style, "Style copié.", "Style copied."},
      {{5}, copy_style, "Cet élément n'a pas de style copiable.",
       "This element has no copyable style."},
      {{}, paste_style, "Sélectionne au moins un élément.", "Select at least one element."},
      {{5}, paste_style, "Aucun trait ni texte dans la sélection.",
       "No stroke or text in the selection."},
      {{2, 4, 5}, paste_style, "Style appliqué à 2 élément(s).", "Style applied to 2 element(s)."},
  };
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    // The second language starts again without a style, otherwise its first step would paste
    // instead of asking for a copy.
    app.copied_style.reset();
    layer().strokes[0].color = {9, 9, 9, 255};
    for (const Step& step : steps) {
      select(step.selection);
      // Set to true beforehand so that each command has to clear the flag itself; these outcomes
      // are notices and not errors.
      app.status.error = true;
      step.command(app);
      EXPECT_EQ(status(), language == Language::Fr ? step.fr : step.en);
      EXPECT_FALSE(app.status.error);
    }
    // The image's refusal kept the stroke's style, which reached both.
    EXPECT_EQ(layer().strokes[1].color, (Rgba{9, 9, 9, 255}));
    EXPECT_EQ(layer().texts[1].color, (Rgba{9, 9, 9, 255}));
  }
}

TEST_F(ClipboardTest, CopyStyleReadsTheSmallestSelectedId) {
  layer().texts[0].bold = true;
  // Text 3 is bold and text 4 is not, so the bold flag in the copied style tells which of them was
  // read.
  select({5, 4, 3});  // the image (5) is not the one read
  copy_style(app);
  ASSERT_TRUE(app.copied_style);
  ASSERT_TRUE(app.copied_style->text);
  EXPECT_TRUE(app.copied_style->text->bold);
}

TEST_F(ClipboardTest, PastedStyleScalesWidthsAndSwapsTextAttributes) {
  Stroke rect = stroke(20, 0, 3.0f);
  rect.fill = true;
  Stroke bare = Stroke{.id = 21, .base_width = 3.0f};
  Stroke zero = stroke(22, 0, 0.0f);
  // With base width 0 the divisor becomes 0.01, so the factor is 10 / 0.01 = 1000 and this width
  // of 1 ends as 1000.
  zero.points[0].width = 1.0f;
  Stroke five = stroke(23, 0, 5.0f);
  // The point widths lie on either side of the base 5. A target width of 10 gives the factor 2, so
  // 4 and 6 become 8 and 12 and their ratio is kept.
  five.points[0].width = 4.0f;
  five.points[1].width = 6.0f;
  layer().strokes = {rect, bare, zero, five};
  TextItem fancy = text(24, 0);
  fancy.font_family = "Serif";
  fancy.italic = true;
  fancy.align = TextAlign::Center;
  layer().texts = {fancy, text(25, 0)};

  // A stroke style: widths scale to 10, fill off; the text keeps its font.
  app.copied_style = CopiedStyle{{200, 0, 0, 255}, 10.0f, false, std::nullopt};
  // Stroke 20 and text 25 are left out so that they are still as built when the text style is
  // pasted below.
  select({21, 22, 23, 24});
  paste_style(app);
  EXPECT_EQ(layer().strokes[1].base_width, 10.0f) << "also without points";
  EXPECT_EQ(layer().strokes[2].points[0].width, 1000.0f) << "base 0 counts as 0.01";
  EXPECT_EQ(layer().strokes[3].points[0].width, 8.0f);
  EXPECT_EQ(layer().strokes[3].points[1].width, 12.0f);
  EXPECT_EQ(layer().strokes[3].base_width, 10.0f);
  TextItem recoloured = fancy;
  recoloured.color = {200, 0, 0, 255};
  EXPECT_EQ(layer().texts[0], recoloured);

  // A text style onto a filled shape: recoloured, unfilled, widths kept; onto
  // a text: every attribute of the style, size and text kept.
  select({24});
  // Text 24 already has the pasted colour by now, so the style copied here carries (200, 0, 0)
  // together with the serif family, the italics and the centring.
  copy_style(app);
  select({20, 25});
  paste_style(app);
  Stroke expected_rect = rect;
  expected_rect.color = recoloured.color;
  expected_rect.fill = false;
  EXPECT_EQ(layer().strokes[0], expected_rect);
  // Both texts were built with the same place, size and wording, so after the paste they may
  // differ by their id alone.
  TextItem expected_text = recoloured;
  expected_text.id = 25;
  EXPECT_EQ(layer().texts[1], expected_text);
}

TEST_F(ClipboardTest, StylePasteIsOneUndoStep) {
  const uint64_t layer_id = layer().id;
  // An earlier step in the history would expose a paste that merged into it: the undo would then
  // take this stroke away too.
  app.history.push_edit(app.document, AddStroke{layer_id, stroke(30, 200)});
  app.stroke_mesh_cache[1] = StrokeMesh{};
  app.copied_style = CopiedStyle{{200, 0, 0, 255}, 0.0f, false, std::nullopt};
  select({1});
  const uint64_t revision = app.history.revision;
  const Rgba colour = layer().strokes[0].color;
  paste_style(app);
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Coller le style");
  EXPECT_EQ(app.history.revision, revision + 1);
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  app.undo();
  EXPECT_EQ(layer().strokes[0].color, colour) << "the paste is what undo takes back";
  EXPECT_EQ(layer().strokes.size(), 3u) << "the stroke added before stays";
}

TEST_F(ClipboardTest, DuplicateCopiesSelectedStrokesWithTheirPathAndGradient) {
  Stroke pen = stroke(2, 100);
  pen.anchors = PenPath{{Anchor{{100, 10}, {90, 5}, {110, 15}}}, false};
  pen.gradient = Gradient{GradientKind::Linear, {100, 10}, {120, 30}, {}};
  layer().strokes[1] = pen;
  app.status = {};
  // Text 3 is selected as well but must not be duplicated: the history gets a single AddStrokes,
  // and two new ids are selected at the end.
  select({1, 2, 3});
  duplicate_selection(app);

  ASSERT_EQ(layer().strokes.size(), 4u);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<AddStrokes>(app.history.undo_list[0]));
  // The copies lie 12 to the right and 12 down. The x shift goes in through the helper's argument,
  // and the loop below adds the y shift.
  Stroke first = stroke(6, 12);
  for (auto& p : first.points) p.pos.y += 12;
  first.z = 6.0;
  EXPECT_EQ(layer().strokes[2], first);
  Stroke second = pen;
  second.id = 7;
  second.z = 7.0;
  second.points = {{{112, 22}, 4}, {{132, 42}, 4}};
  // The handles are absolute positions, so they move by 12 like the anchor itself: (90, 5) becomes
  // (102, 17). Left in place, they would bend the copy's curve.
  second.anchors->anchors[0] = Anchor{{112, 22}, {102, 17}, {122, 27}};
  second.gradient->from = {112, 22};
  second.gradient->to = {132, 42};
  EXPECT_EQ(layer().strokes[3], second);
  EXPECT_EQ(app.selection.ids(), (ElementSelection::Set{6, 7}));
  // Two copies took z 6 and 7, so the counter stands at 8 for the next element.
  EXPECT_EQ(app.document.next_z, 8.0);
  EXPECT_FALSE(app.status.message);
  app.undo();
  EXPECT_EQ(layer().strokes.size(), 2u);
}

TEST_F(ClipboardTest, DuplicateWithoutAStrokeChangesNothing) {
  // A text with an image, then nothing at all: without a stroke the document, the selection and
  // the history must stay as they are.
  for (auto ids : {std::initializer_list<uint64_t>{3, 5}, {}}) {
    select(ids);
    const Document before = app.document;
    duplicate_selection(app);
    EXPECT_EQ(app.document, before);
    EXPECT_EQ(app.selection.size(), ids.size());
    EXPECT_TRUE(app.history.undo_list.empty());
  }
}

TEST_F(ClipboardTest, PasteAddsCopiesBesideTheCopiedPlace) {
  app.tool = Tool::Brush;
  // Any id will do here, since the check is that pasting from an empty clipboard does not touch
  // the selection.
  select({7});
  app.set_status("avant");
  const Document before = app.document;
  EXPECT_FALSE(paste_clipboard(app));
  EXPECT_EQ(app.document, before);
  EXPECT_TRUE(app.selection.contains(7));
  EXPECT_EQ(app.tool, Tool::Brush);
  EXPECT_EQ(status(), "avant");

  // The pen path and the gradient go with the points.
  layer().strokes[1].anchors = PenPath{{Anchor{{100, 10}, {90, 5}, {110, 15}}}, false};
  layer().strokes[1].gradient = Gradient{GradientKind::Radial, {100, 10}, {120, 30}, {}};
  select({1, 2, 3, 5});
  copy_selection(app);
  // Kept to show that pasting gives the new ids and places to the copies and leaves the
  // clipboard's own elements unchanged.
  const ElementClipboard copied = app.clipboard;
  // The originals go: the copies still paste with their pixels.
  delete_selection(app);
  ASSERT_TRUE(paste_clipboard(app));
  // Counted from the end, because the deletion above has recorded steps of its own. The paste adds
  // three: strokes, then texts, then images.
  const size_t first_edit = app.history.undo_list.size() - 3;
  EXPECT_EQ(app.history.undo_list[first_edit].index(), Edit(AddStrokes{}).index());
  EXPECT_EQ(app.history.undo_list[first_edit + 1].index(), Edit(AddText{}).index());
  EXPECT_EQ(app.history.undo_list[first_edit + 2].index(), Edit(AddImage{}).index());
  EXPECT_EQ(app.selection.ids(), (ElementSelection::Set{6, 7, 8, 9}));
  EXPECT_EQ(app.tool, Tool::Select);
  EXPECT_EQ(status(), "Collé ; outil Sélection choisi pour le placer.");
  ASSERT_TRUE(paste_clipboard(app));
  EXPECT_EQ(app.clipboard.strokes, copied.strokes);
  EXPECT_EQ(app.clipboard.images, copied.images);

  // Strokes, texts, images: ids and z in that order, both pastes in one place.
  Stroke s = stroke(2, 116);
  for (auto& p : s.points) p.pos.y += 16;
  ASSERT_EQ(layer().strokes.size(), 4u);
  EXPECT_EQ(layer().strokes[1].points, s.points);
  EXPECT_EQ(layer().strokes[3].points, s.points);
  // The first paste used ids 6 to 9 and the second 10 to 13: strokes 10 and 11, text 12, image 13.
  EXPECT_EQ(layer().strokes[3].id, 11u);
  EXPECT_EQ(layer().strokes[3].z, 11.0);
  EXPECT_EQ(layer().strokes[3].anchors->anchors[0], (Anchor{{116, 26}, {106, 21}, {126, 31}}));
  EXPECT_EQ(layer().strokes[3].gradient->from, (Vec2{116, 26}));
  EXPECT_EQ(layer().strokes[3].gradient->to, (Vec2{136, 46}));
  ASSERT_EQ(layer().images.size(), 2u);
  EXPECT_EQ(layer().images[0].pos, (Vec2{16, 86}));
  EXPECT_EQ(layer().images[1].pos, (Vec2{16, 86}));
  EXPECT_EQ(layer().images[1].id, 13u);
  EXPECT_EQ(layer().images[1].z, 13.0);
  EXPECT_TRUE(same_pixels(layer().images[1].pixels, image(5, 0).pixels));
  // Text 4 was not deleted and stays first, so the last text is a pasted copy of text 3, moved
  // from (0, 50).
  EXPECT_EQ(layer().texts.back().pos, (Vec2{16, 66}));
}

TEST_F(ClipboardTest, DeleteRecordsOneEditPerKindAndUndoRestoresPlaces) {
  // A third text leaves a gap between the removed ones: 3 and 6 stand at indices 0 and 2, which
  // shows that the recorded indices are those from before the removal.
  layer().texts.push_back(text(6, 200));
  app.next_element_id = 7;
  const Layer before = layer();
  select({2, 3, 6});
  delete_selection(app);
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  const auto& strokes = std::get<RemoveStrokes>(app.history.undo_list[0]);
  const auto& texts = std::get<RemoveTexts>(app.history.undo_list[1]);
  ASSERT_EQ(strokes.removed.size(), 1u);
  EXPECT_EQ(strokes.removed[0].index, 1u);
  ASSERT_EQ(texts.removed.size(), 2u);
  EXPECT_EQ(texts.removed[0].index, 0u);
  EXPECT_EQ(texts.removed[1].index, 2u);
  EXPECT_EQ(layer().texts, std::vector<TextItem>{text(4, 100)});
  EXPECT_TRUE(app.selection.empty());
  // The strokes and the texts were removed by separate edits, so it takes two undos to get the
  // layer back.
  app.undo();
  app.undo();
  EXPECT_EQ(layer(), before);

  // Ids of another layer remove nothing but still clear the selection.
  add_layer(app);
  // Counted after add_layer, so that a step of its own would not be mistaken for one of the
  // deletion.
  const size_t edits = app.history.undo_list.size();
  select({1, 3, 5});
  delete_selection(app);
  EXPECT_EQ(app.history.undo_list.size(), edits);
  EXPECT_EQ(app.document.layers[0], before);
  EXPECT_TRUE(app.selection.empty());
}

// Ctrl+V while a stroke is being drawn: the stroke ends first as its own
// step, then the paste, so History lists them in the order the user acted
// and the first undo takes the paste.
TEST_F(ClipboardTest, PasteDuringAStrokeEndsTheStrokeFirst) {
  app.tool = Tool::Brush;
  // Filled directly instead of by a copy. The stroke starts at (5, 5), so its paste starts at (21,
  // 21), far from the one being drawn near (100, 100); the 90 in the last check tells them apart.
  app.clipboard.strokes = {Stroke{.id = 50, .points = {{{5, 5}, 2.0f}, {{9, 9}, 2.0f}}}};
  const size_t before = app.document.layers[0].strokes.size();
  const ViewTransform view;
  route_canvas_pointer(app, test::press_frame({100, 100}), test::input_at(0.0), view);
  route_canvas_pointer(app, test::drag_frame({140, 120}), test::input_at(0.1), view);
  route_canvas_pointer(app, test::drag_frame({180, 140}), test::input_at(0.2), view);
  // The paste comes between the last drag and the release. The release then arrives with the
  // Select tool active and must not add a third stroke.
  run_key_decision(app, KeyDecision{{}, {.paste = true}});
  route_canvas_pointer(app, test::release_frame({200, 150}), test::input_at(0.3), view);
  EXPECT_EQ(app.tool, Tool::Select);
  EXPECT_EQ(status(), "Collé ; outil Sélection choisi pour le placer.");
  ASSERT_EQ(app.document.layers[0].strokes.size(), before + 2);
  app.undo();
  const std::vector<Stroke>& left = app.document.layers[0].strokes;
  ASSERT_EQ(left.size(), before + 1);
  ASSERT_FALSE(left.back().points.empty());
  EXPECT_GE(left.back().points.front().pos.x, 90.0f) << "the first undo took the stroke, not the paste";
}

}  // namespace
}  // namespace morv
