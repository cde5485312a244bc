// The command rules, row by row: with the layer a row changes locked, every
// command that changes a layer's content refuses with one message and
// leaves the document, the history and the revision as they were; the rows
// that change the layer list, the whole document or its geometry keep their
// rule and go on; while a long job holds the document every command waits.
// Each row of the table has its cases here, so a new row cannot go untested.
// Selecting and copying a locked layer stay allowed.
#include "app/commands/command_rules.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/canvas/canvas_routing.hpp"
#include "app/canvas/rulers_guides.hpp"
#include "app/canvas_frames.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/commands/document/image_menu_commands.hpp"
#include "app/commands/elements/edit_commands.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/commands/elements/element_commands.hpp"
#include "app/commands/elements/named_selections.hpp"
#include "app/commands/pixels/filter_commands.hpp"
#include "app/commands/pixels/image_look_commands.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/commands/elements/style_preset_actions.hpp"
#include "app/commands/elements/text_style.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/commands/layers/layer_group_commands.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/commands/layers/layers_panel_ops.hpp"
#include "app/files/animation_export.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/dropped_files.hpp"
#include "app/files/element_library.hpp"
#include "app/files/export_png.hpp"
#include "app/files/import_commands.hpp"
#include "app/files/multi_size_export.hpp"
#include "app/files/vector_exports.hpp"
#include "app/gestures/image_crop_retouch.hpp"
#include "app/gestures/transform_handles.hpp"
#include "app/jobs/held_job.hpp"
#include "app/jobs/long_job.hpp"
#include "app/shortcut_table.hpp"
#include "base/i18n.hpp"
#include "io/codecs/png_codec.hpp"
#include "model/image.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"
#include "editing/cube_lut.hpp"
#include "editing/shape_boolean.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

using test::drag_frame;
using test::input_at;
using test::press_frame;
using test::release_frame;

struct LanguageGuard {
  LanguageGuard() { set_current_language(Language::En); }
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

Stroke filled_box(uint64_t id, float x0, float y0, float x1, float y1) {
  Stroke s{.id = id, .color = {200, 0, 0, 255}, .base_width = 3, .fill = true, .z = double(id)};
  for (Vec2 p : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}, Vec2{x0, y0}}) {
    s.points.push_back({p, 3});
  }
  return s;
}

