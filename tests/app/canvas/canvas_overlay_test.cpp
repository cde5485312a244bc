// The canvas key, the selection overlay bytes, the selection outline and its
// marching dashes.
#include "app/canvas/canvas_overlay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <tuple>

#include "app/app.hpp"

namespace morv {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// A visible layer with a gradient fill and one style of each kind under an
// invisible adjustment layer with a solid fill.
void set_layers(App& app) {
  // Builds the fixed starting document that the key tests edit. Index 0 holds the layer named
  // "Fill" and index 1 the one named "Hidden"; the accessors below reach them by these positions,
  // so reordering the list would point every edit at the wrong layer.
  Layer fill("Fill", 1);
  fill.fill =
      LayerFill::Linear{Gradient{GradientKind::Linear, {0, 0}, {10, 0}, {{0, kRed}, {1, kBlue}}}};
  // The order here is a contract with style<S>(app, i): drop shadow at 0, stroke at 1, glow at 2.
  fill.styles = {LayerStyle::default_drop_shadow(), LayerStyle::default_stroke(),
                 LayerStyle::default_outer_glow()};
  Layer hidden("Hidden", 2);
  hidden.visible = false;
  // The key sees this as 500 thousandths. The opacity cases sit on both sides of that step: 0.499
  // falls below 500 and changes the key, while 0.5009 truncates back to 500 and does not.
  hidden.opacity = 0.5f;
  hidden.blend = BlendMode::Multiply;
  hidden.adjustment = Adjustment::default_levels();
  hidden.fill = LayerFill::Solid{kRed};
  app.document.layers = {fill, hidden};
  // Any fixed number would do, as long as each App set up here gets the same one. Two such apps
  // then have equal keys until a test edits one of them.
  app.history.revision = 4;
}

// Returns a reference into the layers vector, so it is looked up again for each edit instead of
// being kept across a change that may reallocate the vector.
Layer& fill_layer(App& app) { return app.document.layers[0]; }
Layer& hidden_layer(App& app) { return app.document.layers[1]; }
Gradient& fill_gradient(App& app) {
  // std::get throws unless the fill is still Linear. The case that makes the fill radial is fine
  // because its right-hand side reads the gradient before the assignment replaces the fill.
  return std::get<LayerFill::Linear>(fill_layer(app).fill->value).gradient;
}
template <class S>
S& style(App& app, size_t i) {
  // S has to match the kind stored at index i, otherwise std::get throws std::bad_variant_access.
  return std::get<S>(fill_layer(app).styles[i].value);
}

TEST(CanvasKey, ChangesWithEverythingTheCompositeShows) {
  // One edit to a freshly set up App, and whether the key must then differ from the untouched one.
  struct Case {
    const char* name;
    std::function<void(App&)> change;
    bool changes;
  };
  using DropShadow = LayerStyle::DropShadow;
  using StrokeStyle = LayerStyle::Stroke;
  using Glow = LayerStyle::Glow;
  // Apart from the first case, no edit touches the revision. A changed key therefore comes from
  // the edited property itself, and the cases expecting false show what the key leaves to the
  // revision.
  const Case cases[] = {
      {"revision", [](App& a) { ++a.history.revision; }, true},
      {"document width", [](App& a) { a.document.size.width += 1; }, true},
      {"document height", [](App& a) { a.document.size.height += 1; }, true},
      {"text editing starts", [](App& a) { a.gesture.text_edit.text_id = 7; }, true},
      {"layer id", [](App& a) { fill_layer(a).id = 9; }, true},
      {"layer order", [](App& a) { std::swap(a.document.layers[0], a.document.layers[1]); }, true},
      {"layer added", [](App& a) { a.document.layers.emplace_back("New", 3); }, true},
      // An invisible layer draws nothing, but its properties still count.
      {"hidden shown", [](App& a) { hidden_layer(a).visible = true; }, true},
      {"hidden opacity", [](App& a) { hidden_layer(a).opacity = 0.499f; }, true},
      {"hidden blend", [](App& a) { hidden_layer(a).blend = BlendMode::Screen; }, true},
      {"hidden clip", [](App& a) { hidden_layer(a).clip = true; }, true},
      {"hidden adjustment parameter",
       [](App& a) { hidden_layer(a).adjustment->as<Adjustment::Levels>()->gamma = 1.1f; }, true},
      {"hidden adjustment removed", [](App& a) { hidden_layer(a).adjustment.reset(); }, true},
      {"hidden solid fill alpha",
       [](App& a) { std::get<LayerFill::Solid>(hidden_layer(a).fill->value).color[3] = 254; },
       true},
      {"fill removed", [](App& a) { fill_layer(a).fill.reset(); }, true},
      {"fill made radial", [](App& a) { fill_layer(a).fill = LayerFill::Radial{fill_gradient(a)}; },
       true},
      {"gradient kind", [](App& a) { fill_gradient(a).kind = GradientKind::Conic; }, true},
      {"gradient start", [](App& a) { fill_gradient(a).from.y = 0.5f; }, true},
      {"gradient end", [](App& a) { fill_gradient(a).to.x = 11; }, true},
      {"stop position", [](App& a) { fill_gradient(a).stops[1].pos = 0.9f; }, true},
      {"stop colour", [](App& a) { fill_gradient(a).stops[0].color[1] = 1; }, true},
      {"stop added",
       [](App& a) {
         // The new stop shares position 1 with the existing blue one, so the key has to react to
         // an extra stop even where no new position appears.
         fill_gradient(a).stops.push_back({1, kRed});
       },
       true},
      {"style removed", [](App& a) { fill_layer(a).styles.pop_back(); }, true},
      {"style added",
       [](App& a) { fill_layer(a).styles.push_back(LayerStyle::default_inner_glow()); }, true},
      {"styles reordered",
       [](App& a) { std::swap(fill_layer(a).styles[0], fill_layer(a).styles[1]); }, true},
      {"shadow colour", [](App& a) { style<DropShadow>(a, 0).color[3] = 1; }, true},
      {"shadow offset", [](App& a) { style<DropShadow>(a, 0).offset.x = 5; }, true},
      {"shadow blur", [](App& a) { style<DropShadow>(a, 0).blur = 5; }, true},
      {"stroke style colour", [](App& a) { style<StrokeStyle>(a, 1).color[0] = 1; }, true},
      {"stroke style width", [](App& a) { style<StrokeStyle>(a, 1).width = 4; }, true},
      {"glow colour", [](App& a) { style<Glow>(a, 2).color[2] = 1; }, true},
      {"glow blur", [](App& a) { style<Glow>(a, 2).blur = 9; }, true},
      {"glow inner", [](App& a) { style<Glow>(a, 2).inner = true; }, true},
      // Less than a thousandth: the truncated thousandths stay 500.
      {"opacity change below a thousandth", [](App& a) { hidden_layer(a).opacity = 0.5009f; },
       false},
      // Names, locks and elements reach the key through the revision only.
      {"layer name", [](App& a) { fill_layer(a).name = "Other"; }, false},
      {"locks", [](App& a) { fill_layer(a).locked = fill_layer(a).lock_alpha = true; }, false},
      {"stroke added", [](App& a) { fill_layer(a).strokes.push_back(Stroke{.id = 40}); }, false},
  };
  App base_app;
  set_layers(base_app);
  const uint64_t base = canvas_key(base_app);
  // Asking twice without an edit must give the same number; otherwise the differences checked
  // below would prove nothing.
  EXPECT_EQ(canvas_key(base_app), base);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new App for each case keeps edits from piling up. It also means the cases expecting false
    // compare two separate objects, so the key must depend on contents and not on addresses.
    App app;
    set_layers(app);
    c.change(app);
    EXPECT_EQ(canvas_key(app) != base, c.changes);
  }
}

