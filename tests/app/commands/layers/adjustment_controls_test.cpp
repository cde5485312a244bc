// The adjustment and fill controls' data and rules: the kind list with its
// values and names, every parameter row with its control, the Levels
// black/white rule and the fill kind names.
#include "app/commands/layers/adjustment_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/i18n.hpp"

namespace morv {
namespace {

using A = Adjustment;

// Puts French back however the test ends, since a failed ASSERT returns before the last line of
// the body.
struct LanguageReset {
  ~LanguageReset() { set_current_language(Language::Fr); }
};

TEST(AdjustmentKindList, PresetsThenThreeGroupsWithTheirValuesAndNames) {
  LanguageReset reset;
  const auto& entries = adjustment_kind_entries();
  // Counting starts with one open group, and each separator opens the next, so n separators give n
  // + 1 sizes. The last three, 9 + 5 + 8, add up to the 22 values expected below.
  std::vector<size_t> group_sizes{0};
  for (const AdjustmentKindEntry& e : entries) {
    if (e.separator) {
      group_sizes.push_back(0);
    } else {
      ++group_sizes.back();
    }
  }
  EXPECT_EQ(group_sizes, (std::vector<size_t>{17, 9, 5, 8}));
  // A preset's position in the list equals its enum value, so inserting or moving a preset has to
  // be done in both places.
  for (size_t p = 0; p < kAdjustmentPresetCount; ++p) {
    EXPECT_EQ(entries[p].value, Adjustment(A::Preset{static_cast<AdjustmentPreset>(p)}));
  }
  // The values after the presets, in list order.
  const Adjustment expected[] = {
      A::Levels{0, 255, 1.0f}, A::HueSaturation{0, 0, 0}, A::default_curves_free(),
      A::Distortion{0}, A::ChromaticAberration{0}, A::MotionBlur{0, 0}, A::Bokeh{0, 0.5f},
      A::Duotone{{20, 30, 80}, {255, 220, 180}}, A::ArcWarp{0.2f}, A::Exposure{0},
      A::Vibrance{0}, A::WhiteBalance{0, 0}, A::Denoise{0}, A::GaussianBlur{0},
      A::Pixelate{1}, A::Halftone{8, 15}, A::Wave{0, 40}, A::Sphere{0}, A::Vortex{0},
      A::RadialBlur{0}, A::Vignette{0}, A::ChannelMixerBw{0.299f, 0.587f, 0.114f}};
  size_t next = 0;
  // Two counters are needed: i walks the list with its separators, while next moves on only for
  // real entries and so stays in step with the expected values.
  for (size_t i = kAdjustmentPresetCount; i < entries.size(); ++i) {
    if (entries[i].separator) continue;
    // Stops the test before it reads past the table if the list has grown. The comparison after
    // the loop catches a list that has become shorter.
    ASSERT_LT(next, std::size(expected));
    EXPECT_EQ(entries[i].value, expected[next]) << i;
    ++next;
  }
  EXPECT_EQ(next, std::size(expected));
  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    for (const AdjustmentKindEntry& e : entries) {
      if (e.separator) continue;
      // The label in the list and the name shown for a value come from two functions, which must
      // agree for each entry in both languages.
      const std::string_view name = adjustment_display_name(e.value);
      // The free curves are named "Courbes" in the list; the three-point
      // kind is the one with "(3 points)".
      EXPECT_EQ(adjustment_kind_entry_label(e), name);
    }
  }
  set_current_language(Language::En);
  // The three-point curves are not among the values the list offers, yet a value of that kind
  // still needs its own name.
  EXPECT_EQ(adjustment_display_name(A::Curves{}), "Curves (3 points)");
}

TEST(AdjustmentKindList, ChoosingAnEntryReplacesTheCopyUnlessEqual) {
  const auto& entries = adjustment_kind_entries();
  // The entry right after the presets is a separator, so Levels sits at + 1, hue and saturation at
  // + 2 and the free curves at + 3.
  const AdjustmentKindEntry& levels = entries[kAdjustmentPresetCount + 1];
  const AdjustmentKindEntry& curves = entries[kAdjustmentPresetCount + 3];
  Adjustment copy = A::Levels{0, 255, 1.0f};
  // An entry counts as selected when the whole value is equal, not just the kind. One changed
  // parameter, such as gamma 1.2 below, leaves nothing selected.
  EXPECT_TRUE(copy == levels.value) << "shown selected";
  // Returns whether the copy changed, so choosing the entry it already equals gives false.
  EXPECT_FALSE(choose_adjustment_kind(copy, levels));
  copy.as<A::Levels>()->gamma = 1.2f;
  EXPECT_FALSE(copy == levels.value) << "nothing selected";
  // Choosing the same kind again after an edit resets it: the entry's default value replaces the
  // copy, and gamma goes back to 1.0.
  EXPECT_TRUE(choose_adjustment_kind(copy, levels));
  EXPECT_EQ(copy.as<A::Levels>()->gamma, 1.0f);
  EXPECT_TRUE(choose_adjustment_kind(copy, curves));
  const auto* free = copy.as<A::CurvesFree>();
  // The pointer is null if the copy holds another kind, so the test has to stop here before the
  // curves are read through it.
  ASSERT_TRUE(free);
  // The two end points alone make a straight line that maps each level to itself, and all four
  // curves must start that way.
  const std::vector<CurvePoint> identity{{0, 0}, {255, 255}};
  for (const auto* list : {&free->master, &free->r, &free->g, &free->b}) EXPECT_EQ(*list, identity);
  EXPECT_FALSE(choose_adjustment_kind(copy, entries[kAdjustmentPresetCount])) << "a separator";
}

// Gives the position of T among the alternatives of Adjustment::Kind, the same number a parameter
// row stores as its kind. Taking it from the type keeps the table below valid when alternatives
// are reordered.
template <class T>
size_t kind() {
  return Adjustment::Kind(std::in_place_type<T>).index();
}

TEST(AdjustmentParams, EveryRowWithItsControl) {
  // One expected row of the panel. The range is 0 to 0 for colour buttons, and a null hover_en
  // means that there must be no hover text at all.
  struct Row {
    size_t kind;
    uint8_t field;
    const char* fr;
    const char* en;
    ParamControl control;
    float min, max;
    const char* suffix;
    const char* hover_en;
    bool same_row;
  };
  const auto S = ParamControl::Slider;
  const auto I = ParamControl::IntegerSlider;
  const auto C = ParamControl::RgbButton;
  const char* none = nullptr;
  // Rows are compared by position, so this table must keep the order of adjustment_params(): a new
  // parameter goes in at the same place in both.
  const Row rows[] = {
      {kind<A::Levels>(), 0, "Noir", "Black", ParamControl::LevelsBlack, 0, 254, "", none, false},
      {kind<A::Levels>(), 1, "Blanc", "White", ParamControl::LevelsWhite, 1, 255, "", none, false},
      {kind<A::Levels>(), 2, "Gamma", "Gamma", S, 0.1f, 3.0f, "", none, false},
      {kind<A::HueSaturation>(), 0, "Teinte", "Hue", S, -180, 180, "°", none, false},
      {kind<A::HueSaturation>(), 1, "Saturation", "Saturation", S, -1, 1, "", none, false},
      {kind<A::HueSaturation>(), 2, "Luminosité", "Lightness", S, -1, 1, "", none, false},
      {kind<A::Curves>(), 0, "Ombres", "Shadows", I, 0, 255, "", none, false},
      {kind<A::Curves>(), 1, "Tons moyens", "Midtones", I, 0, 255, "", none, false},
      {kind<A::Curves>(), 2, "Hautes lumières", "Highlights", I, 0, 255, "", none, false},
      {kind<A::Distortion>(), 0, "Quantité", "Amount", S, -1, 1, "",
       "Positive = bulge, negative = pinch", false},
      {kind<A::ChromaticAberration>(), 0, "Intensité", "Strength", S, 0, 1, "", none, false},
      {kind<A::MotionBlur>(), 0, "Angle", "Angle", S, -180, 180, "°", none, false},
      {kind<A::MotionBlur>(), 1, "Distance", "Distance", S, 0, 60, " px", none, false},
      {kind<A::Bokeh>(), 0, "Rayon", "Radius", S, 0, 40, " px", none, false},
      {kind<A::Bokeh>(), 1, "Hautes lumières", "Highlights", S, 0, 1, "", none, false},
      {kind<A::Duotone>(), 0, "Ombres", "Shadows", C, 0, 0, "", none, false},
      {kind<A::Duotone>(), 1, "Lumières", "Highlights", C, 0, 0, "", none, true},
      {kind<A::ArcWarp>(), 0, "Quantité", "Amount", S, -1, 1, "",
       "Positive = bulges upward, negative = downward", false},
      {kind<A::Exposure>(), 0, "Exposition", "Exposure", S, -3, 3, " EV", none, false},
      {kind<A::Vibrance>(), 0, "Vibrance", "Vibrance", S, -1, 1, "", none, false},
      {kind<A::WhiteBalance>(), 0, "Température", "Temperature", S, -1, 1, "",
       "Positive = warmer (orange), negative = cooler (blue)", false},
      {kind<A::WhiteBalance>(), 1, "Teinte", "Tint", S, -1, 1, "",
       "Positive = magenta, negative = green", false},
      {kind<A::Denoise>(), 0, "Intensité", "Strength", S, 0, 1, "", none, false},
      {kind<A::GaussianBlur>(), 0, "Rayon", "Radius", S, 0, 40, " px", none, false},
      {kind<A::Pixelate>(), 0, "Taille du bloc", "Block size", S, 1, 64, " px", none, false},
      {kind<A::Halftone>(), 0, "Taille de cellule", "Cell size", S, 2, 40, " px", none, false},
      {kind<A::Halftone>(), 1, "Angle", "Angle", S, 0, 90, "°", none, false},
      {kind<A::Wave>(), 0, "Amplitude", "Amplitude", S, -60, 60, " px", none, false},
      {kind<A::Wave>(), 1, "Longueur d'onde", "Wavelength", S, 4, 200, " px", none, false},
      {kind<A::Sphere>(), 0, "Quantité", "Amount", S, -1, 1, "", none, false},
      {kind<A::Vortex>(), 0, "Angle", "Angle", S, -180, 180, "°", none, false},
      {kind<A::RadialBlur>(), 0, "Intensité", "Strength", S, 0, 1, "", none, false},
      {kind<A::Vignette>(), 0, "Intensité", "Strength", S, 0, 1, "", none, false},
      {kind<A::ChannelMixerBw>(), 0, "Rouge", "Red", S, -2, 2, "", none, false},
      {kind<A::ChannelMixerBw>(), 1, "Vert", "Green", S, -2, 2, "", none, true},
      {kind<A::ChannelMixerBw>(), 2, "Bleu", "Blue", S, -2, 2, "", none, true},
  };
  const auto& params = adjustment_params();
  // The loop indexes both lists with one counter, so a difference in length has to end the test
  // here.
  ASSERT_EQ(params.size(), std::size(rows));
  for (size_t i = 0; i < params.size(); ++i) {
    const Row& want = rows[i];
    const AdjustmentParam& got = params[i];
    SCOPED_TRACE(want.en);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.field, want.field);
    EXPECT_STREQ(got.spec->label.fr, want.fr);
    EXPECT_STREQ(got.spec->label.en, want.en);
    EXPECT_EQ(got.spec->control, want.control);
    EXPECT_EQ(got.spec->min, want.min);
    EXPECT_EQ(got.spec->max, want.max);
    EXPECT_STREQ(got.spec->suffix, want.suffix);
    EXPECT_EQ(got.same_row, want.same_row);
    // Checks both directions, a missing hover text and an unexpected one. The text itself is read
    // below only when both sides have it.
    EXPECT_EQ(got.spec->hover.has_value(), want.hover_en != nullptr);
    if (want.hover_en && got.spec->hover) {
      EXPECT_STREQ(got.spec->hover->en, want.hover_en);
    }
    // Every row names a field of the right type in its kind's default value.
    Adjustment value = default_adjustment_at(want.kind);
    // The reference holds a pointer into value, so value has to be a named local that lives as
    // long as it is used.
    const ParamRef ref = adjustment_param_ref(value, want.field);
    switch (want.control) {
      case ParamControl::Slider:
        EXPECT_TRUE(std::holds_alternative<float*>(ref));
        break;
      case ParamControl::RgbButton:
        EXPECT_TRUE((std::holds_alternative<std::array<uint8_t, 3>*>(ref)));
        break;
      // What remains are the integer sliders and the two Levels controls, which all edit a byte.
      default:
        EXPECT_TRUE(std::holds_alternative<uint8_t*>(ref));
    }
  }
  // The shared rows are one ParamSpec each, whichever kind shows them.
  for (const AdjustmentParam& p : params) {
    // These checks compare addresses, not contents: a second spec with the same label and range
    // would fail. Editing a shared spec therefore changes the row of each kind that uses it.
    if (p.kind == kind<A::Denoise>() || p.kind == kind<A::RadialBlur>() ||
        p.kind == kind<A::Vignette>() || p.kind == kind<A::ChromaticAberration>()) {
      EXPECT_EQ(p.spec, &kStrengthParam);
    }
    // For motion blur only field 0 is the angle; field 1 is the distance. The halftone angle is
    // not in this group, as its range is 0 to 90 instead of -180 to 180.
    if (p.kind == kind<A::Vortex>() || (p.kind == kind<A::MotionBlur>() && p.field == 0)) {
      EXPECT_EQ(p.spec, &kAngleParam);
    }
    // Bokeh shares only its first row; the second one is the highlights strength.
    if (p.kind == kind<A::GaussianBlur>() || (p.kind == kind<A::Bokeh>() && p.field == 0)) {
      EXPECT_EQ(p.spec, &kRadiusParam);
    }
  }
}