// Opaque, every pixel different, so that every retouch changes some.
SharedPixels grey_pixels(uint32_t w, uint32_t h) {
  std::vector<uint8_t> bytes(size_t{w} * h * 4, 255);
  for (size_t i = 0; i < bytes.size(); ++i) {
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
  testing::TempFolder folder;
  FakeFileDialogs dialogs;  // answers no question
  Fixture() {
    Document& doc = app.document;
    doc.size = {200, 200};
    doc.layers = {Layer("Below", 1), Layer("A", 2), Layer("Above", 3)};
    doc.next_layer_id = 4;
    doc.active_layer = 1;
    doc.next_z = 10;
    app.next_element_id = 100;
    Layer& a = doc.layers[1];
    a.strokes = {filled_box(1, 20, 20, 80, 80), filled_box(2, 50, 50, 120, 110)};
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
    image.pixels = grey_pixels(8, 8);
    a.images = {image};
    a.raster.set_pixel(5, 5, 0xff0000ffu);
    // Content on the other layers, so that flatten, merge and distribute
    // have something to move and merge.
    doc.layers[0].strokes = {filled_box(5, 0, 0, 10, 10)};
    doc.layers[2].strokes = {filled_box(6, 180, 180, 195, 195)};
  }
  Layer& active() { return app.document.layers[1]; }
  void select(std::initializer_list<uint64_t> ids) {
    app.selection.clear();
    for (uint64_t id : ids) app.selection.insert(id);
  }
};

// A drag of the current tool on the canvas, screen and document alike.
void canvas_drag(App& app, Vec2 from, Vec2 to) {
  const ViewTransform view;
  route_canvas_pointer(app, press_frame(from), input_at(0.0), view);
  route_canvas_pointer(app, drag_frame((from + to) * 0.5f), input_at(0.1), view);
  route_canvas_pointer(app, drag_frame(to), input_at(0.2), view);
  route_canvas_pointer(app, release_frame(to), input_at(0.3), view);
}

// A drag on the rulers' step, as the canvas panel runs it before the tools:
// the document's (0, 0) at the canvas's, the rulers shown.
void ruler_drag(App& app, Tool tool, Vec2 from, Vec2 to) {
  const ViewTransform view;
  app.tool = tool;
  app.show_rulers = true;
  app.canvas_rect = {{0, 0}, {400, 300}};
  for (const CanvasResponse& r : {press_frame(from), drag_frame((from + to) * 0.5f), drag_frame(to),
                                  release_frame(to)}) {
    if (!run_guide_step(app, r, view)) route_canvas_pointer(app, r, input_at(0.0), view);
  }
}

struct Case {
  CommandId id;
  const char* name;
  std::function<void(Fixture&)> run;
  size_t locked_index = 1;  // the layer whose lock must refuse the command
  // Content the command needs, given before the document is compared.
  std::function<void(Fixture&)> setup = [](Fixture&) {};
};

using I = CommandId;

// At least one case per row of the command rules, run as its menu entry,
// key, panel or drop runs it.
std::vector<Case> command_cases() {
  return {
      {I::Undo, "Undo", [](Fixture& f) { f.app.undo(); }, 1, [](Fixture& f) { add_layer(f.app); }},
      {I::Redo, "Redo", [](Fixture& f) { f.app.redo(); }, 1,
       [](Fixture& f) {
         add_layer(f.app);
         f.app.undo();
       }},
      {I::ReplaceDocument, "New document",
       [](Fixture& f) {
         request_document_replacement(
             f.app, {.kind = DocumentReplacement::Kind::New, .width = 64, .height = 64});
       }},
      {I::AnimationFrames, "Add frame", [](Fixture& f) { add_animation_frame(f.app); }},
      {I::ResizeImage, "Resize image", [](Fixture& f) { resize_image(f.app, 100, 100); }},
      {I::CanvasSize, "Canvas size", [](Fixture& f) { resize_canvas(f.app, 300, 250, 1, 1); }},
      {I::CanvasSize, "Trim", [](Fixture& f) { trim_empty_borders(f.app); }},
      {I::FlipDocument, "Flip", [](Fixture& f) { flip_document(f.app, true); }},
      {I::ExportPng, "Export PNG",
       [](Fixture& f) { export_png(f.app, f.dialogs, *f.app.clock); }},
      {I::ExportSvg, "Export SVG", [](Fixture& f) { export_svg(f.app, *f.app.env, *f.app.clock); }},
      {I::ExportPdf, "Export PDF",
       [](Fixture& f) { export_vector_pdf(f.app, *f.app.env, *f.app.clock); }},
      {I::ExportAnimation, "Export GIF",
       [](Fixture& f) { export_animated_gif(f.app, f.dialogs, *f.app.clock); }},
      {I::ExportSizes, "Export sizes", [](Fixture& f) { export_multiple_sizes(f.app); }},
      {I::Print, "Print", [](Fixture& f) { print_via_pdf(f.app); }},
      {I::AddLayer, "Add layer", [](Fixture& f) { add_layer(f.app); }},
      {I::AddLayer, "Fill layer", [](Fixture& f) { add_fill_layer(f.app, LayerFill{}); }},
      {I::DuplicateLayer, "Duplicate layer", [](Fixture& f) { duplicate_layer(f.app); }},
      {I::DeleteLayer, "Delete layer", [](Fixture& f) { delete_active_layer(f.app); }},
      {I::MergeDown, "Merge down (upper locked)", [](Fixture& f) { merge_layer_down(f.app); }},
      {I::MergeInto, "Merge down (lower locked)", [](Fixture& f) { merge_layer_down(f.app); }, 0},
      {I::Flatten, "Flatten", [](Fixture& f) { flatten_layers(f.app); }},
      {I::Flatten, "Flatten (another layer locked)", [](Fixture& f) { flatten_layers(f.app); }, 2},
      {I::DistributeLayers, "Distribute",
       [](Fixture& f) {
         f.app.picked_layers = {1, 2, 3};
         distribute_layers(f.app, true);
       }},
      {I::AddLayerMask, "Add mask", [](Fixture& f) { add_layer_mask(f.app); }},
      {I::RemoveLayerMask, "Remove mask", [](Fixture& f) { remove_layer_mask(f.app); }, 1,
       [](Fixture& f) {
         f.active().mask.emplace();
         f.active().mask->set_pixel(1, 1, 0xff808080u);
       }},
      {I::LayerPanelValues, "Layer values from the panel",
       [](Fixture& f) {
         const LayerPanelBefore before = layer_panel_before(f.app);
         f.app.document.layers[0].opacity = 0.5f;
         record_layer_panel_changes(f.app, before, 0);
       }},
      {I::GroupLayers, "Group with below", [](Fixture& f) { group_with_below(f.app); }},
      {I::GroupLayers, "Ungroup", [](Fixture& f) { ungroup_active_layer(f.app); }, 1,
       [](Fixture& f) { group_with_below(f.app); }},
      {I::LayerPanelValues, "Group hidden from the panel",
       [](Fixture& f) { apply_layer_panel_requests(f.app, {.group_toggle = "G"}, ClickModifiers{}); },
       1,
       [](Fixture& f) { f.app.document.layers[0].group = f.app.document.layers[1].group = "G"; }},
      {I::LayerPanelValues, "Layer renamed in the panel",
       [](Fixture& f) {
         f.app.layer_rename = LayerRename{2, "Renamed"};
         apply_layer_panel_requests(f.app, {.rename_commit = true}, ClickModifiers{});
       }},
      {I::LayerOrder, "Layer dragged in the panel",
       [](Fixture& f) {
         apply_layer_panel_requests(f.app, {.drop = LayerDrop{1, 3}}, ClickModifiers{});
       }},
      {I::ClearLayer, "Clear layer", [](Fixture& f) { clear_active_layer(f.app); }},
      {I::AlignLayer, "Align layer",
       [](Fixture& f) { align_layer_content(f.app, AlignMode::Right); }},
      {I::Paste, "Paste",
       [](Fixture& f) {
         f.app.clipboard.strokes = {filled_box(7, 0, 0, 5, 5)};
         if (!paste_clipboard(f.app)) f.app.command_hooks.paste_clipboard_image(f.app);
       }},
      {I::Duplicate, "Duplicate", [](Fixture& f) { f.select({1}); duplicate_selection(f.app); }},
      {I::Cut, "Cut", [](Fixture& f) { f.select({1, 3}); cut_selection(f.app); }},
      {I::Delete, "Delete", [](Fixture& f) { f.select({1}); delete_selection(f.app); }},
      {I::MoveSelection, "Arrow keys",
       [](Fixture& f) { f.select({1}); move_selection(f.app, 5, 0); }},
      {I::Reorder, "Bring to front",
       [](Fixture& f) { f.select({1}); reorder_element(f.app, ReorderMode::BringToFront); }},
      {I::Reorder, "Send backward",
       [](Fixture& f) { f.select({2}); reorder_element(f.app, ReorderMode::SendBackward); }},
      {I::AlignElements, "Align elements",
       [](Fixture& f) { f.select({1, 2}); align_elements(f.app, AlignMode::Left); }},
      {I::ShapeBoolean, "Booleans",
       [](Fixture& f) { f.select({1, 2}); apply_shape_boolean(f.app, BooleanOp::Union); }},
      {I::PasteStyle, "Paste style",
       [](Fixture& f) {
         f.app.copied_style = CopiedStyle{{0, 0, 255, 255}, 9.0f, false, std::nullopt};
         f.select({1, 3});
         paste_style(f.app);
       }},
      {I::StylePreset, "Style preset",
       [](Fixture& f) {
         f.select({1});
         apply_style_preset(f.app, StylePreset{"p", {0, 255, 0, 255}, 7.0f, true, std::nullopt});
       }},
      {I::RestyleText, "Text restyle",
       [](Fixture& f) {
         f.select({3});
         f.app.text_bold = true;
         TextStyleChanges changes;
         changes.mark(TextStyleField::Bold);
         restyle_text(f.app, changes);
       }},
      {I::ApplyGradient, "Gradient",
       [](Fixture& f) {
         f.select({2});
         apply_gradient_to_selection(f.app, GradientKind::Radial);
       }},
      {I::RemoveGradient, "Remove gradient",
       [](Fixture& f) { f.select({1}); remove_gradient_from_selection(f.app); }},
      {I::MergeToImage, "Merge selection to image",
       [](Fixture& f) { f.select({1, 2}); merge_selection_to_image(f.app); }},
      {I::MoveToNewLayer, "Move selection to new layer",
       [](Fixture& f) { f.select({1, 2}); move_selection_to_new_layer(f.app); }},
      {I::ArrangeSideBySide, "Arrange side by side",
       [](Fixture& f) { arrange_images_side_by_side(f.app); }},
      {I::CommitPenPath, "Pen path",
       [](Fixture& f) {
         f.app.gesture.pen_anchors = {Anchor{{10, 10}}, Anchor{{60, 90}}};
         commit_pen_path(f.app, false);
       }},
      {I::LibraryElement, "Element library",
       [](Fixture& f) { add_library_element(f.app, StampShape::Heart); }},
      {I::ImportImage, "Import image",
       [](Fixture& f) {
         const std::string path = f.folder / "import.png";
         const auto png = encode_png_rgba(4, 4, std::vector<uint8_t>(4 * 4 * 4, 200));
         ASSERT_TRUE(png && write_file_atomically(path, std::string(png->begin(), png->end())));
         auto dialogs = std::make_shared<FakeFileDialogs>();
         dialogs->script(path);
         f.app.file_dialogs = dialogs;
         import_image_command(f.app);
       }},
      {I::PlaceImage, "Dropped image",
       [](Fixture& f) { add_imported_image(f.app, Result<SharedPixels>(grey_pixels(4, 4))); }},
      {I::Filter, "Filter",
       [](Fixture& f) {
         f.select({4});
         apply_filter_to_selected_images(f.app, AdjustmentPreset::Darker);
       }},
      {I::ApplyLut, "LUT",
       [](Fixture& f) {
         f.app.loaded_lut =
             LoadedLut{"noir", std::make_shared<const Lut3d>(Lut3d{2, std::vector<LutColor>(8)})};
         f.select({4});
         apply_loaded_lut(f.app);
       }},
      {I::Perspective, "Perspective",
       [](Fixture& f) {
         f.app.perspective_corners[1] = {0.25f, 0.0f};
         f.select({4});
         apply_perspective(f.app);
       }},
      {I::Upscale, "Upscale", [](Fixture& f) { f.select({4}); upscale_selected_images(f.app, 2); }},
      {I::CropImage, "Crop",
       [](Fixture& f) {
         f.select({4});
         start_crop_mode(f.app);
         f.app.gesture.crop_rect = PointSpan{{135, 25}, {160, 50}};
         crop_selected_image(f.app);
       }},
      {I::RetouchImage, "Retouch",
       [](Fixture& f) {
         f.select({4});
         start_retouch_mode(f.app, RetouchMode::SkinSmoothing);
         f.app.gesture.retouch_rect = PointSpan{{135, 25}, {160, 50}};
         apply_retouch_rect(f.app);
       }},
      {I::Guides, "Guide pulled from the top ruler",
       [](Fixture& f) { ruler_drag(f.app, Tool::Brush, {200, 5}, {200, 120}); }},
      {I::Guides, "Guide pulled from the left ruler",
       [](Fixture& f) { ruler_drag(f.app, Tool::Select, {5, 150}, {90, 150}); }},
      {I::Guides, "Guide moved", [](Fixture& f) { ruler_drag(f.app, Tool::Select, {300, 40}, {300, 90}); },
       1, [](Fixture& f) { f.app.document.guides = {{false, 40}}; }},
      {I::Guides, "Guide dragged onto a ruler",
       [](Fixture& f) { ruler_drag(f.app, Tool::Select, {300, 40}, {300, -5}); }, 1,
       [](Fixture& f) { f.app.document.guides = {{false, 40}}; }},
      {I::NamedSelections, "Named selection saved",
       [](Fixture& f) {
         f.select({1, 3});
         f.app.tool_options.selection_name_input = "Title";
         save_named_selection(f.app);
       }},
      {I::NamedSelections, "Named selection deleted",
       [](Fixture& f) { delete_named_selection(f.app, "Title"); }, 1,
       [](Fixture& f) { f.app.document.named_selections = {{"Title", 2, {1, 3}}}; }},
      {I::CanvasEdit, "Eraser",
       [](Fixture& f) {
         f.app.tool = Tool::Eraser;
         canvas_drag(f.app, {10, 20}, {60, 20});
       }},
      {I::CanvasDraw, "Brush stroke",
       [](Fixture& f) {
         f.app.tool = Tool::Brush;
         canvas_drag(f.app, {10, 10}, {40, 10});
       }},
  };
}

// Runs the case and the jobs it started (one after the other, as an import's
// chooser starts its reading); a job the test holds never ends by itself.
void run_case(const Case& c, Fixture& f) {
  c.run(f);
  while (!document_held() && long_job_running(f.app)) finish_long_job(f.app);
}

bool changes_layer_content(CommandId id) {
  const CommandChanges changes = command_rule(id).changes;
  return changes == CommandChanges::LayerContent || changes == CommandChanges::LayerAdditions ||
         changes == CommandChanges::SeveralLayers;
}

constexpr const char* kLockedText = "Layer locked: unlock it to edit.";
constexpr const char* kAdjustmentText = "Adjustment layer: paint its mask or pick another layer.";

Adjustment invert() { return Adjustment::Preset{AdjustmentPreset::Invert}; }

TEST(CommandRules, EveryRowHasItsOwnIdAndACaseHere) {
  std::set<CommandId> covered;
  for (const Case& c : command_cases()) covered.insert(c.id);
  for (size_t i = 0; i < command_rules().size(); ++i) {
    const CommandRule& rule = command_rules()[i];
    SCOPED_TRACE(rule.name);
    EXPECT_EQ(static_cast<size_t>(rule.id), i);
    EXPECT_TRUE(covered.count(rule.id)) << "a row without a case";
  }
}

TEST(CommandRules, ALockedLayerRefusesEveryCommandThatChangesItsContent) {
  for (const Case& c : command_cases()) {
    if (!changes_layer_content(c.id)) continue;
    SCOPED_TRACE(c.name);
    {
      // Unlocked, the command does change the document: the refusal below is
      // not a command that had nothing to do.
      Fixture f;
      c.setup(f);
      const Document before = f.app.document;
      run_case(c, f);
      EXPECT_NE(f.app.document, before) << "changes nothing even when unlocked";
    }
    Fixture f;
    c.setup(f);
    f.app.document.layers[c.locked_index].locked = true;
    EXPECT_EQ(command_refusal(f.app, c.id, &f.app.document.layers[c.locked_index]), kLockedText);
    const Document before = f.app.document;
    const uint64_t revision = f.app.history.revision;
    run_case(c, f);
    EXPECT_EQ(f.app.document, before);
    EXPECT_TRUE(f.app.history.undo_list.empty());
    EXPECT_EQ(f.app.history.revision, revision);
    EXPECT_EQ(f.app.status.message.value_or(""), kLockedText);
    EXPECT_FALSE(f.app.status.error);
  }
}

// An adjustment or fill layer shows no element and no pixel of its own:
// every command that would add some to it (merging down into it included)
// refuses, and its stored elements stay as they were.
TEST(CommandRules, AnAdjustmentOrFillLayerRefusesEveryCommandThatAddsToIt) {
  size_t rows = 0;
  for (const bool fill : {false, true}) {
    for (const Case& c : command_cases()) {
      if (command_rule(c.id).changes != CommandChanges::LayerAdditions) continue;
      SCOPED_TRACE(std::string(c.name) + (fill ? " (fill layer)" : " (adjustment layer)"));
      ++rows;
      Fixture f;
      c.setup(f);
      Layer& target = f.app.document.layers[c.locked_index];
      if (fill) {
        target.fill.emplace(LayerFill::Solid{{0, 90, 0, 255}});
      } else {
        target.adjustment = invert();
      }
      EXPECT_EQ(command_refusal(f.app, c.id, &target), kAdjustmentText);
      const Document before = f.app.document;
      run_case(c, f);
      EXPECT_EQ(f.app.document, before);
      EXPECT_TRUE(f.app.history.undo_list.empty());
      EXPECT_EQ(f.app.status.message.value_or(""), kAdjustmentText);
      EXPECT_FALSE(f.app.status.error);
    }
  }
  EXPECT_GE(rows, 16u);
}

// A layer's position lock refuses exactly the rows that move its elements,
// wherever they are asked from; every other row goes on.
TEST(CommandRules, APositionLockRefusesEveryCommandThatMovesElements) {
  constexpr const char* kPositionText = "Position locked: unlock the layer to move it.";
  size_t moving = 0;
  for (const Case& c : command_cases()) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.setup(f);
    Layer& target = f.app.document.layers[c.locked_index];
    target.lock_position = true;
    const bool moves = command_rule(c.id).moves;
    moving += moves;
    EXPECT_EQ(command_refusal(f.app, c.id, &target).value_or(""), moves ? kPositionText : "");
    if (command_rule(c.id).changes == CommandChanges::WritesOut) continue;
    const Document before = f.app.document;
    run_case(c, f);
    if (moves) {
      EXPECT_EQ(f.app.document, before);
      EXPECT_TRUE(f.app.history.undo_list.empty());
      EXPECT_EQ(f.app.status.message.value_or(""), kPositionText);
    } else {
      EXPECT_NE(f.app.document, before);
    }
  }
  EXPECT_GE(moving, 4u);
}