TEST(CanvasKey, EndingTextEditingGivesBackTheEarlierKey) {
  App app;
  set_layers(app);
  const uint64_t before = canvas_key(app);
  app.gesture.text_edit.text_id = 7;
  const uint64_t editing = canvas_key(app);
  // The revision stays at 4 throughout, so the key must follow from the current state alone: once
  // the id is gone, nothing may remember that editing took place.
  app.gesture.text_edit.text_id.reset();
  EXPECT_NE(editing, before);
  EXPECT_EQ(canvas_key(app), before);
}

// Opacities outside 0..1 truncate like the saturated thousandths: NaN and
// negatives as 0, anything beyond the range as the maximum.
TEST(CanvasKey, OutOfRangeOpacitiesSaturate) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // In the last pair both values lie far above 1, so it checks that they share one ceiling,
  // without comparing that ceiling to the key for exactly 1.0.
  const std::pair<float, float> same[] = {
      {std::nanf(""), 0.0f}, {-1.0f, 0.0f}, {-kInf, 0.0f}, {kInf, 1e30f}};
  for (const auto& [odd, plain] : same) {
    SCOPED_TRACE(odd);
    App a;
    App b;
    set_layers(a);
    set_layers(b);
    fill_layer(a).opacity = odd;
    fill_layer(b).opacity = plain;
    EXPECT_EQ(canvas_key(a), canvas_key(b));
  }
}

