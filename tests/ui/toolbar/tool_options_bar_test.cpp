// The tool options bar on a headless toolkit context: the colour controls,
// the rows of every tool, the Select controls and the text options.
#include "ui/toolbar/tool_options_bar.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/canvas/canvas_overlays.hpp"
#include "imgui.h"
#include "prefs/settings_store.hpp"
#include "render/text/font_registry.hpp"
#include "support/ui_driver.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Window name for telling the bar's widgets from same-named ones elsewhere. It doesn't single out
// the options bar: the menu bar's widgets are recorded under it too, so tests that need exactly
// one also go by vertical position or by order.
constexpr std::string_view kTop = "##morv_top";

// The right button is written straight into ImGui's input state. The pointer first rests on the
// widget for a frame with no button down; press and release then take a frame each, because ImGui
// finds clicks by comparing the button between frames.
void right_click(UiDriver& ui, std::string_view label) {
  const RecordedWidget w = ui.find(label);
  ui.pointer_frame(w.centre_x(), w.centre_y(), false);
  ImGui::GetIO().MouseDown[1] = true;
  ui.frame();
  ImGui::GetIO().MouseDown[1] = false;
  ui.frame();
}

// Presses at the horizontal fraction `at` of the widget and releases.
void click_slider(UiDriver& ui, std::string_view label, float at) {
  const RecordedWidget w = ui.find(label);
  // A widget from x = 100 to 200 is pressed at 199 for `at` = 0.99. Callers use 0.99 for the upper
  // end because ImGui counts the right edge itself as outside a rectangle.
  ui.click_at(w.min_x + (w.max_x - w.min_x) * at, w.centre_y());
}

// A press on the widget dragged `dx` points in steps, then released; first
// a pause, so that the press is not the second click of a double click.
void drag(UiDriver& ui, std::string_view label, float dx) {
  for (int i = 0; i < 30; ++i) ui.frame();
  const RecordedWidget w = ui.find(label);
  ui.pointer_frame(w.centre_x(), w.centre_y(), false);
  ui.pointer_frame(w.centre_x(), w.centre_y(), true);
  // Ten held frames share the distance: for dx = 400 the pointer moves 40 points a frame. The
  // release then happens where the last step ended, so it adds no movement.
  for (int i = 1; i <= 10; ++i) ui.pointer_frame(w.centre_x() + dx * i / 10.0f, w.centre_y(), true);
  ui.pointer_frame(w.centre_x() + dx, w.centre_y(), false);
}

// The text buffer of the hex field, not the colour formatted afresh, so a test can see the two
// differ while the user types.
std::string hex_text(UiDriver& ui) { return ui.app().tool_options.hex_color_text; }

TEST(ColorControls, HexFieldFollowsTheTypingAndShowsTheCanonicalFormUnfocused) {
  UiDriver ui;
  App& app = ui.app();
  EXPECT_EQ(hex_text(ui), "#14141E");
  ui.click("hex");
  ui.type("#FF800080");
  // Two digits a channel: FF = 255, 80 = 128, 00 = 0, and the last 80 = alpha 128.
  EXPECT_EQ(app.current_color, (Rgba{255, 128, 0, 128}));
  // Away from the field: the canonical form.
  ui.click("Taille :");
  ui.frame();
  EXPECT_EQ(hex_text(ui), "#FF800080");

  ui.click("hex");
  // After the click the typing replaces the old text: the field then holds "ff80" alone, not
  // "#FF800080" with four more characters.
  ui.type("ff80");
  EXPECT_EQ(app.current_color, (Rgba{255, 128, 0, 128})) << "four digits change nothing";
  EXPECT_EQ(hex_text(ui), "ff80") << "kept as typed while focused";
  ui.type("00");
  // The two new digits complete "ff8000". A six-digit form carries no alpha, so the colour turns
  // opaque instead of keeping the 128 from before, and the canonical text below has six digits.
  EXPECT_EQ(app.current_color, (Rgba{255, 128, 0, 255}));
  ui.press_enter();
  ui.frame();
  EXPECT_EQ(hex_text(ui), "#FF8000");
}

