// Direct changes as undo steps: every change a panel, bar or command makes in
// place is one step per gesture, so that undoing a whole-layer or
// whole-document edit recorded before it can never wipe it.
#include "app/jobs/long_job.hpp"
#include "app/commands/direct_change_steps.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../support/document_diff.hpp"
#include "app/app.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/commands/elements/edit_commands.hpp"
#include "app/commands/elements/element_clipboard.hpp"
#include "app/commands/elements/named_selections.hpp"
#include "app/commands/elements/selection_commands.hpp"
#include "app/commands/elements/style_preset_actions.hpp"
#include "app/commands/elements/text_style.hpp"
#include "app/commands/layers/layer_commands.hpp"
#include "app/commands/layers/layer_group_commands.hpp"
#include "app/commands/layers/layer_properties_ops.hpp"
#include "app/commands/layers/layers_panel_ops.hpp"
#include "format/document_json.hpp"

namespace morv {
namespace {

using testing::document_difference;

Stroke filled_square(uint64_t id, double z, Rgba color) {
  Stroke s{.id = id, .color = color, .base_width = 3.0f, .fill = true, .z = z};
  for (Vec2 p : {Vec2{10, 10}, Vec2{60, 10}, Vec2{60, 60}, Vec2{10, 60}}) {
    s.points.push_back({p, 3.0f});
  }
  return s;
}

// Two layers, the lower one in a group, the upper one active with a filled square that
// has a gradient, a plain one, a text item and a named selection; two
// animation frames. The copied style differs from every element's.
void fixture(App& app) {
  Document& doc = app.document;
  doc.size = {200, 100};
  Layer lower("Fond", 1);
  lower.group = "G";
  lower.strokes = {filled_square(10, 1.0, {0, 0, 255, 255})};
  Layer upper("Dessus", 2);
  Stroke graded = filled_square(20, 2.0, {200, 10, 10, 255});
  graded.gradient = Gradient{GradientKind::Radial,
                             {10, 10},
                             {60, 60},
                             {{0.0f, {0, 0, 0, 255}}, {1.0f, {255, 255, 255, 255}}}};
  upper.strokes = {graded, filled_square(21, 3.0, {10, 200, 10, 255})};
  upper.texts = {TextItem{.id = 22, .pos = {5, 80}, .text = "Salut", .size = 14.0f, .z = 4.0}};
  doc.layers = {lower, upper};
  doc.active_layer = 1;
  doc.next_layer_id = 3;
  doc.next_z = 5.0;
  doc.named_selections = {{"avant", 2, {20, 21}}};
  doc.frames = {AnimationFrame{doc.layers, 100}, AnimationFrame{doc.layers, 250}};
  doc.active_frame = 0;
  app.next_element_id = 30;
  app.copied_style = CopiedStyle{{40, 50, 60, 255}, 7.0f, true, std::nullopt};
}

// The elements of the active layer, all selected.
void select_all(App& app) {
  app.selection.clear();
  if (const Layer* layer = active_layer_or_none(app.document)) {
    for (const auto& [id, z] : layer->element_ids()) app.selection.insert(id);
  }
}

void select_only(App& app, uint64_t id) {
  app.selection.clear();
  app.selection.insert(id);
}

// The toolkit ids of two widgets.
constexpr uint32_t kSlider = 7;
constexpr uint32_t kField = 8;

// A panel widget changing the active layer's values over `frames` frames,
// held until the last.
void panel_gesture(App& app, int frames, const std::function<void(Layer&, int)>& change) {
  for (int f = 0; f < frames; ++f) {
    const LayerPanelBefore before = layer_panel_before(app);
    change(*active_layer_or_none(app.document), f);
    record_layer_panel_changes(app, before, kSlider);
  }
  const LayerPanelBefore before = layer_panel_before(app);
  record_layer_panel_changes(app, before, 0);  // the release
}

// What the document is: its stored form and its in-memory content.
struct State {
  std::string json;
  Document document;
};

State state(const App& app) {
  return {write_document_json(app.document, Layout::Compact), app.document};
}

void expect_state(const App& app, const State& expected, const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(write_document_json(app.document, Layout::Compact), expected.json);
  EXPECT_EQ(document_difference(app.document, expected.document), "");
}

struct Change {
  const char* name;
  std::function<void(App&)> run;
};

TEST(DirectChanges, UndoOfAWholeLayerEditNeverWipesALaterChange) {
  const Change whole_edits[] = {
      {"move layer down", [](App& app) { move_active_layer(app, -1); }},
      {"merge down", [](App& app) { merge_layer_down(app); finish_long_job(app); }},
      {"group with below", [](App& app) { group_with_below(app); }},
      {"canvas size", [](App& app) { resize_canvas(app, 300, 150, 1, 1); finish_long_job(app); }},
  };
  const Change direct_changes[] = {
      {"opacity drag",
       [](App& app) {
         panel_gesture(app, 3, [](Layer& l, int f) { l.opacity = 0.8f - 0.15f * f; });
       }},
      {"blend",
       [](App& app) { panel_gesture(app, 1, [](Layer& l, int) { l.blend = BlendMode::Screen; }); }},
      {"visibility",
       [](App& app) { panel_gesture(app, 1, [](Layer& l, int) { l.visible = false; }); }},
      {"lock", [](App& app) { panel_gesture(app, 1, [](Layer& l, int) { l.lock_alpha = true; }); }},
      {"style and its value",
       [](App& app) {
         panel_gesture(app, 1,
                       [](Layer& l, int) { l.styles.push_back(LayerStyle::default_stroke()); });
         panel_gesture(app, 2, [](Layer& l, int f) {
           std::get<LayerStyle::Stroke>(l.styles.back().value).width = 2.0f + f;
         });
       }},
      {"rename",
       [](App& app) {
         start_layer_rename(app, {active_layer_or_none(app.document)->id, "x"});
         app.layer_rename.text = "Nuit";
         commit_layer_rename(app);
       }},
      {"group visibility", [](App& app) { toggle_group_visibility(app, "G"); }},
      {"add mask", [](App& app) { add_layer_mask(app); }},
      {"gradient",
       [](App& app) {
         select_all(app);
         apply_gradient_to_selection(app, GradientKind::Linear);
       }},
      {"remove gradient",
       [](App& app) {
         select_all(app);
         remove_gradient_from_selection(app);
       }},
      {"paste style",
       [](App& app) {
         select_all(app);
         paste_style(app);
       }},
      {"style preset",
       [](App& app) {
         select_all(app);
         apply_style_preset(app, StylePreset{"p", {1, 2, 3, 255}, 5.0f, false, std::nullopt});
       }},
      {"text restyle",
       [](App& app) {
         select_only(app, 22);
         app.text_bold = true;
         TextStyleChanges changes;
         changes.mark(TextStyleField::Bold);
         restyle_text(app, changes);
       }},
      {"save named selection",
       [](App& app) {
         select_all(app);
         app.tool_options.selection_name_input = "après";
         save_named_selection(app);
       }},
      {"delete named selection", [](App& app) { delete_named_selection(app, "avant"); }},
      {"frame delay", [](App& app) { set_frame_delay(app, 1, 700); }},
  };
  for (const Change& whole : whole_edits) {
    for (const Change& direct : direct_changes) {
      SCOPED_TRACE(std::string(whole.name) + " then " + direct.name);
      App app;
      fixture(app);
      const State original = state(app);
      whole.run(app);
      ASSERT_EQ(app.history.undo_list.size(), 1u);
      const State after_whole = state(app);
      const uint64_t revision = app.history.revision;
      direct.run(app);
      const State after_direct = state(app);
      ASSERT_FALSE(after_direct.json == after_whole.json &&
                   document_difference(after_direct.document, after_whole.document).empty())
          << "the change changed nothing";
      // Two steps for the style row (added, then dragged); one for the rest.
      const size_t steps = app.history.undo_list.size() - 1;
      EXPECT_EQ(app.history.revision, revision + steps) << "one revision per step";
      for (size_t i = 0; i < steps; ++i) app.undo();
      expect_state(app, after_whole, "undo");
      for (size_t i = 0; i < steps; ++i) app.redo();
      expect_state(app, after_direct, "redo");
      for (size_t i = 0; i < steps; ++i) app.undo();
      expect_state(app, after_whole, "undo again");
      app.undo();
      // Identifiers only grow: a group's name takes one that undo keeps used.
      EXPECT_EQ(app.document.layers, original.document.layers) << "undo of the whole edit";
    }
  }
}

// One step per gesture: a slider held over several frames, a field typed
// into, a text option dragged and a frame delay dragged each record one
// step at the release, none while held, and nothing when the drag ends
// where it began.
TEST(DirectChanges, OneStepPerGesture) {
  App app;
  fixture(app);
  const Document original = app.document;

  panel_gesture(app, 4, [](Layer& l, int f) { l.opacity = 0.1f * static_cast<float>(f + 1); });
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  EXPECT_EQ(app.history.revision, 1u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Propriétés du calque");

  panel_gesture(app, 3, [](Layer& l, int f) { l.name = f == 2 ? "Dessus" : "Dess"; });
  EXPECT_EQ(app.history.undo_list.size(), 1u) << "back where it began: no step";

  select_only(app, 22);
  for (float line : {1.5f, 1.75f, 2.0f}) {
    app.text_line_height = line;
    TextStyleChanges changes;
    changes.mark(TextStyleField::LineHeight);
    restyle_text(app, changes, kSlider);
  }
  EXPECT_EQ(app.history.undo_list.size(), 1u) << "nothing recorded while held";
  restyle_text(app, TextStyleChanges{}, 0);
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Coller le style");

  for (uint32_t delay : {300u, 400u, 500u}) set_frame_delay(app, 0, delay, kField);
  EXPECT_EQ(app.history.undo_list.size(), 2u);
  finish_frame_delay(app, 0);
  ASSERT_EQ(app.history.undo_list.size(), 3u);
  EXPECT_EQ(app.document.frames[0].delay_ms, 500u);

  // Undo while a widget is still held records its gesture first.
  LayerPanelBefore before = layer_panel_before(app);
  app.document.layers[1].blend = BlendMode::Multiply;
  record_layer_panel_changes(app, before, kSlider);
  app.undo();
  EXPECT_EQ(app.document.layers[1].blend, BlendMode::Normal);
  EXPECT_EQ(app.history.undo_list.size(), 3u);

  // A field left for another widget (a press on a history row) is recorded
  // then, before that widget can act.
  before = layer_panel_before(app);
  app.document.layers[1].name = "Nuit";
  record_layer_panel_changes(app, before, kField);
  EXPECT_EQ(app.history.undo_list.size(), 3u);
  record_layer_panel_changes(app, layer_panel_before(app), kSlider);
  EXPECT_EQ(app.history.undo_list.size(), 4u);

  for (int i = 0; i < 4; ++i) app.undo();
  EXPECT_EQ(document_difference(app.document, original), "");
}

}  // namespace
}  // namespace morv