TEST(SelectionOverlayPixels, DarkensUnselectedPixelsUpTo120) {
  const std::vector<uint8_t> coverage = {0, 128, 255};
  // Each coverage byte becomes four bytes: three zero colour bytes and an alpha of (255 - c) * 120
  // / 255 in integer arithmetic. Coverage 128 gives 127 * 120 / 255 = 59.76, truncated to 59.
  const std::vector<uint8_t> want = {0, 0, 0, 120, 0, 0, 0, 59, 0, 0, 0, 0};
  EXPECT_EQ(selection_overlay_pixels(coverage), want);
  EXPECT_TRUE(selection_overlay_pixels({}).empty());

  // All 256 possible coverage values in one input, so rounding is checked at every step; coverage
  // 1, for example, must give 119 and not 120.
  std::vector<uint8_t> every(256);
  for (size_t c = 0; c < 256; ++c) every[c] = static_cast<uint8_t>(c);
  const std::vector<uint8_t> out = selection_overlay_pixels(every);
  for (size_t c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(out[c * 4 + 3], (255 - c) * 120 / 255);
    // The OR is zero only if all three colour bytes are zero.
    EXPECT_EQ(out[c * 4] | out[c * 4 + 1] | out[c * 4 + 2], 0);
  }
}

using Loop = std::vector<Vec2>;

TEST(BuildSelectionOutline, TracesEachAreaAndHoleInRowOrder) {
  struct Case {
    const char* name;
    uint32_t width, height;
    std::vector<uint8_t> bytes;
    std::vector<Loop> want;
  };
  // Points are pixel corners, not pixel centres, and a loop closes implicitly: the first point is
  // not repeated at the end. The comparison is exact, so the starting corner and the order of
  // loops count too. In the diagonal pair both pixels end up in one loop that passes (1, 1) twice.
  // Three bytes for a 2 by 2 mask give no outline at all, not a partial one.
  const Case cases[] = {
      {"one pixel, clockwise on the screen", 1, 1, {255}, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
      {"127 is outside, 128 inside", 2, 1, {127, 128}, {{{1, 0}, {2, 0}, {2, 1}, {1, 1}}}},
      {"two pixels side by side: 6 corners, none merged",
       2,
       1,
       {255, 255},
       {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}}},
      {"two areas",
       3,
       1,
       {255, 0, 200},
       {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{2, 0}, {3, 0}, {3, 1}, {2, 1}}}},
      {"ring: outer loop, then the hole the other way",
       3,
       3,
       {255, 255, 255, 255, 0, 255, 255, 255, 255},
       {{{0, 0},
         {1, 0},
         {2, 0},
         {3, 0},
         {3, 1},
         {3, 2},
         {3, 3},
         {2, 3},
         {1, 3},
         {0, 3},
         {0, 2},
         {0, 1}},
        {{1, 1}, {1, 2}, {2, 2}, {2, 1}}}},
      // The shared corner starts two edges; the one found last is taken first.
      {"diagonal pair",
       2,
       2,
       {255, 0, 0, 255},
       {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}}},
      {"nothing selected", 2, 2, {0, 0, 127, 0}, {}},
      {"fewer bytes than pixels", 2, 2, {255, 255, 255}, {}},
      {"no pixels", 0, 5, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(build_selection_outline(c.bytes, c.width, c.height), c.want);
  }
}