TEST(LevelsPoints, BlackStaysBelowWhite) {
  // slider is the value being dragged and other is the opposite point, which stays put. The
  // dragged point gives way, so black ends up at most at white - 1 and white at least at black +
  // 1.
  struct Case {
    const char* name;
    bool black_slider;
    float slider;
    uint8_t other;
    uint8_t expected;
  };
  // The edge cases are where byte arithmetic could wrap. With white at 0 there is no room below,
  // so black stays 0 instead of becoming 255; with black at 255, white stays 255 instead of 0.
  // Halves round up, 10.5 to 11, a slider at 300 is clamped to 255, and NaN gives 0.
  const Case cases[] = {
      {"black dragged past white 100", true, 250.0f, 100, 99},
      {"black 200 wanted, white 180", true, 200.0f, 180, 179},
      {"black moved with white 0", true, 30.0f, 0, 0},
      {"black rounded", true, 10.5f, 255, 11},
      {"white moved with black 255", false, 128.0f, 255, 255},
      {"white below black 40", false, 12.0f, 40, 41},
      {"white rounded and clamped", false, 300.0f, 0, 255},
      {"NaN slider", true, std::nanf(""), 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.black_slider ? levels_black_from_slider(c.slider, c.other)
                             : levels_white_from_slider(c.slider, c.other),
              c.expected);
  }
}

TEST(FillKind, NamedInBothLanguages) {
  // The first fill is left as constructed, which checks that a default fill is a solid one.
  LayerFill fills[3];
  // Only the kind of fill is switched; the gradients keep their default contents, since the label
  // depends on the kind alone.
  fills[1].value.emplace<LayerFill::Linear>();
  fills[2].value.emplace<LayerFill::Radial>();
  const char* fr[] = {"Uni", "Dégradé linéaire", "Dégradé radial"};
  const char* en[] = {"Solid", "Linear gradient", "Radial gradient"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(fill_kind_label(fills[i]).fr, fr[i]);
    EXPECT_STREQ(fill_kind_label(fills[i]).en, en[i]);
  }
}

}  // namespace
}  // namespace morv
