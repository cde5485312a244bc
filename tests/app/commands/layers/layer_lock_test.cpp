// The whole-layer lock: every command that would change a locked layer's
// elements, pixels, mask or element order refuses with one message and
// leaves the document, the history and the revision as they were; selecting
// and copying stay allowed.
#include "app/jobs/long_job.hpp"
#include "app/commands/layers/layer_lock.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/elements/edit_commands.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/commands/elements/element_commands.hpp"
#include "app/commands/pixels/filter_commands.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/commands/elements/style_preset_actions.hpp"
#include "app/commands/elements/text_style.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/element_library.hpp"
#include "app/gestures/image_crop_retouch.hpp"
#include "app/gestures/transform_handles.hpp"
#include "app/jobs/held_job.hpp"
#include "i18n.hpp"
#include "model/image.hpp"
#include "editing/cube_lut.hpp"
#include "editing/shape_boolean.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

// The expected messages below are in English. As the first member of Fixture it is built before
// the App and destroyed after it, so the App spends its whole life in one language.
struct LanguageGuard {
  LanguageGuard() { set_current_language(Language::En); }
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

Stroke filled_box(uint64_t id, float x0, float y0, float x1, float y1) {
  // z equals the id, so a box with a higher id lies above one with a lower id. The fifth point
  // below repeats the first and closes the outline.
  Stroke s{.id = id, .color = {200, 0, 0, 255}, .base_width = 3, .fill = true, .z = double(id)};
  for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}, Vec2{x0, y0}}) {
    s.points.push_back({p, 3});
  }
  return s;
}

// Opaque, every pixel different, so that every retouch changes some.
SharedPixels grey_pixels(uint32_t w, uint32_t h) {
  // Widening w to size_t first makes the whole product size_t, so it cannot wrap at 32 bits.
  std::vector<uint8_t> bytes(size_t{w} * h * 4, 255);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Each fourth byte is alpha and stays 255. The rest follow i · 37 modulo 251: the first pixel
    // gets 0, 37, 74 and the second 148, 185, 222, so neighbouring pixels differ clearly.
    if (i % 4 != 3) bytes[i] = static_cast<uint8_t>(i * 37 % 251);
  }
  return make_pixels(w, h, std::move(bytes));
}

// Three layers; the middle one ("A", id 2) is active and holds two
// overlapping filled boxes (1, 2), a text (3), an image (4), a painted pixel
// and a mask. Element ids go on from 100.
struct Fixture {
  LanguageGuard language;
  App app;
  Fixture() {
    Document& doc = app.document;
    doc.size = {200, 200};
    doc.layers = {Layer("Below", 1), Layer("A", 2), Layer("Above", 3)};
    doc.next_layer_id = 4;
    doc.active_layer = 1;
    doc.next_z = 10;
    // Both counters start above what the fixture uses itself (ids up to 6 and z up to 6), so
    // elements made by a command cannot collide with the ones placed here.
    app.next_element_id = 100;
    Layer& a = doc.layers[1];
    a.strokes = {filled_box(1, 20, 20, 80, 80), filled_box(2, 50, 50, 120, 110)};
    // The first box has a gradient and the second has none, so that removing one and applying one
    // each have a box on which they change something.
    a.strokes[0].gradient = Gradient{GradientKind::Linear, {20, 50}, {80, 50},
                                     {{0.0f, {1, 2, 3, 255}}, {1.0f, {255, 255, 255, 255}}}};
    TextItem text;
    text.id = 3;
    text.pos = {30, 150};
    text.text = "Locked";
    text.size = 20;
    text.z = 3;
    a.texts = {text};
    ImageItem image;
    image.id = 4;
    image.pos = {130, 20};
    image.size = {40, 40};
    image.z = 4;
    // Eight pixels are stretched over 40 units, so one pixel covers 5 units of the document.
    image.pixels = grey_pixels(8, 8);
    a.images = {image};
    a.raster.set_pixel(5, 5, 0xff0000ffu);
    // Content on the other layers, so that flatten, merge and distribute
    // have something to move and merge.
    doc.layers[0].strokes = {filled_box(5, 0, 0, 10, 10)};
    doc.layers[2].strokes = {filled_box(6, 180, 180, 195, 195)};
  }
  // Goes by a fixed index and not by active_layer, so it must be called before a command adds,
  // removes or moves layers.
  Layer& active() { return app.document.layers[1]; }
  // Writes the selection directly instead of going through a selection command, so that a case
  // depends on nothing but the command it tests.
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
};