// Tab leaves the field like Enter: the short form typed without "#" is kept
// and shown in its canonical form, and no tab reaches the text.
TEST(ColorControls, HexFieldLetsGoOnTab) {
  UiDriver ui;
  App& app = ui.app();
  ui.click("hex");
  ui.type("f80");
  // Each digit of the short form is doubled: f80 reads as FF 88 00, which is 255, 136, 0, with
  // full alpha.
  EXPECT_EQ(app.current_color, (Rgba{255, 136, 0, 255}));
  ui.press_tab();
  ui.frame();
  EXPECT_EQ(hex_text(ui), "#FF8800");
}

TEST(ColorControls, OpacityWritesOnlyWhenMovedAndSwatchesKeepTheAlpha) {
  UiDriver ui;
  App& app = ui.app();
  app.current_color = {1, 2, 3, 0};
  ui.frame();
  // Drawing the slider must not write its own minimum back: a frame leaves alpha 0 alone, while an
  // actual press at the left end gives 1, the lowest value the slider sets.
  EXPECT_EQ(app.current_color[3], 0) << "an alpha of 0 set elsewhere stays";
  click_slider(ui, "opacity", 0.0f);
  EXPECT_EQ(app.current_color[3], 1);
  app.current_color[3] = 77;
  ui.click("swatch:quick:4");
  // Only red, green and blue come from a swatch. The 77 set just before is an alpha no swatch
  // would supply, so its survival shows that the click left the alpha alone.
  EXPECT_EQ(app.current_color, (Rgba{240, 210, 40, 77}));

  EXPECT_FALSE(ui.shown("Récentes :"));
  app.recent_colors = {{9, 8, 7}};
  ui.frame();
  EXPECT_TRUE(ui.shown("Récentes :"));
  ui.click("swatch:recent:0");
  EXPECT_EQ(app.current_color, (Rgba{9, 8, 7, 77}));

  ui.click("Style");
  ui.click("Marqueur");
  // Unlike a swatch, the style preset sets the alpha (77 becomes 150) and the pressure strength,
  // yet keeps the red, green and blue chosen before.
  EXPECT_EQ(app.current_color, (Rgba{9, 8, 7, 150}));
  EXPECT_FLOAT_EQ(app.pressure_strength, 0.1f);
}

TEST(ColorControls, PaletteClicksRemovalsAndAddsAreSaved) {
  UiDriver ui(std::string(R"({"palette":[[1,2,3],[4,5,6],[7,8,9]]})"));
  App& app = ui.app();
  ASSERT_EQ(app.palette.size(), 3u);
  app.current_color[3] = 90;
  ui.click("swatch:palette:1");
  EXPECT_EQ(app.current_color, (Rgba{4, 5, 6, 90}));
  ui.hover("swatch:palette:2");
  EXPECT_EQ(ui.widgets().hover_text(), "Clic : sélectionner · clic droit : retirer");
  // Removal closes the gap, so the entries behind it move down one index: {4,5,6}, clicked above
  // as swatch 1, is swatch 0 from here on.
  right_click(ui, "swatch:palette:0");
  EXPECT_EQ(app.palette, (std::vector<Rgb>{{4, 5, 6}, {7, 8, 9}}));
  app.current_color = {11, 12, 13, 255};
  // The bar's "+" lies below the menu bar's zoom button of the same text.
  RecordedWidget add;
  // Takes the lowest "+" in the window by keeping whichever candidate has the largest min_y so
  // far.
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.label == "+" && w.window == kTop && w.min_y > add.min_y) add = w;
  }

  // The button is pressed twice at the same spot, and the list expected below still holds
  // {11,12,13} once. Palette entries have no alpha, so the 255 is dropped.
  ui.click_at(add.centre_x(), add.centre_y());
  ui.click_at(add.centre_x(), add.centre_y());
  EXPECT_EQ(app.palette, (std::vector<Rgb>{{4, 5, 6}, {7, 8, 9}, {11, 12, 13}}));
  // Compares with the settings as written, so a palette changed only in memory would fail here.
  EXPECT_EQ(testing::written_settings(ui.app()).palette, app.palette);
  const RecordedWidget swatch = ui.find("swatch:palette:0");
  EXPECT_FLOAT_EQ(swatch.max_x - swatch.min_x, 20.0f);
  EXPECT_FLOAT_EQ(swatch.max_y - swatch.min_y, 20.0f);
}