// Each tool on an adjustment layer, with its mask edited and without: the
// tools that add elements or paint the layer's pixels are refused; while
// the mask is edited, the Brush and the Eraser paint it as the Pixel brush
// and Pixel eraser do; the Eraser outside mask editing still takes stored
// elements away.
TEST(CommandRules, ToolsOnAnAdjustmentLayer) {
  enum class Outcome { Refused, PaintsMask, ErasesElements };
  using O = Outcome;
  struct Case {
    Tool tool;
    bool click;  // a click, not a drag
    Outcome outside_mask, editing_mask;
  };
  const Case cases[] = {
      {Tool::Brush, false, O::Refused, O::PaintsMask},
      {Tool::Eraser, false, O::ErasesElements, O::PaintsMask},
      {Tool::PixelBrush, false, O::Refused, O::PaintsMask},
      {Tool::PixelEraser, false, O::Refused, O::PaintsMask},
      {Tool::Airbrush, false, O::Refused, O::PaintsMask},
      {Tool::Pencil, false, O::Refused, O::Refused},
      {Tool::Symmetry, false, O::Refused, O::Refused},
      {Tool::Rectangle, false, O::Refused, O::Refused},
      {Tool::Line, false, O::Refused, O::Refused},
      {Tool::Dodge, false, O::Refused, O::Refused},
      {Tool::CloneStamp, false, O::Refused, O::Refused},
      {Tool::Smudge, false, O::Refused, O::Refused},
      {Tool::Text, true, O::Refused, O::Refused},
      {Tool::Pen, true, O::Refused, O::Refused},
      {Tool::PaintBucket, true, O::Refused, O::Refused},
  };
  for (const Case& c : cases) {
    for (const bool editing : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.tool)) + (editing ? " editing the mask" : ""));
      Fixture f;
      f.active().adjustment = invert();
      // A mask that lets the adjustment through on the left half only.
      f.active().mask.emplace();
      for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 100; ++x) f.active().mask->set_pixel(x, y, 0xffffffffu);
      }
      f.app.mask_edit_mode = editing;
      f.app.tool = c.tool;
      f.app.current_color = {0, 0, 0, 255};
      f.app.brush_width = f.app.eraser_size = 10.0f;
      f.app.clone_source = Vec2{150, 150};
      const Document before = f.app.document;
      if (c.click) {
        route_canvas_pointer(f.app, test::click_frame({40, 20}), input_at(0.0), ViewTransform{});
        route_canvas_pointer(f.app, test::click_frame({60, 90}), input_at(0.5), ViewTransform{});
      } else {
        canvas_drag(f.app, {10, 20}, {60, 20});
      }
      Layer after = f.active();
      const Outcome outcome = editing ? c.editing_mask : c.outside_mask;
      switch (outcome) {
        case O::Refused:
          EXPECT_EQ(f.app.status.message.value_or(""), kAdjustmentText);
          EXPECT_EQ(f.app.document, before);
          EXPECT_FALSE(f.app.gesture.pending_bucket_fill.has_value());
          EXPECT_TRUE(f.app.gesture.pen_anchors.empty());
          break;
        case O::PaintsMask:
          EXPECT_NE(after.mask, before.layers[1].mask) << "the mask is painted";
          after.mask = before.layers[1].mask;
          EXPECT_EQ(after, before.layers[1]) << "nothing else of the layer changes";
          ASSERT_EQ(f.app.history.undo_list.size(), 1u);
          EXPECT_EQ(std::get<PaintTiles>(f.app.history.undo_list[0]).target, PaintTarget::Mask);
          break;
        case O::ErasesElements:
          EXPECT_LT(after.strokes.size(), before.layers[1].strokes.size());
          EXPECT_EQ(after.mask, before.layers[1].mask);
          break;
      }
    }
  }
}