// One command with all it needs. run receives a fresh Fixture and may set tool state such as the
// clipboard or a gesture, which lies outside the compared document. Anything that changes the
// document in preparation belongs in setup, or it would be counted as the command's own change.
struct Case {
  const char* name;
  std::function<void(Fixture&)> run;
  size_t locked_index = 1;  // the layer whose lock must refuse the command
  // Content the command needs, given before the document is compared.
  std::function<void(Fixture&)> setup = [](Fixture&) {};
};

// Every command that changes a layer's content.
std::vector<Case> changing_commands() {
  // Entries that stop after run lock the active layer and need no setup. The list serves two
  // tests, one with a locked layer and one with a held document, so each entry must both change an
  // unlocked fixture and be refused in both of those states.
  return {
      {"Delete", [](Fixture& f) { f.select({1}); delete_selection(f.app); }},
      {"Cut", [](Fixture& f) { f.select({1, 3}); cut_selection(f.app); }},
      {"Paste",
       [](Fixture& f) {
         // Filled by hand, since copying first would put another command and its status message
         // into this case.
         f.app.clipboard.strokes = {filled_box(7, 0, 0, 5, 5)};
         paste_clipboard(f.app);
       }},
      {"Duplicate", [](Fixture& f) { f.select({1}); duplicate_selection(f.app); }},
      {"Paste style",
       [](Fixture& f) {
         f.app.copied_style = CopiedStyle{{0, 0, 255, 255}, 9.0f, false, std::nullopt};
         f.select({1, 3});
         paste_style(f.app);
       }},
      {"Bring to front",
       [](Fixture& f) { f.select({1}); reorder_element(f.app, ReorderMode::BringToFront); }},
      {"Send backward",
       [](Fixture& f) { f.select({2}); reorder_element(f.app, ReorderMode::SendBackward); }},
      {"Booleans",
       [](Fixture& f) { f.select({1, 2}); apply_shape_boolean(f.app, BooleanOp::Union); }},
      {"Align elements",
       [](Fixture& f) { f.select({1, 2}); align_elements(f.app, AlignMode::Left); }},
      {"Align layer", [](Fixture& f) { align_layer_content(f.app, AlignMode::Right); }},
      {"Clear layer", [](Fixture& f) { clear_active_layer(f.app); }},
      {"Arrow keys", [](Fixture& f) { f.select({1}); move_selection(f.app, 5, 0); }},
      {"Gradient",
       [](Fixture& f) {
         // The second box, because the first already has a gradient.
         f.select({2});
         apply_gradient_to_selection(f.app, GradientKind::Radial);
       }},
      {"Remove gradient", [](Fixture& f) { f.select({1}); remove_gradient_from_selection(f.app); }},
      {"Merge selection to image",
       [](Fixture& f) { f.select({1, 2}); merge_selection_to_image(f.app); }},
      {"Move selection to new layer",
       [](Fixture& f) { f.select({1, 2}); move_selection_to_new_layer(f.app); }},
      {"Arrange side by side", [](Fixture& f) { arrange_images_side_by_side(f.app); }},
      {"Filter",
       [](Fixture& f) {
         f.select({4});
         apply_filter_to_selected_images(f.app, AdjustmentPreset::Darker);
       }},
      {"LUT",
       [](Fixture& f) {
         // A table of size 2 has 2 · 2 · 2 = 8 entries. They are all the same default colour, so
         // the pixels of the image are certain to change.
         f.app.loaded_lut =
             LoadedLut{"noir", std::make_shared<const Lut3d>(Lut3d{2, std::vector<LutColor>(8)})};
         f.select({4});
         apply_loaded_lut(f.app);
       }},
      {"Perspective",
       [](Fixture& f) {
         f.app.perspective_corners[1] = {0.25f, 0.0f};
         f.select({4});
         apply_perspective(f.app);
         // The result arrives through a job, so the document shows it after this call. The lambda
         // also runs while the document is held, where the command is refused and there is no
         // result to wait for.
         finish_command_job(f.app);
       }},
      {"Upscale", [](Fixture& f) { f.select({4}); upscale_selected_images(f.app, 2); finish_command_job(f.app); }},
      {"Crop",
       [](Fixture& f) {
         f.select({4});
         start_crop_mode(f.app);
         // Set after crop mode has started, and placed inside the image, which covers 130 to 170
         // by 20 to 60. At 5 units per pixel the rectangle runs from pixel 1 to pixel 6 on both
         // axes, so the crop really removes something.
         f.app.gesture.crop_rect = PointSpan{{135, 25}, {160, 50}};
         crop_selected_image(f.app);
       }},
      {"Retouch",
       [](Fixture& f) {
         f.select({4});
         start_retouch_mode(f.app, RetouchMode::SkinSmoothing);
         // The same rectangle as for the crop, so part of the picture is retouched; its varied
         // pixels make sure that smoothing has something to even out.
         f.app.gesture.retouch_rect = PointSpan{{135, 25}, {160, 50}};
         apply_retouch_rect(f.app);
         finish_command_job(f.app);
       }},
      {"Text restyle",
       [](Fixture& f) {
         f.select({3});
         f.app.text_bold = true;
         TextStyleChanges changes;
         // The new value is in app.text_bold, and the mark names bold as the field to apply, so
         // both are needed for the text to change.
         changes.mark(TextStyleField::Bold);
         restyle_text(f.app, changes);
       }},
      {"Style preset",
       [](Fixture& f) {
         f.select({1});
         apply_style_preset(f.app, StylePreset{"p", {0, 255, 0, 255}, 7.0f, true, std::nullopt});
       }},
      {"Pen path",
       [](Fixture& f) {
         f.app.gesture.pen_anchors = {Anchor{{10, 10}}, Anchor{{60, 90}}};
         commit_pen_path(f.app, false);
       }},
      {"Element library", [](Fixture& f) { add_library_element(f.app, StampShape::Heart); }},
      {"Dropped image",
       [](Fixture& f) { add_imported_image(f.app, Result<SharedPixels>(grey_pixels(4, 4))); }},
      {"Add mask", [](Fixture& f) { add_layer_mask(f.app); }},
      {"Remove mask", [](Fixture& f) { remove_layer_mask(f.app); }, 1,
       [](Fixture& f) {
         // The fixture's layer starts without a mask, which "Add mask" relies on, so this case
         // puts one there first.
         f.active().mask.emplace();
         f.active().mask->set_pixel(1, 1, 0xff808080u);
       }},
      {"Delete layer", [](Fixture& f) { delete_active_layer(f.app); }},
      {"Merge down (upper locked)", [](Fixture& f) { merge_layer_down(f.app); finish_command_job(f.app); }},
      {"Merge down (lower locked)", [](Fixture& f) { merge_layer_down(f.app); finish_command_job(f.app); }, 0},
      {"Flatten", [](Fixture& f) { flatten_layers(f.app); finish_command_job(f.app); }},
      {"Flatten (another layer locked)", [](Fixture& f) { flatten_layers(f.app); finish_command_job(f.app); }, 2},
      {"Distribute",
       [](Fixture& f) {
         // These are layer ids, not indexes. One locked layer among the three is enough to refuse
         // the whole move.
         f.app.picked_layers = {1, 2, 3};
         distribute_layers(f.app, true);
       }},
  };
}