TEST(ColorControls, AFingerHeldOnAPaletteSwatchRemovesIt) {
  UiDriver ui(std::string(R"({"palette":[[1,2,3],[4,5,6]]})"));
  App& app = ui.app();
  // Frames without the per-frame step keep the pointer kind set here.
  ui.bodies = WindowBodies{};
  app.tool_options.touch_pointer = true;
  const Rgba before = app.current_color;
  const RecordedWidget w = ui.find("swatch:palette:0");
  ui.pointer_frame(w.centre_x(), w.centre_y(), false);
  // Forty held frames make this a long press. The entry goes while the finger is down, and the
  // release that follows must not also select a colour.
  for (int i = 0; i < 40; ++i) ui.pointer_frame(w.centre_x(), w.centre_y(), true);
  ui.pointer_frame(w.centre_x(), w.centre_y(), false);
  EXPECT_EQ(app.palette, (std::vector<Rgb>{{4, 5, 6}}));
  EXPECT_EQ(app.current_color, before) << "the release is no click";
  // A mouse held as long is a plain click.
  app.tool_options.touch_pointer = false;
  // The same coordinates serve again: with the first entry gone, {4,5,6} has moved under the
  // pointer. Only the pointer kind differs from the run above, so the hold now ends as a click.
  for (int i = 0; i < 40; ++i) ui.pointer_frame(w.centre_x(), w.centre_y(), true);
  ui.pointer_frame(w.centre_x(), w.centre_y(), false);
  EXPECT_EQ(app.palette.size(), 1u);
  EXPECT_EQ(app.current_color, (Rgba{4, 5, 6, before[3]}));
}

TEST(ToolOptionsBar, MeasureShowsOnlyItsReadOut) {
  UiDriver ui;
  App& app = ui.app();
  app.tool = Tool::Measure;
  ui.frame();
  EXPECT_TRUE(ui.shown("Glisser sur le canevas pour mesurer une distance"));
  EXPECT_FALSE(ui.shown("Taille :"));
  EXPECT_FALSE(ui.shown("hex"));
  app.gesture.measurement = PointSpan{{0, 0}, {30, 40}};
  set_current_language(Language::En);
  ui.frame();
  // A 3-4-5 triangle: the square root of 30² + 40² is 50, and the angle whose tangent is 40/30 is
  // 53.1°.
  EXPECT_TRUE(ui.shown("50 px · 53.1°"));
  EXPECT_FALSE(ui.shown("Drag on the canvas to measure a distance"));
  EXPECT_EQ(measurement_text({{10, 10}, {0, 10}}), "10 px · 180.0°");
  // The angle takes the sign of the y difference and covers the full circle: an end point 5 lower
  // in y gives -90°, and one straight to the left gives 180°.
  EXPECT_EQ(measurement_text({{0, 0}, {0, -5}}), "5 px · -90.0°");
}

// Which optional rows a tool shows before the colour controls.
enum Row : unsigned {
  // Each value is a bit of its own, so a tool's rows combine with `|`: kHardness | kSource is 4 +
  // 128 = 132.
  kFilled = 1,
  kEraserMode = 2,
  kHardness = 4,
  kStrength = 8,
  kSymmetry = 16,
  kGradient = 32,
  kCutout = 64,
  kSource = 128,
  kSides = 256,
};