// Twice the signed area, positive for clockwise on the screen (y down).
double signed_area2(const Loop& loop) {
  // Shoelace sum over the sides. For the unit pixel (0,0), (1,0), (1,1), (0,1) the terms are 0, 1,
  // 1, 0, giving 2, twice its area of 1.
  double sum = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const Vec2 a = loop[i];
    // The modulo pairs the last point with the first, which supplies the closing side.
    const Vec2 b = loop[(i + 1) % loop.size()];
    sum += double{a.x} * b.y - double{b.x} * a.y;
  }
  return sum;
}

// On a random mask every boundary side of every inside pixel appears exactly
// once, as a unit step of some closed loop, with outside on its left (y
// down: the inside is on the right of each step).
TEST(BuildSelectionOutline, EveryBoundarySideOnceOnARandomMask) {
  constexpr uint32_t w = 61, h = 47;
  // The fixed seed gives the same mask on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  std::vector<uint8_t> bytes(w * h);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  // Coordinates are signed so that x - 1 at the left edge is -1 and counts as outside instead of
  // wrapping round. The bounds are tested before the byte is read.
  const auto inside = [&](int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < w && y < h && bytes[y * w + x] >= 128;
  };
  size_t sides = 0;
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      // Adds one for each side facing an outside pixel or the mask's edge: 4 for an isolated
      // pixel, 0 for one surrounded by inside pixels. A side between two inside pixels is counted
      // by neither.
      sides += !inside(x, y - 1) + !inside(x + 1, y) + !inside(x, y + 1) + !inside(x - 1, y);
    }
  }

  const std::vector<Loop> loops = build_selection_outline(bytes, w, h);
  // Holds directed steps as start and end point. The same side walked backwards would be a
  // different entry, but it would fail the left and right checks below.
  std::set<std::tuple<float, float, float, float>> steps;
  double area = 0;
  for (const Loop& loop : loops) {
    ASSERT_GE(loop.size(), 4u);
    area += signed_area2(loop);
    for (size_t i = 0; i < loop.size(); ++i) {
      const Vec2 a = loop[i];
      const Vec2 b = loop[(i + 1) % loop.size()];
      // Exact float comparison works here because corner coordinates are small whole numbers.
      ASSERT_EQ(std::abs(b.x - a.x) + std::abs(b.y - a.y), 1.0f);
      EXPECT_TRUE(steps.insert({a.x, a.y, b.x, b.y}).second);
      // The pixel to the right of the step (screen view) is inside, the one
      // to its left outside.
      const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
      // Moves half a pixel sideways from the middle of the step, landing on a pixel centre. The
      // step (0,0) to (1,0) has its middle at (0.5, 0), so the right point is (0.5, 0.5) in pixel
      // (0, 0) and the left one is (0.5, -0.5), above the mask.
      const float rx = mx - (b.y - a.y) / 2, ry = my + (b.x - a.x) / 2;
      const float lx = mx + (b.y - a.y) / 2, ly = my - (b.x - a.x) / 2;
      EXPECT_TRUE(
          inside(static_cast<int64_t>(std::floor(rx)), static_cast<int64_t>(std::floor(ry))));
      // The floor matters at the top and left edges: a plain cast would turn -0.5 into 0 and look
      // up a pixel of the mask instead of one outside it.
      EXPECT_FALSE(
          inside(static_cast<int64_t>(std::floor(lx)), static_cast<int64_t>(std::floor(ly))));
    }
  }
  // The steps are distinct and each was checked to be a boundary side, so equal counts mean that
  // none is missing.
  EXPECT_EQ(steps.size(), sides);
  // Outer loops count positive, holes negative: the sum is the inside area.
  size_t inside_count = 0;
  for (uint8_t b : bytes) inside_count += b >= 128;
  // The factor 2 matches signed_area2. A 3 by 3 ring would give 18 for its outer loop and -2 for
  // the hole, 16 in total for 8 inside pixels.
  EXPECT_EQ(area, 2.0 * inside_count);
}