// Runs each command twice on fresh fixtures: once unlocked, where the document must change, and
// once with the lock, where nothing may. A new command that edits layer content belongs in the
// list above, which brings it under both this test and the next one.
TEST(LayerLock, EveryChangingCommandRefusesALockedLayerAndChangesNothing) {
  for (const Case& c : changing_commands()) {
    SCOPED_TRACE(c.name);
    {
      // Unlocked, the command does change the document: the refusal below is
      // not a command that had nothing to do.
      Fixture f;
      c.setup(f);
      const Document before = f.app.document;
      c.run(f);
      // Many entries have no job or have already finished theirs; calling it here covers any that
      // still have one pending.
      finish_command_job(f.app);
      EXPECT_NE(f.app.document, before) << "changes nothing even when unlocked";
    }
    Fixture f;
    c.setup(f);
    // The lock goes on after setup, which may edit the layer, and before the copy below, since the
    // lock is itself part of the document being compared.
    f.app.document.layers[c.locked_index].locked = true;
    const Document before = f.app.document;
    const uint64_t revision = f.app.history.revision;
    c.run(f);
    // If a command started a job in spite of the lock, its result would land here and the
    // comparison below would catch it.
    finish_command_job(f.app);
    EXPECT_EQ(f.app.document, before);
    EXPECT_TRUE(f.app.history.undo_list.empty());
    EXPECT_EQ(f.app.history.revision, revision);
    // value_or turns a missing message into an empty text, so a silent refusal fails the
    // comparison instead of reading an empty optional.
    EXPECT_EQ(f.app.status.message.value_or(""), "Layer locked: unlock it to edit.");
    // A refusal is a notice, not an error.
    EXPECT_FALSE(f.app.status.error);
  }
}