TEST(ToolOptionsBar, EveryToolShowsItsOwnRows) {
  UiDriver ui;
  App& app = ui.app();
  const unsigned kRetouch = kHardness | kStrength;
  const std::pair<Tool, unsigned> cases[] = {
      {Tool::Brush, 0},
      {Tool::Pencil, 0},
      {Tool::Eraser, kEraserMode},
      {Tool::PixelBrush, kHardness},
      {Tool::Airbrush, 0},
      {Tool::PixelEraser, kHardness},
      {Tool::CloneStamp, kHardness | kSource},
      {Tool::HealingBrush, kHardness | kSource},
      {Tool::Line, 0},
      {Tool::Arrow, 0},
      {Tool::Rectangle, kFilled},
      {Tool::Ellipse, kFilled},
      {Tool::Polygon, kFilled | kSides},
      {Tool::Star, kFilled | kSides},
      {Tool::Pen, 0},
      {Tool::PaintBucket, 0},
      {Tool::Eyedropper, 0},
      {Tool::Hand, 0},
      {Tool::Cutout, kCutout},
      {Tool::Dodge, kRetouch},
      {Tool::Burn, kRetouch},
      {Tool::SpongeSaturate, kRetouch},
      {Tool::SpongeDesaturate, kRetouch},
      {Tool::LocalBlur, kRetouch},
      {Tool::LocalSharpen, kRetouch},
      {Tool::Smudge, kRetouch},
      {Tool::Symmetry, kSymmetry},
      {Tool::Gradient, kGradient},
  };
  // One label stands for each row. The text for kSource is the hint shown while no clone source is
  // set, so it marks the row only as long as `clone_source` stays empty.
  const std::pair<Row, std::string_view> markers[] = {
      {kFilled, "Rempli"},        {kEraserMode, "Gomme :"},   {kHardness, "Dureté :"},
      {kStrength, "Intensité :"}, {kSymmetry, "Miroir ⇋"},    {kGradient, "Linéaire"},
      {kCutout, "Tolérance :"},   {kSource, "Alt+clic pour définir la source"},
      {kSides, "sides"},
  };
  for (const auto& [tool, rows] : cases) {
    SCOPED_TRACE(static_cast<int>(tool));
    app.tool = tool;
    ui.frame();
    EXPECT_TRUE(ui.shown("size", kTop));
    EXPECT_TRUE(ui.shown("Stabilisation", kTop)) << "the colour and stroke controls";
    for (const auto& [row, label] : markers) {
      // Checks both directions. Polygon has kFilled | kSides, so "Rempli" and "sides" must be
      // there and the other seven labels must not; a row that leaks into the wrong tool fails as
      // surely as a missing one.
      EXPECT_EQ(ui.shown(label, kTop), (rows & row) != 0) << label;
    }
  }
  // The three tools with a bar of their own.
  for (Tool tool : {Tool::Select, Tool::Text, Tool::Measure}) {
    app.tool = tool;
    ui.frame();
    EXPECT_FALSE(ui.shown("size", kTop));
    EXPECT_FALSE(ui.shown("Stabilisation", kTop));
  }
  // 28 table entries and the three tools above make 31. A tool added to the program fails here
  // until it gets an entry.
  EXPECT_EQ(std::size(cases) + 3, kToolCount);
}

TEST(ToolOptionsBar, SizeSlidersKeepTheirOwnSettingsAndFieldsClamp) {
  UiDriver ui;
  App& app = ui.app();
  app.tool = Tool::Eraser;
  ui.frame();
  // The same "size" widget edits `eraser_size` or `brush_width` depending on the tool. The
  // eraser's 80 lies beyond the brush's upper limit of 40, so a clamp applied on changing tools
  // would show below.
  click_slider(ui, "size", 0.99f);
  EXPECT_EQ(app.eraser_size, 80.0f);
  EXPECT_EQ(app.brush_width, 6.0f);
  app.tool = Tool::Brush;
  ui.frame();
  click_slider(ui, "size", 0.0f);
  EXPECT_EQ(app.brush_width, 1.0f);
  EXPECT_EQ(app.eraser_size, 80.0f) << "not clamped by the tool change";

  app.tool = Tool::Polygon;
  ui.frame();
  // Far more travel than the range needs, so the value must stop at its limit: 16 sides going
  // right, 3 going left.
  drag(ui, "sides", 400.0f);
  EXPECT_EQ(app.polygon_sides, 16u);
  drag(ui, "sides", -400.0f);
  EXPECT_EQ(app.polygon_sides, 3u);

  app.tool = Tool::Symmetry;
  ui.frame();
  drag(ui, "axes", 400.0f);
  EXPECT_EQ(app.symmetry_axes, 12u);
  ui.click("Miroir ⇋");
  ui.frame();
  EXPECT_EQ(app.symmetry_mode, SymmetryMode::MirrorX);
  // Mirror mode hides the axis count but leaves the stored 12 untouched.
  EXPECT_FALSE(ui.shown("axes"));
  EXPECT_EQ(app.symmetry_axes, 12u);

  app.tool = Tool::CloneStamp;
  app.clone_source = Vec2{1, 2};
  set_current_language(Language::En);
  ui.frame();
  EXPECT_TRUE(ui.shown("Source set ✓"));
  app.clone_source.reset();
  ui.frame();
  EXPECT_TRUE(ui.shown("Alt+click to set the source"));
}

