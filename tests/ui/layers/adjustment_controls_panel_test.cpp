// The adjustment and fill controls and the free-curve editor in whole
// headless frames: the kind list, the parameter rows, the Levels sliders, the
// channel row, the fill's colours and the write-back of the working copy.
#include "ui/layers/adjustment_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/commands/layers/curve_edit.hpp"
#include "history/history.hpp"
#include "base/num.hpp"
#include "support/ui_driver.hpp"
#include "ui/layers/curve_editor.hpp"

namespace morv {
namespace {

using testing::UiDriver;
using A = Adjustment;

// Window name that limits a lookup to the side panel. Lists and pickers open in windows of their
// own, so their entries are looked up without it.
constexpr std::string_view kSide = "##morv_side";

struct TallUi : UiDriver {
  TallUi() : UiDriver(std::string("{}"), 1100.0f, 1300.0f) {}
};

// One bottom layer "Fond" (id 1) and the adjustment or fill layer (id 2)
// above it, active.
Layer& two_layers(App& app) {
  // The reference returned points into the vector of layers: adding a layer or assigning the list
  // again may leave it dangling.
  app.document.layers = {Layer("Fond", 1), Layer("Haut", 2)};
  app.document.active_layer = 1;
  return app.document.layers[1];
}

// Fills are built in place: a moved temporary trips the optimiser's
// uninitialised-use warning in the sanitizer build.
void set_solid_fill(Layer& layer, Rgba color) {
  // A new fill holds the solid alternative, which is why std::get can be used on it at once.
  layer.fill.emplace();
  std::get<LayerFill::Solid>(layer.fill->value).color = color;
}
// Kind is LayerFill::Linear or LayerFill::Radial. It has to be emplaced before std::get, which
// throws when the variant holds another alternative.
template <class Kind>
void set_gradient_fill(Layer& layer, const Gradient& gradient) {
  layer.fill.emplace();
  layer.fill->value.emplace<Kind>();
  std::get<Kind>(layer.fill->value).gradient = gradient;
}

// Four frames: the pointer arrives, presses, moves while held and lets go. The release happens
// where the move ended, so it adds no movement of its own.
void press_drag_release(UiDriver& ui, float x0, float y0, float x1, float y1) {
  ui.pointer_frame(x0, y0, false);
  ui.pointer_frame(x0, y0, true);
  ui.pointer_frame(x1, y1, true);
  ui.pointer_frame(x1, y1, false);
}

// The frame between the two clicks lets the list appear before an entry is looked up in it.
void choose_kind(UiDriver& ui, const char* label) {
  ui.click("adjustment_kind", kSide);
  ui.frame();
  ui.click(label);
}

TEST(AdjustmentRows, KindListChoosesAndResets) {
  TallUi ui;
  App& app = ui.app();
  Layer& layer = two_layers(app);
  // The gamma of 1.2 is off its default on purpose: with 1.0, picking the same kind again would
  // leave nothing to see.
  layer.adjustment = A::Levels{0, 255, 1.2f};
  ui.frame();
  EXPECT_TRUE(ui.shown("adjustment_kind:Niveaux", kSide));
  choose_kind(ui, "Niveaux");
  EXPECT_EQ(layer.adjustment, Adjustment(A::Levels{0, 255, 1.0f})) << "picked again: defaults";
  choose_kind(ui, "Courbes");
  EXPECT_EQ(layer.adjustment, A::default_curves_free());
  ui.frame();
  EXPECT_TRUE(ui.shown("curve_editor", kSide));
  EXPECT_FALSE(ui.shown("param:0", kSide));
  // The two picks are the two steps. The Levels assigned directly at the start are not in the
  // history, so one undo leads from the curves back to the reset Levels.
  ASSERT_EQ(app.history.undo_list.size(), 2u) << "one step per pick";
  app.undo();
  EXPECT_EQ(layer.adjustment, Adjustment(A::Levels{0, 255, 1.0f}));
  app.redo();

  // The three-point curves, read from a file: named on the face, three
  // sliders.
  layer.adjustment = A::Curves{10, 128, 240};
  ui.frame();
  EXPECT_TRUE(ui.shown("adjustment_kind:Courbes (3 points)", kSide));
  for (const char* label : {"Ombres", "Tons moyens", "Hautes lumières"}) {
    EXPECT_TRUE(ui.shown(label, kSide)) << label;
  }
  EXPECT_TRUE(ui.shown("param:2", kSide));
  choose_kind(ui, "Plus sombre");
  EXPECT_EQ(layer.adjustment, Adjustment(A::Preset{AdjustmentPreset::Darker}));
  ui.frame();
  EXPECT_FALSE(ui.shown("param:0", kSide)) << "a preset has no parameter row";
}

TEST(AdjustmentRows, SharedRowsAndHoverTexts) {
  TallUi ui;
  App& app = ui.app();
  Layer& layer = two_layers(app);
  struct Case {
    Adjustment value;
    const char* label;
    const char* hover;  // of the first control, or none
  };
  const Case cases[] = {
      {A::ChromaticAberration{}, "Intensité", nullptr},
      {A::Denoise{}, "Intensité", nullptr},
      {A::RadialBlur{}, "Intensité", nullptr},
      {A::Vignette{}, "Intensité", nullptr},
      {A::MotionBlur{}, "Angle", nullptr},
      {A::Vortex{}, "Angle", nullptr},
      {A::GaussianBlur{}, "Rayon", nullptr},
      {A::Bokeh{}, "Hautes lumières", nullptr},
      {A::Distortion{}, "Quantité", "Positif = bombé, négatif = creusé"},
      {A::ArcWarp{}, "Quantité", "Positif = bombé vers le haut, négatif = vers le bas"},
      {A::WhiteBalance{}, "Température",
       "Positif = plus chaud (orange), négatif = plus froid (bleu)"},
      {A::ChannelMixerBw{}, "Bleu", nullptr},
      {A::Duotone{}, "Lumières", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The value goes straight into the layer, not through the list, so each kind is drawn with its
    // own defaults.
    layer.adjustment = c.value;
    ui.frame();
    EXPECT_TRUE(ui.shown(c.label, kSide));
    if (c.hover) {
      ui.hover("param:0", kSide);
      EXPECT_EQ(ui.widgets().hover_text(), c.hover);
    }
  }
  layer.adjustment = A::WhiteBalance{};
  ui.frame();
  ui.hover("param:1", kSide);
  EXPECT_EQ(ui.widgets().hover_text(), "Positif = magenta, négatif = vert");
  EXPECT_EQ(layer.adjustment, Adjustment(A::WhiteBalance{})) << "hovering changes nothing";
}

// Each slider is limited by the other's value. With white at 100, black pulled past the right end
// stops at 99. With black already at 255, white would have to be 256, so it stops at 255 and the
// two are equal.
TEST(AdjustmentRows, LevelsSlidersKeepBlackBelowWhite) {
  TallUi ui;
  App& app = ui.app();
  Layer& layer = two_layers(app);
  layer.adjustment = A::Levels{0, 100, 1.0f};
  ui.frame();
  const RecordedWidget black = ui.find("param:0", kSide);
  // The drag ends 40 pixels beyond the slider, so the limit and not the pointer decides the
  // result.
  press_drag_release(ui, black.min_x + 4.0f, black.centre_y(), black.max_x + 40.0f,
                     black.centre_y());
  EXPECT_EQ(layer.adjustment->as<A::Levels>()->black, 99);

  layer.adjustment = A::Levels{255, 0, 1.0f};
  ui.frame();
  const RecordedWidget white = ui.find("param:1", kSide);
  // The pointer goes left, yet white rises from 0 to 255: the lower limit set by black wins over
  // the position.
  press_drag_release(ui, white.centre_x(), white.centre_y(), white.centre_x() - 20.0f,
                     white.centre_y());
  EXPECT_EQ(layer.adjustment->as<A::Levels>()->white, 255);
  EXPECT_EQ(layer.adjustment->as<A::Levels>()->black, 255);
}

TEST(AdjustmentRows, TheCopyIsWrittenBackInTheSameFrameAndTheDragIsOneStep) {
  TallUi ui;
  App& app = ui.app();
  Layer& layer = two_layers(app);
  layer.adjustment = A::Exposure{0.0f};
  Stroke stroke;
  stroke.id = 9;
  stroke.points = {{{1, 1}, 2}};
  // An older step on the other layer, so the undo checks can tell whether the drag was recorded
  // apart from it.
  app.history.push_edit(app.document, AddStroke{1, stroke});
  ui.frame();
  const RecordedWidget ev = ui.find("param:0", kSide);
  ui.pointer_frame(ev.centre_x(), ev.centre_y(), false);
  ui.pointer_frame(ev.centre_x(), ev.centre_y(), true);
  // Stops 2 pixels before the right end with the button still down, which gives an exposure near
  // the top of the slider.
  ui.pointer_frame(ev.max_x - 2.0f, ev.centre_y(), true);
  // Written back in the frame of the move, the canvas drawn after the panel.
  EXPECT_GT(layer.adjustment->as<A::Exposure>()->ev, 2.5f);
  EXPECT_EQ(app.history.undo_list.size(), 1u) << "nothing while held";
  ui.pointer_frame(ev.max_x - 2.0f, ev.centre_y(), false);
  ASSERT_EQ(app.history.undo_list.size(), 2u);
  app.undo();
  EXPECT_EQ(app.document.layers[1].adjustment, Adjustment(A::Exposure{0.0f}))
      << "undo takes the drag back as a whole";
  EXPECT_FALSE(app.document.layers[0].strokes.empty());
  app.undo();
  EXPECT_TRUE(app.document.layers[0].strokes.empty()) << "then the stroke";
}

TEST(CurveEditor, ChannelRowAndEditsOfTheChosenList) {
  TallUi ui;
  App& app = ui.app();
  Layer& layer = two_layers(app);
  layer.adjustment = A::default_curves_free();
  app.document.layers.push_back(Layer("Autre", 3));
  // From here the layers are reached by index: the push_back above may have moved them, and the
  // reference taken at the start with them.
  app.document.layers[2].adjustment = A::default_curves_free();
  ui.frame();
  for (const char* label : {"RVB", "R", "V", "B"}) EXPECT_TRUE(ui.shown(label, kSide)) << label;
  // Chooses the green list. The checks on master staying at two points show that edits go to the
  // chosen list alone.
  ui.click("V", kSide);
  RecordedWidget plot = ui.find("curve_editor", kSide);
  const CurveRect rect{plot.min_x, plot.min_y, plot.max_x, plot.max_y};
  // Input 128 with output 40 lies far from the straight diagonal, so the click lands on no
  // existing point and adds one.
  const Vec2 empty = curve_point_on_screen(rect, {128, 40});
  ui.click_at(empty.x, empty.y);
  const auto curves = [&](size_t i) { return *app.document.layers[i].adjustment->as<A::CurvesFree>(); };
  EXPECT_EQ(curves(1).g.size(), 3u);
  EXPECT_EQ(curves(1).master.size(), 2u);
  // The help is a line of text in the panel, not a hover text, so one is empty while the other is
  // shown.
  EXPECT_EQ(ui.widgets().hover_text(), "");
  EXPECT_TRUE(ui.shown(kCurveEditorHelp.fr, kSide));

  // The channel is the panel's, not the layer's: the other layer shows green.
  app.document.active_layer = 2;
  ui.frame();
  ui.click_at(empty.x, empty.y);
  EXPECT_EQ(curves(2).g.size(), 3u);
  EXPECT_EQ(curves(2).master.size(), 2u);

  // A quick drag from the press: the point follows until the release only.
  app.document.active_layer = 1;
  ui.frame();
  const Vec2 point = curve_point_on_screen(rect, curves(1).g[1]);
  ui.pointer_frame(point.x, point.y, false);
  ui.pointer_frame(point.x, point.y, true);
  // The toolkit floors the pointer to whole points.
  Vec2 far = curve_point_on_screen(rect, {200, 230});
  far = {std::floor(far.x), std::floor(far.y)};
  const Vec2 aimed = curve_position(rect, far);
  // The expected point is worked out back from the floored pixel: flooring shifts it by up to a
  // pixel, so exactly 200 and 230 cannot be counted on.
  const CurvePoint dropped(round_byte(aimed.x), round_byte(aimed.y));
  ui.pointer_frame(far.x, far.y, true);
  EXPECT_EQ(curves(1).g[1], dropped);
  ui.pointer_frame(far.x, far.y, false);
  const Vec2 away = curve_point_on_screen(rect, {150, 10});
  ui.pointer_frame(away.x, away.y, false);
  EXPECT_EQ(curves(1).g[1], dropped) << "no drag after the release";
  EXPECT_EQ(curves(1).g.size(), 3u) << "a drag is no click";

  // A right-click on the point removes it; with two left, nothing.
  const Vec2 moved = curve_point_on_screen(rect, dropped);
  for (int i = 0; i < 2; ++i) {
    ImGuiIO& io = ImGui::GetIO();
    ui.pointer_frame(moved.x, moved.y, false);
    // The right button is set on the toolkit directly, since pointer_frame takes the state of one
    // button only. Press and release need a frame each to count as a click.
    io.MouseDown[1] = true;
    ui.frame();
    io.MouseDown[1] = false;
    ui.frame();
  }
  EXPECT_EQ(curves(1).g, (std::vector<CurvePoint>{{0, 0}, {255, 255}}));
  // A point added on each layer, the drag and the removal: one step each.
  ASSERT_EQ(app.history.undo_list.size(), 4u);
  app.undo();
  EXPECT_EQ(curves(1).g[1], dropped) << "the removal undone";
  app.undo();
  ASSERT_EQ(curves(1).g.size(), 3u);
  EXPECT_NE(curves(1).g[1], dropped) << "the drag undone whole";
}

TEST(FillRows, SolidColourAndGradientStops) {
  TallUi ui;
  App& app = ui.app();
  Layer& layer = two_layers(app);
  Gradient gradient;
  gradient.kind = GradientKind::Radial;
  // The middle stop has an uneven offset and an alpha of 77, so a picker that touched anything but
  // the colour would show.
  gradient.stops = {{0.0f, {10, 20, 30, 255}}, {0.4f, {1, 2, 3, 77}}, {1.0f, {200, 100, 0, 255}}};
  set_gradient_fill<LayerFill::Radial>(layer, gradient);
  ui.frame();
  EXPECT_TRUE(ui.shown("Dégradé radial", kSide));
  for (const char* stop : {"stop:0", "stop:1", "stop:2"}) EXPECT_TRUE(ui.shown(stop, kSide));
  EXPECT_FALSE(ui.shown("stop:3", kSide));
  EXPECT_FALSE(ui.shown("fill_color", kSide));

  // The middle stop's picker: a click at the top-left of its square (white).
  ui.click("stop:1", kSide);
  ui.frame();
  const RecordedWidget picker = ui.find("stop:1:picker");
  const float padding = ImGui::GetStyle().WindowPadding.x;
  // The picker's rectangle includes the window padding, so that is added first, then 4 pixels to
  // get inside the square.
  ui.click_at(picker.min_x + padding + 4.0f, picker.min_y + padding + 4.0f);
  // This reference lives in the gradient held by the fill, and ends when the fill is replaced
  // further down.
  const auto& stops = std::get<LayerFill::Radial>(layer.fill->value).gradient.stops;
  // Only a change is asked for: 4 pixels from the corner the colour is close to white but need not
  // be exact.
  EXPECT_NE(stops[1].color, (Rgba{1, 2, 3, 77}));
  EXPECT_EQ(stops[1].color[3], 77) << "the alpha stays";
  EXPECT_EQ(stops[1].pos, 0.4f) << "the offset stays";
  EXPECT_EQ(stops[0].color, (Rgba{10, 20, 30, 255}));
  ui.press_escape();

  set_solid_fill(layer, {9, 8, 7, 6});
  set_current_language(Language::En);
  ui.frame();
  EXPECT_TRUE(ui.shown("Fill", kSide));
  EXPECT_TRUE(ui.shown("Solid", kSide));
  EXPECT_TRUE(ui.shown("Color", kSide));
  EXPECT_TRUE(ui.shown("fill_color", kSide));
  // The gradient still says Radial in its own kind field, yet the label expected is the linear
  // one: the text follows the fill's type, not that field.
  set_gradient_fill<LayerFill::Linear>(layer, gradient);
  ui.frame();
  EXPECT_TRUE(ui.shown("Linear gradient", kSide));
}

}  // namespace
}  // namespace morv