// The layer list, the whole document and its geometry keep their rule: a
// locked layer is carried along (geometry changes it with the others), and
// writing the document out reads it as it is.
TEST(CommandRules, ALockedLayerDoesNotRefuseTheOtherRows) {
  for (const Case& c : command_cases()) {
    if (changes_layer_content(c.id)) continue;
    SCOPED_TRACE(c.name);
    Fixture f;
    c.setup(f);
    f.active().locked = true;
    EXPECT_EQ(command_refusal(f.app, c.id), std::nullopt);
    if (command_rule(c.id).changes == CommandChanges::WritesOut) continue;
    const Document before = f.app.document;
    run_case(c, f);
    EXPECT_NE(f.app.document, before);
    EXPECT_NE(f.app.status.message.value_or(""), kLockedText);
  }
}

// A long command running in the background holds every layer, locked or not.
TEST(CommandRules, EveryCommandWaitsForALongCommand) {
  constexpr const char* kWaiting = "Please wait: \"Oil painting\" is running.";
  for (const Case& c : command_cases()) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.setup(f);
    hold_document(f.app, "Oil painting");
    EXPECT_EQ(command_refusal(f.app, c.id), kWaiting);
    const Document before = f.app.document;
    const size_t steps = f.app.history.undo_list.size();
    const uint64_t revision = f.app.history.revision;
    run_case(c, f);
    EXPECT_EQ(f.app.document, before);
    EXPECT_EQ(f.app.history.undo_list.size(), steps);
    EXPECT_EQ(f.app.history.revision, revision);
    EXPECT_EQ(f.app.status.message.value_or(""), kWaiting);
    EXPECT_FALSE(f.app.status.error);
    release_document(f.app);
  }
}