TEST(ToolOptionsBar, TypedSizesAreHeldToTheSliderRange) {
  struct Case {
    Tool tool;
    const char* typed;
    float expected;
  };
  // The brush runs from 1 to 40 and the eraser from 4 to 80. ImGui by default accepts typed values
  // outside a slider's range, hence the cases at, just past and far past the limits: 40.5 becomes
  // 40 and 3.9 becomes 4.
  const Case cases[] = {
      {Tool::Brush, "0.5", 1.0f},    {Tool::Brush, "1", 1.0f},       {Tool::Brush, "40", 40.0f},
      {Tool::Brush, "40.5", 40.0f},  {Tool::Brush, "12000", 40.0f},  {Tool::Brush, "-3", 1.0f},
      {Tool::Eraser, "3.9", 4.0f},   {Tool::Eraser, "80", 80.0f},    {Tool::Eraser, "81", 80.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    UiDriver ui;
    App& app = ui.app();
    app.tool = c.tool;
    ui.frame();
    // Ctrl+click makes the slider a text field; the typed value lands with Enter.
    ui.set_modifiers(false, true);
    ui.click("size", kTop);
    // Ctrl has to be up before the typing, since ImGui text fields ignore characters while it is
    // held.
    ui.set_modifiers(false, false);
    ui.type(c.typed);
    ui.press_enter();
    EXPECT_EQ(c.tool == Tool::Eraser ? app.eraser_size : app.brush_width, c.expected);
  }
}

TEST(ToolOptionsBar, SelectShowsWandOptionsInTheFrameOfTheChoice) {
  UiDriver ui;
  App& app = ui.app();
  app.tool = Tool::Select;
  ui.frame();
  EXPECT_TRUE(ui.shown("Mode :"));
  EXPECT_TRUE(ui.shown("hex"));
  EXPECT_FALSE(ui.shown("tolerance"));
  ui.click("Baguette");
  EXPECT_EQ(app.selection_shape, SelectionShape::Wand);
  // No extra frame comes between click and check: the options must be drawn after the shape
  // buttons and read the shape just chosen.
  EXPECT_TRUE(ui.shown("tolerance")) << "in the frame of the click";
  EXPECT_TRUE(ui.shown("Contigu"));
  ui.click("Contigu");
  EXPECT_EQ(app.wand_scope, WandScope::Contiguous);
  ui.click("Lasso polygonal");
  EXPECT_EQ(app.selection_shape, SelectionShape::PolygonLasso);
  EXPECT_FALSE(ui.shown("tolerance"));
}

TEST(ToolOptionsBar, NamedSelectionButtons) {
  UiDriver ui;
  App& app = ui.app();
  app.tool = Tool::Select;
  Layer& layer = app.document.layers[app.document.active_layer];
  layer.strokes = {Stroke{.id = 4, .points = {{{0, 0}, 1}}}};
  app.selection.insert(4);
  ui.frame();
  EXPECT_FALSE(ui.find("Enregistrer").enabled) << "blank name";
  // The surrounding blanks are trimmed on saving: the entry below is named "tête" and holds the
  // layer's id and the selected ids, here {4}.
  app.tool_options.selection_name_input = "  tête ";
  ui.frame();
  ASSERT_TRUE(ui.find("Enregistrer").enabled);
  ui.click("Enregistrer");
  EXPECT_EQ(app.document.named_selections, (std::vector<NamedSelection>{{"tête", layer.id, {4}}}));
  ui.frame();
  // Emptied first, so that stroke 4 can only come back through the named selection.
  app.selection.clear();
  ui.click("tête");
  EXPECT_TRUE(app.selection.contains(4));
  EXPECT_EQ(app.status.message, "1 élément sélectionné.");
  ui.click("✕");
  EXPECT_TRUE(app.document.named_selections.empty());
}

TEST(TextOptions, ControlsInOrderAndTheirEffects) {
  UiDriver ui;
  App& app = ui.app();
  app.tool = Tool::Text;
  ui.frame();
  const std::vector<std::string> want = {
      "Taille :",  "text_size", "Police :",        "Sans",        "Mono",      "𝐆",
      "𝐼",         "Interligne :", "line_height", "Espacement :", "tracking",
      "Police système :", "font_filter", "font_combo", "Aligner :", "⬅", "⬌", "➡",
      "Texte :",   "color",     "Contour :",       "outline",     "Ombre",     "Sur courbe"};
  std::vector<std::string> got;
  bool started = false;
  for (const RecordedWidget& w : ui.widgets().widgets()) {
    if (w.window != kTop) continue;
    // The window's recorded list starts with other widgets, so collecting begins at the first
    // "Taille :" and from there takes everything. An added, missing or reordered control therefore
    // fails the comparison.
    started = started || w.label == "Taille :";
    if (started) got.push_back(w.label);
  }
  EXPECT_EQ(got, want);

  app.text_outline_width = 2.0f;
  ui.frame();
  EXPECT_TRUE(ui.shown("outline_color"));

  ui.click("Ombre");
  EXPECT_EQ(app.text_shadow, (TextShadow{{2, 2}, {0, 0, 0, 160}}));
  ui.click("Sur courbe");
  EXPECT_EQ(app.text_arc, (TextArc{120, -90, false}));
  ui.frame();
  EXPECT_TRUE(ui.shown("radius") && ui.shown("angle") && ui.shown("Retourné"));

  // Bold restyles the selected text item; the size never does.
  Layer& layer = app.document.layers[app.document.active_layer];
  layer.texts = {TextItem{.id = 3, .text = "a", .size = 20}};
  app.selection.insert(3);
  // Read after the item is placed directly in the layer, so the counts below measure only the
  // controls: the size slider adds no revision, the bold button exactly one.
  const uint64_t revision = app.history.revision;
  click_slider(ui, "text_size", 0.99f);
  EXPECT_EQ(app.text_size, 200.0f);
  EXPECT_EQ(layer.texts[0].size, 20.0f);
  EXPECT_EQ(app.history.revision, revision);
  ui.click("𝐆");
  EXPECT_TRUE(app.text_bold);
  EXPECT_TRUE(layer.texts[0].bold);
  // The shadow button clicked earlier set `app.text_shadow`, yet the item gets none: restyling
  // copies the field that changed, not all current text options.
  EXPECT_EQ(layer.texts[0].shadow, std::nullopt) << "only the bold field";
  EXPECT_EQ(app.history.revision, revision + 1);
}

TEST(TextOptions, FontComboCountsFacesAndListsFamilies) {
  UiDriver ui;
  App& app = ui.app();
  app.tool = Tool::Text;
  ui.frame();
  // The number of faces depends on the machine, so the expected text is built from the registry's
  // own count.
  const size_t faces = app.font_registry->database().face_count();
  ui.hover("font_combo");
  EXPECT_EQ(ui.widgets().hover_text(),
            std::to_string(faces) + " polices détectées sur cet ordinateur");
  set_current_language(Language::En);
  ui.frame();
  ui.hover("font_combo");
  EXPECT_EQ(ui.widgets().hover_text(), std::to_string(faces) + " fonts detected on this computer");

  // The filter ignores case and hides "DejaVu Serif", but the built-in entry stays listed although
  // it doesn't match, which keeps the way back to the default open.
  app.tool_options.font_filter = "DEJAVU SANS";
  ui.click("font_combo");
  ui.frame();  // the popup takes its size
  ASSERT_TRUE(ui.shown("(built-in: Sans/Mono)"));
  ASSERT_TRUE(ui.shown("DejaVu Sans")) << "fonts-dejavu-core is installed";
  EXPECT_FALSE(ui.shown("DejaVu Serif"));
  ui.click("DejaVu Sans");
  EXPECT_EQ(app.system_font_family, "DejaVu Sans");
  EXPECT_TRUE(app.font_registry->is_registered("DejaVu Sans"));
  ui.frame();
  EXPECT_TRUE(ui.shown("font_combo"));
  ui.click("font_combo");
  ui.frame();
  ui.click("(built-in: Sans/Mono)");
  // Choosing the built-in entry clears the family to nullopt; it isn't stored as a name.
  EXPECT_EQ(app.system_font_family, std::nullopt);
}

}  // namespace
}  // namespace morv
