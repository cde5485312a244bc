// The active-layer rows' decisions on plain values: the opacity slider's
// value, the styles offered and removed, the mask added and removed (an
// undoable removal), mask editing tied to its layer, and the panel's direct
// changes of a layer's values, each one Layer properties step.
#include "app/commands/layers/layer_properties_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "app/app.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/layers/mask_edit_mode.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

// The two directions differ on purpose. Reading rounds to a whole percent for display, while
// writing only divides by 100. An untouched slider must therefore not be written back: an opacity
// of 0.374 is shown as 37, and storing that would make it 0.37.
TEST(OpacityRow, WholePercentShownExactOpacityKept) {
  EXPECT_EQ(opacity_slider_value(0.374f), 37.0f);
  EXPECT_EQ(opacity_slider_value(0.375f), 38.0f) << "halves away from zero";
  EXPECT_EQ(opacity_from_slider(37.0f), 0.37f);
  EXPECT_EQ(opacity_from_slider(37.5f), 0.375f) << "not rounded again";
}

TEST(LayerStyles, FourKindsAppendTheirDefaultsAndRemoveByIndex) {
  const auto& kinds = layer_style_kinds();
  // The loop indexes en and fr, four entries each, by i, so another count has to stop the test
  // here instead of reading past them.
  ASSERT_EQ(kinds.size(), 4u);
  const char* en[] = {"Drop shadow", "Stroke", "Outer glow", "Inner glow"};
  const char* fr[] = {"Ombre portée", "Contour", "Lueur externe", "Lueur interne"};
  std::vector<LayerStyle> styles;
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_STREQ(kinds[i].label.en, en[i]);
    EXPECT_STREQ(kinds[i].label.fr, fr[i]);
    append_layer_style(styles, kinds[i]);
    // The header names the kind as the list did, an inner glow included.
    EXPECT_STREQ(layer_style_header(styles.back()).en, en[i]);
  }
  EXPECT_EQ(styles[0], LayerStyle(LayerStyle::DropShadow{{0, 0, 0, 160}, {4.0f, 4.0f}, 4.0f}));
  EXPECT_EQ(styles[1], LayerStyle(LayerStyle::Stroke{{255, 255, 255, 255}, 3.0f}));
  // Both glows share the Glow alternative. The last flag, false for the outer and true for the
  // inner one, is the field that tells the header which name to give.
  EXPECT_EQ(styles[2], LayerStyle(LayerStyle::Glow{{255, 220, 100, 200}, 8.0f, false}));
  EXPECT_EQ(styles[3], LayerStyle(LayerStyle::Glow{{255, 255, 255, 200}, 8.0f, true}));

  // Two drop shadows are separate values; removing the first keeps the second.
  styles.clear();
  append_layer_style(styles, kinds[0]);
  append_layer_style(styles, kinds[0]);
  // Only the second shadow gets a blur of 12; the first keeps the default 4. The blur then tells
  // which of the two is left after the removal.
  std::get<LayerStyle::DropShadow>(styles[1].value).blur = 12.0f;
  EXPECT_EQ(std::get<LayerStyle::DropShadow>(styles[0].value).blur, 4.0f);
  remove_layer_style(styles, 0);
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(std::get<LayerStyle::DropShadow>(styles[0].value).blur, 12.0f);
  // Index 5 lies past the single style left, and such a call must leave the list alone.
  remove_layer_style(styles, 5);
  EXPECT_EQ(styles.size(), 1u);
}

// Two layers, the top one (id 2) active.
void two_layers(App& app) {
  app.document.layers = {Layer("Fond", 1), Layer("Haut", 2)};
  // An index, not an id: 1 is the second entry, whose id is 2. The mask tests compare
  // mask_edit_layer with the id.
  app.document.active_layer = 1;
}

TEST(MaskRow, AddGivesAnEmptyMaskInEditModeAsOneStep) {
  App app;
  two_layers(app);
  // An entry under an arbitrary key, there only to show that the command empties the mesh cache.
  app.stroke_mesh_cache[7] = {};
  add_layer_mask(app);
  const Layer& top = app.document.layers[1];
  ASSERT_TRUE(top.mask);
  EXPECT_TRUE(top.mask->empty());
  EXPECT_TRUE(app.mask_edit_mode);
  EXPECT_EQ(app.mask_edit_layer, 2u);
  EXPECT_EQ(app.history.revision, 1u);
  ASSERT_EQ(app.history.undo_list.size(), 1u);
  // This test sets no language itself, so the French label depends on French being current when it
  // starts. A test that switches to English has to switch back.
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Ajouter un masque");
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  add_layer_mask(app);
  EXPECT_EQ(app.history.revision, 1u) << "a layer with a mask gets no second one";
  app.undo();
  EXPECT_FALSE(app.document.layers[1].mask);
}