// The keyboard's own table: every action it has, run as a key press runs
// it. An action that changes the document names its rule, and that rule
// refuses it.
TEST(CommandRules, EveryKeyActionThatChangesTheDocumentRunsUnderItsRule) {
  constexpr const char* kWaiting = "Please wait: \"Oil painting\" is running.";
  // Something for every action to act on: a selected box, a Pen path, a
  // copied style, a step to undo and one to redo.
  const auto prepare = [](Fixture& f) {
    add_layer(f.app);
    add_layer(f.app);
    f.app.undo();
    f.app.document.active_layer = 1;
    f.select({1});
    f.app.gesture.pen_anchors = {Anchor{{10, 10}}, Anchor{{60, 90}}};
    f.app.copied_style = CopiedStyle{{0, 0, 255, 255}, 9.0f, false, std::nullopt};
  };
  for (int a = 0; a <= static_cast<int>(KeyAction::SizeUp); ++a) {
    const auto action = static_cast<KeyAction>(a);
    SCOPED_TRACE(a);
    const KeyDecision keys{{KeyCommand{.action = action,
                                       .reorder = ReorderRequest::ToFront,
                                       .tool = Tool::Brush,
                                       .delta = {5, 0}}},
                           {}};
    const std::optional<CommandId> id = key_command_id(action);
    {
      Fixture f;
      prepare(f);
      const Document before = f.app.document;
      run_key_decision(f.app, keys);
      EXPECT_EQ(f.app.document != before, id.has_value()) << "the key's rule says otherwise";
    }
    if (!id) continue;
    {
      Fixture f;
      prepare(f);
      hold_document(f.app, "Oil painting");
      const Document before = f.app.document;
      run_key_decision(f.app, keys);
      EXPECT_EQ(f.app.document, before);
      EXPECT_EQ(f.app.status.message.value_or(""), kWaiting);
      release_document(f.app);
    }
    if (!changes_layer_content(*id)) continue;
    Fixture f;
    prepare(f);
    f.active().locked = true;
    const Document before = f.app.document;
    run_key_decision(f.app, keys);
    EXPECT_EQ(f.app.document, before);
    EXPECT_EQ(f.app.status.message.value_or(""), kLockedText);
  }
}