// A long command running in the background holds every layer, locked or not.
TEST(LayerLock, EveryChangingCommandWaitsForALongCommand) {
  for (const Case& c : changing_commands()) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.setup(f);
    // Stands in for a running long command of that name. No layer is locked in this test, so the
    // refusal can come from the hold alone.
    hold_document(f.app, "Oil painting");
    const Document before = f.app.document;
    c.run(f);
    EXPECT_EQ(f.app.document, before);
    EXPECT_TRUE(f.app.history.undo_list.empty());
    EXPECT_EQ(f.app.status.message.value_or(""), "Please wait: \"Oil painting\" is running.");
    EXPECT_FALSE(f.app.status.error);
    // Ends the hold before the fixture goes away, so each case starts and finishes without one.
    release_document(f.app);
  }
}

TEST(LayerLock, SelectingAndCopyingALockedLayerStayAllowed) {
  Fixture f;
  f.active().locked = true;
  const Document before = f.app.document;
  f.select({1, 3});
  copy_selection(f.app);
  EXPECT_EQ(f.app.status.message.value_or(""), "Copied.");
  // Of the two selected elements, box 1 lands in the strokes and text 3 in the texts.
  EXPECT_EQ(f.app.clipboard.strokes.size(), 1u);
  EXPECT_EQ(f.app.clipboard.texts.size(), 1u);
  copy_style(f.app);
  EXPECT_EQ(f.app.status.message.value_or(""), "Style copied.");
  EXPECT_TRUE(f.app.copied_style.has_value());
  // A refused cut keeps both the selection and the clipboard it would have
  // replaced.
  f.app.clipboard = {};
  cut_selection(f.app);
  // The clipboard was emptied just before, so anything in it now would have come from the refused
  // cut.
  EXPECT_TRUE(f.app.clipboard.empty());
  EXPECT_EQ(f.app.selection.size(), 2u);
  EXPECT_EQ(f.app.document, before);
}

TEST(LayerLock, APenPathOnALockedLayerKeepsItsAnchors) {
  Fixture f;
  f.active().locked = true;
  f.app.gesture.pen_anchors = {Anchor{{10, 10}}, Anchor{{60, 90}}};
  commit_pen_path(f.app, false);
  EXPECT_EQ(f.app.gesture.pen_anchors.size(), 2u);
  f.active().locked = false;
  // The same anchors are committed again without being redrawn, which shows that the refusal kept
  // them usable. The layer then has its two boxes plus the new path, 3 strokes.
  commit_pen_path(f.app, false);
  EXPECT_TRUE(f.app.gesture.pen_anchors.empty());
  EXPECT_EQ(f.active().strokes.size(), 3u);
}

}  // namespace
}  // namespace morv