// Walks three steps, add, paint and remove, in both directions. Undoing the removal must bring the
// mask back with its tile, and undoing the painting must leave a mask that is there but empty.
TEST(MaskRow, RemovalIsOneUndoableEditThatKeepsThePaintedTiles) {
  set_current_language(Language::En);
  App app;
  two_layers(app);
  add_layer_mask(app);
  // A painted mask tile, as the Pixel brush records it.
  Raster painted;
  painted.set_pixel(3, 4, 0xff0000ffu);
  // The raster started empty, so the tile holding (3, 4) is its only one and begin() yields its
  // key.
  const TileKey key = painted.tiles().begin()->first;
  // push_edit applies the edit as well as recording it, which is why the mask can be read just
  // below. The 2 is the layer's id. The tile is given as before and after: nullptr because the
  // mask had none there, then the painted one.
  app.history.push_edit(app.document, PaintTiles{PaintKind::PixelBrush, PaintTarget::Mask, 2,
                                                 {{key, nullptr, painted.shared_tile(key)}}});
  // Set directly, outside the history, to give the removal leftover bytes to clear.
  app.document.layers[1].undecoded_mask_png = "unreadable";
  ASSERT_EQ(app.document.layers[1].mask->get_pixel(3, 4), 0xff0000ffu);
  const uint64_t revision = app.history.revision;
  app.stroke_mesh_cache[7] = {};

  remove_layer_mask(app);
  const Layer& top = app.document.layers[1];
  EXPECT_FALSE(top.mask);
  EXPECT_TRUE(top.mask_png.empty());
  EXPECT_TRUE(top.undecoded_mask_png.empty()) << "would be saved back as the mask";
  EXPECT_FALSE(app.mask_edit_mode);
  EXPECT_TRUE(app.stroke_mesh_cache.empty());
  EXPECT_EQ(app.history.revision, revision + 1);
  ASSERT_EQ(app.history.undo_list.size(), 3u) << "added, painted, removed";
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Remove mask");
  set_current_language(Language::Fr);
  EXPECT_EQ(edit_label(app.history.undo_list.back()), "Retirer le masque")
      << "named in the language of the moment, as every step that is no snapshot";

  app.undo();
  ASSERT_TRUE(app.document.layers[1].mask);
  EXPECT_EQ(app.document.layers[1].mask->get_pixel(3, 4), 0xff0000ffu);
  app.redo();
  EXPECT_FALSE(app.document.layers[1].mask);
  // The first undo takes back the redone removal, the second the painting, so only the addition
  // stays on the undo list.
  app.undo();
  app.undo();
  ASSERT_TRUE(app.document.layers[1].mask) << "the mask's addition is a step of its own";
  EXPECT_EQ(app.document.layers[1].mask->get_pixel(3, 4), 0u) << "its painting undone";
  // Two undone steps wait to be redone at this point; a new edit must drop them both.
  remove_layer_mask(app);
  EXPECT_TRUE(app.history.redo_list.empty());
}

// The mode remembers the id of its layer. When the active layer is another one, the keep call
// clears the flag and the id together, so returning to the first layer finds nothing to restore.
TEST(MaskEditMode, BelongsToTheLayerItWasTurnedOnFor) {
  App app;
  two_layers(app);
  set_mask_edit_mode(app, true);
  keep_mask_edit_mode_on_its_layer(app);
  EXPECT_TRUE(app.mask_edit_mode);
  app.document.active_layer = 0;
  keep_mask_edit_mode_on_its_layer(app);
  EXPECT_FALSE(app.mask_edit_mode);
  EXPECT_FALSE(app.mask_edit_layer);
  app.document.active_layer = 1;
  keep_mask_edit_mode_on_its_layer(app);
  EXPECT_FALSE(app.mask_edit_mode) << "not back by itself";

  // active_layer is still 1 here but names nothing in an empty list, so the request must leave the
  // mode off.
  app.document.layers.clear();
  set_mask_edit_mode(app, true);
  EXPECT_FALSE(app.mask_edit_mode) << "no layer to paint the mask of";
}