// The commands a key asks for after the others: those that replace, fill or
// write out the document wait for a long command too.
TEST(CommandRules, EveryDeferredKeyCommandWaitsForALongCommand) {
  const struct {
    const char* name;
    DeferredCommands deferred;
  } cases[] = {
      {"new", {.new_document = true}},
      {"open", {.open = true}},
      {"paste", {.paste = true}},
      {"export PNG", {.export_png = true}},
      {"print", {.print = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.app.clipboard.strokes = {filled_box(7, 0, 0, 5, 5)};
    hold_document(f.app, "Oil painting");
    const Document before = f.app.document;
    run_key_decision(f.app, KeyDecision{{}, c.deferred});
    EXPECT_EQ(f.app.document, before);
    EXPECT_EQ(f.app.status.message.value_or(""), "Please wait: \"Oil painting\" is running.");
    release_document(f.app);
  }
}

TEST(CommandRules, SelectingAndCopyingALockedLayerStayAllowed) {
  Fixture f;
  f.active().locked = true;
  const Document before = f.app.document;
  f.select({1, 3});
  copy_selection(f.app);
  EXPECT_EQ(f.app.status.message.value_or(""), "Copied.");
  EXPECT_EQ(f.app.clipboard.strokes.size(), 1u);
  EXPECT_EQ(f.app.clipboard.texts.size(), 1u);
  copy_style(f.app);
  EXPECT_EQ(f.app.status.message.value_or(""), "Style copied.");
  EXPECT_TRUE(f.app.copied_style.has_value());
  // A refused cut keeps both the selection and the clipboard it would have
  // replaced.
  f.app.clipboard = {};
  cut_selection(f.app);
  EXPECT_TRUE(f.app.clipboard.empty());
  EXPECT_EQ(f.app.selection.size(), 2u);
  EXPECT_EQ(f.app.document, before);
}

TEST(CommandRules, APenPathOnALockedLayerKeepsItsAnchors) {
  Fixture f;
  f.active().locked = true;
  f.app.gesture.pen_anchors = {Anchor{{10, 10}}, Anchor{{60, 90}}};
  commit_pen_path(f.app, false);
  EXPECT_EQ(f.app.gesture.pen_anchors.size(), 2u);
  f.active().locked = false;
  commit_pen_path(f.app, false);
  EXPECT_TRUE(f.app.gesture.pen_anchors.empty());
  EXPECT_EQ(f.active().strokes.size(), 3u);
}

}  // namespace
}  // namespace morv