TEST(OutlineDashPhase, TwentyPointsASecondModuloTwelve) {
  // The products wrap at 12: 0.625 s gives 12.5 and so 0.5, 1 s gives 20 and so 8. NaN must come
  // out as a usable 0.
  const std::pair<double, float> cases[] = {{0.0, 0.0f},   {0.1, 2.0f}, {0.4, 8.0f},
                                            {0.625, 0.5f}, {1.0, 8.0f}, {std::nan(""), 0.0f}};
  for (const auto& [t, phase] : cases) {
    SCOPED_TRACE(t);
    EXPECT_EQ(outline_dash_phase(t), phase);
  }
}

using Dash = std::array<Vec2, 2>;

// A 20-point square (perimeter 80) walked right, down, left, up from its top-left.
TEST(OutlineDashes, SixOnSixOffFromThePhaseAcrossCorners) {
  // The side from (10, 30) back to (10, 10) is implied. Measured along the walk, the corners lie
  // at 0, 20, 40 and 60.
  const std::vector<Vec2> square = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  struct Case {
    const char* name;
    float phase;
    std::vector<Dash> want;
  };
  // A dash covers 6 points from phase + 12k, and one that crosses a corner is split into two
  // segments there. At phase 0 the dash from 36 to 42 becomes (30,26) to (30,30) and (30,30) to
  // (28,30). A dash that ends or starts exactly on a corner leaves no zero-length piece on the
  // neighbouring side, as with 14 to 20 at phase 2 and 20 to 26 at phase 8.
  const Case cases[] = {
      {"t = 0: dashes at 0, 12, …; the one at 36 turns the corner at 40",
       outline_dash_phase(0.0),
       {{{{10, 10}, {16, 10}}},
        {{{22, 10}, {28, 10}}},
        {{{30, 14}, {30, 20}}},
        {{{30, 26}, {30, 30}}},
        {{{30, 30}, {28, 30}}},
        {{{22, 30}, {16, 30}}},
        {{{10, 30}, {10, 24}}},
        {{{10, 18}, {10, 12}}}}},
      {"t = 0.1 (phase 2): off until 2, a dash ends exactly at a corner",
       outline_dash_phase(0.1),
       {{{{12, 10}, {18, 10}}},
        {{{24, 10}, {30, 10}}},
        {{{30, 16}, {30, 22}}},
        {{{30, 28}, {30, 30}}},
        {{{30, 30}, {26, 30}}},
        {{{20, 30}, {14, 30}}},
        {{{10, 28}, {10, 22}}},
        {{{10, 16}, {10, 10}}}}},
      // The dash that starts at 8 − 12 = −4 is still on over the first 2
      // points, so the pattern marches without a gap opening at the start.
      {"phase 8: the previous dash covers the start",
       outline_dash_phase(0.4),
       {{{{10, 10}, {12, 10}}},
        {{{18, 10}, {24, 10}}},
        {{{30, 10}, {30, 16}}},
        {{{30, 22}, {30, 28}}},
        {{{26, 30}, {20, 30}}},
        {{{14, 30}, {10, 30}}},
        {{{10, 30}, {10, 28}}},
        {{{10, 22}, {10, 16}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outline_dashes(square, c.phase), c.want);
  }
}

TEST(OutlineDashes, DegenerateLoopsDrawNothingAndNeverHang) {
  const float nan = std::nanf("");
  const std::vector<Vec2> point = {{5, 5}};
  const std::vector<Vec2> same = {{5, 5}, {5, 5}, {5, 5}};
  // The NaN corner spoils both sides that touch it, the first and the closing one.
  const std::vector<Vec2> broken = {{nan, 0}, {10, 0}, {10, 10}};
  EXPECT_TRUE(outline_dashes({}, 0).empty());
  EXPECT_TRUE(outline_dashes(point, 0).empty());
  EXPECT_TRUE(outline_dashes(same, 3).empty());
  // Only the one finite side (0 → 10 down x = 10) is dashed.
  const std::vector<Dash> want = {{{{10, 0}, {10, 6}}}};
  // The dash starts right at (10, 0), so the skipped side before it adds nothing to the distance
  // walked. The next dash would start at 12, beyond the side's length of 10.
  EXPECT_EQ(outline_dashes(broken, 0), want);
  // An unusable phase counts as 0.
  EXPECT_EQ(outline_dashes(broken, nan), want);
}

}  // namespace
}  // namespace morv