TEST(DirectLayerChanges, EachChangeIsOneStepThatUndoTakesBack) {
  struct Case {
    const char* name;
    std::function<void(Layer&)> change;
  };
  // The cases share one app and redo leaves each change in place, so their order matters.
  // "adjustment" needs the Levels that "curve point" replaces, and "style value" edits the stroke
  // that "style" has just added.
  const Case cases[] = {
      {"name", [](Layer& l) { l.name += "!"; }},
      {"visibility", [](Layer& l) { l.visible = false; }},
      {"lock", [](Layer& l) { l.locked = true; }},
      {"position lock", [](Layer& l) { l.lock_position = true; }},
      {"transparency lock", [](Layer& l) { l.lock_alpha = true; }},
      {"colour tag", [](Layer& l) { l.color_tag = Rgb{1, 2, 3}; }},
      {"colour tag value", [](Layer& l) { (*l.color_tag)[2] = 4; }},
      {"opacity", [](Layer& l) { l.opacity = 0.37f; }},
      {"blend", [](Layer& l) { l.blend = BlendMode::Multiply; }},
      {"clip", [](Layer& l) { l.clip = true; }},
      {"adjustment", [](Layer& l) { l.adjustment->as<Adjustment::Levels>()->gamma = 1.2f; }},
      {"curve point",
       [](Layer& l) { l.adjustment = Adjustment::default_curves_free(); }},
      {"fill", [](Layer& l) { std::get<LayerFill::Solid>(l.fill->value).color[3] = 9; }},
      {"style", [](Layer& l) { l.styles.push_back(LayerStyle::default_stroke()); }},
      {"style value",
       [](Layer& l) { std::get<LayerStyle::Stroke>(l.styles[0].value).width = 4.0f; }},
  };
  App app;
  two_layers(app);
  Layer& layer = app.document.layers[0];
  // The tag, the Levels and the solid fill must exist beforehand, since some cases change a value
  // inside them without checking.
  layer.color_tag = Rgb{0, 0, 0};
  layer.adjustment = Adjustment::default_levels();
  // Built in place: a moved temporary trips the optimiser's uninitialised-use warning.
  layer.fill.emplace();
  std::get<LayerFill::Solid>(layer.fill->value).color = {1, 2, 3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Document unchanged = app.document;
    const LayerPanelBefore before = layer_panel_before(app);
    c.change(app.document.layers[0]);
    const Document changed = app.document;
    record_layer_panel_changes(app, before, 0);
    EXPECT_EQ(app.history.revision, before.revision + 1);
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    EXPECT_EQ(edit_label(app.history.undo_list.back()),
              tr("Propriétés du calque", "Layer properties"));
    record_layer_panel_changes(app, layer_panel_before(app), 0);
    EXPECT_EQ(app.history.revision, before.revision + 1) << "nothing more changed";
    app.undo();
    EXPECT_TRUE(app.document == unchanged);
    app.redo();
    EXPECT_TRUE(app.document == changed);
    // Emptied so that the next case can expect exactly one step. The revision is not reset and
    // grows with undo and redo too, so it is compared with before.revision instead of a fixed
    // number.
    app.history.undo_list.clear();
  }

  // A change alongside a step the panel recorded itself adds nothing.
  const LayerPanelBefore before = layer_panel_before(app);
  app.document.layers[1].visible = false;
  // Raising the revision by hand plays the step the panel recorded itself: the revision no longer
  // equals the one in before.
  ++app.history.revision;
  record_layer_panel_changes(app, before, 0);
  EXPECT_EQ(app.history.revision, before.revision + 1);
  EXPECT_TRUE(app.history.undo_list.empty());
}

// NaN is unequal to itself, so a plain float comparison would see a change on each pass and keep
// adding steps. One NaN is left untouched here and the other is replaced by a new one; neither
// counts as a change.
TEST(DirectLayerChanges, ANaNReadFromAFileEqualsItself) {
  App app;
  two_layers(app);
  app.document.layers[0].opacity = std::numeric_limits<float>::quiet_NaN();
  app.document.layers[1].adjustment = Adjustment{Adjustment::Exposure{std::nanf("")}};
  const LayerPanelBefore before = layer_panel_before(app);
  app.document.layers[1].adjustment = Adjustment{Adjustment::Exposure{std::nanf("")}};
  record_layer_panel_changes(app, before, 0);
  EXPECT_EQ(app.history.revision, 0u);
  EXPECT_TRUE(app.history.undo_list.empty());
}

}  // namespace
}  // namespace morv
