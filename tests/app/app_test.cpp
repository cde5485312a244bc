/*
 * Pins the state of a newly built App and the way status reports replace one another. The first
 * layer's name and the text tr() returns both depend on the current language, which outlives an
 * App. The first test therefore switches it before each construction and puts French back at the
 * end.
 */
#include "app/app.hpp"

#include <gtest/gtest.h>

#include "base/i18n.hpp"

namespace morv {
namespace {

// Restores French when the scope ends, even if an ASSERT returns early, because the status test
// expects tr() to give the French text.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

TEST(App, StartsWithOneLayerNamedInTheCurrentLanguage) {
  LanguageGuard guard;
  for (auto [lang, name] :
       {std::pair{Language::Fr, "Calque 1"}, std::pair{Language::En, "Layer 1"}}) {
    // Must come before App is built, since the layer already has its name once construction ends.
    set_current_language(lang);
    App app;
    const Document& doc = app.document;
    EXPECT_EQ(doc.size, (Size2u{1280, 800}));
    // Stops the test on a wrong count, because the lines below index layers[0].
    ASSERT_EQ(doc.layers.size(), 1u);
    EXPECT_EQ(doc.layers[0].name, name);
    EXPECT_EQ(doc.layers[0].id, 1u);
    // Comparing against a newly made Layer also covers what its operator== compares beyond the
    // name and id checked above.
    EXPECT_TRUE(doc.layers[0] == Layer(name, 1)) << "a fresh layer";
    EXPECT_EQ(doc.active_layer, 0u);
    // Id 1 belongs to the first layer, so the next layer gets 2.
    EXPECT_EQ(doc.next_layer_id, 2u);
    EXPECT_EQ(doc.next_z, 1.0);
    EXPECT_EQ(doc.format_version, 1u);
    EXPECT_TRUE(doc.frames.empty());
    EXPECT_EQ(doc.active_frame, 0u);
    EXPECT_TRUE(app.history.undo_list.empty());
    EXPECT_TRUE(app.history.redo_list.empty());
    EXPECT_EQ(app.history.revision, 0u);
    EXPECT_FALSE(app.status.message.has_value());
    EXPECT_FALSE(app.status.error);
  }
}

TEST(App, StartingValues) {
  App app;
  EXPECT_EQ(app.tool, Tool::Brush);
  // Pins Gradient's place in the enum: an enumerator inserted before it would normally shift the
  // value to 31.
  EXPECT_EQ(static_cast<int>(Tool::Gradient), 30);
  EXPECT_EQ(app.current_color, (Rgba{20, 20, 30, 255}));
  EXPECT_EQ(app.brush_width, 6.0f);
  EXPECT_EQ(app.eraser_size, 24.0f);
  EXPECT_FALSE(app.eraser_partial);
  EXPECT_EQ(app.hardness, 0.8f);
  EXPECT_EQ(app.retouch_strength, 0.5f);
  EXPECT_EQ(app.pressure_strength, 0.8f);
  EXPECT_EQ(app.stabilization, 0.5f);
  EXPECT_FALSE(app.shape_fill);
  EXPECT_EQ(app.polygon_sides, 6u);
  EXPECT_EQ(app.symmetry_axes, 4u);
  EXPECT_EQ(app.symmetry_mode, SymmetryMode::Radial);
  EXPECT_EQ(app.view, (CanvasView{1.0f, {0, 0}, 0.0f}));
  EXPECT_EQ(app.canvas_rect, ScreenRect{});
  EXPECT_EQ(app.grid_step, 25.0f);
  EXPECT_FALSE(app.snap_to_grid);
  EXPECT_EQ(app.selection_shape, SelectionShape::Rectangle);
  EXPECT_EQ(app.wand_tolerance, 32);
  EXPECT_EQ(app.wand_scope, WandScope::Global);
  EXPECT_EQ(app.cutout_tolerance, 32);
  EXPECT_EQ(app.text_size, 28.0f);
  EXPECT_EQ(app.text_font, TextFont::Proportional);
  EXPECT_EQ(app.text_line_height, 1.25f);
  EXPECT_EQ(app.text_outline_color, (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(app.lut_intensity, 1.0f);
  EXPECT_EQ(app.jpeg_quality, 90);
  EXPECT_EQ(app.export_format, ExportFormat::Png);
  EXPECT_FALSE(app.scale_half);
  EXPECT_TRUE(app.scale_1);
  EXPECT_TRUE(app.scale_2);
  EXPECT_FALSE(app.scale_3);
  EXPECT_EQ(app.document_background, (Rgba{250, 250, 252, 255}));
  EXPECT_EQ(app.next_element_id, 1u);
  EXPECT_EQ(app.last_autosaved_revision, 0u);
  // The operands are joined into one bool, so a failure here doesn't tell which of them was set.
  EXPECT_FALSE(app.rebinding_tool || app.rebinding_command || app.retouch_mode || app.refine_kind);
  EXPECT_FALSE(app.pixel_selection_mask || app.gesture.text_edit.active() || app.gesture.path_edit);
  EXPECT_FALSE(app.new_from_template_open || app.lut_open || app.perspective_open);
  EXPECT_EQ(app.perspective_corners[2], (Vec2{0, 0}));
  EXPECT_TRUE(app.recent_colors.empty() && app.selection.empty() && app.clipboard.empty());
  const StrokeCapture& capture = app.gesture.stroke_capture;
  EXPECT_FALSE(capture.stroke.has_value());
  EXPECT_EQ(capture.smoothing, 0.5f);
  EXPECT_EQ(capture.speed_normaliser, 2500.0f);
  EXPECT_EQ(capture.min_width_factor, 0.35f);
  EXPECT_EQ(capture.max_width_factor, 1.6f);
  EXPECT_EQ(capture.width_smoothing, 0.35f);
  EXPECT_EQ(app.layers_panel_width, 270.0f);
  EXPECT_EQ(app.theme_choice, ThemeChoice::System);
}

TEST(App, StatusShowsTheLastReportAndOnlyAFailureSetsTheFlag) {
  App app;
  // The reports in this test are passed as a std::string, as the result of tr() and as a plain
  // literal, so all three forms must keep compiling.
  app.set_status(std::string("Copié."));
  app.set_status(tr("Collé.", "Pasted."));
  // The second report replaces the first instead of queueing behind it.
  EXPECT_EQ(app.status.message, "Collé.");
  EXPECT_FALSE(app.status.error);

  app.set_error(std::string("Impossible d'ouvrir le projet : /x.json"));
  EXPECT_EQ(app.status.message, "Impossible d'ouvrir le projet : /x.json");
  EXPECT_TRUE(app.status.error);
  app.set_status("Projet ouvert.");
  EXPECT_EQ(app.status.message, "Projet ouvert.");
  EXPECT_FALSE(app.status.error) << "a success after a failure shows as a success";
}

}  // namespace
}  // namespace morv
