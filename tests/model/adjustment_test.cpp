/*
 * Pins down the stored order, default parameters and bilingual names of the adjustment variants.
 * The first test lists the variants in a table whose row numbers are the expected indexes, then
 * holds both the lookup by index and the named default factories to those rows. The second test
 * switches the current language back and forth and compares each display name with fixed text. The
 * language is state shared with the code under test, so it has to be set before a name is asked
 * for, and the test leaves French selected at the end.
 */
#include "model/adjustment.hpp"

#include <gtest/gtest.h>

#include "base/i18n.hpp"

namespace morv {
namespace {

TEST(Adjustment, VariantsInStoredOrderWithTheirDefaults) {
  using A = Adjustment;
  // The position of a row is the index the variant must have, so a kind inserted in the middle
  // shifts the rows after it and fails here. The values in a row are also the expected defaults:
  // row 1 is Levels with 0, 255 and 1.0.
  const A want[] = {
      A::Preset{AdjustmentPreset::Brighter},
      A::Levels{0, 255, 1.0f},
      A::HueSaturation{0, 0, 0},
      A::Curves{0, 128, 255},
      A::CurvesFree{},
      A::Distortion{0},
      A::ChromaticAberration{0},
      A::MotionBlur{0, 0},
      A::Bokeh{0, 0.5f},
      A::Duotone{{20, 30, 80}, {255, 220, 180}},
      A::ArcWarp{0.2f},
      A::Exposure{0},
      A::Vibrance{0},
      A::WhiteBalance{0, 0},
      A::Denoise{0},
      A::GaussianBlur{0},
      A::Pixelate{1.0f},
      A::Halftone{8.0f, 15.0f},
      A::Wave{0, 40.0f},
      A::Sphere{0},
      A::Vortex{0},
      A::RadialBlur{0},
      A::Vignette{0},
      A::ChannelMixerBw{0.299f, 0.587f, 0.114f},
  };
  // Fatal on purpose: the loop below reads want up to kAdjustmentKindCount, and a table with fewer
  // rows would be read past its end.
  ASSERT_EQ(std::size(want), kAdjustmentKindCount);
  for (size_t i = 0; i < kAdjustmentKindCount; ++i) {
    SCOPED_TRACE(i);
    // Checks the table itself: a row in the wrong place is reported as such, apart from a wrong
    // default value.
    EXPECT_EQ(want[i].index(), i);
    EXPECT_EQ(default_adjustment_at(i), want[i]);
  }
  // The named factories must give the same values as the lookup by index. The subscripts are rows
  // of the table, so want[4] is CurvesFree and want[10] is ArcWarp.
  EXPECT_EQ(A::default_levels(), want[1]);
  EXPECT_EQ(A::default_hue_saturation(), want[2]);
  EXPECT_EQ(A::default_curves_free(), want[4]);
  EXPECT_EQ(A::default_distortion(), want[5]);
  EXPECT_EQ(A::default_chromatic_aberration(), want[6]);
  EXPECT_EQ(A::default_motion_blur(), want[7]);
  EXPECT_EQ(A::default_bokeh(), want[8]);
  EXPECT_EQ(A::default_duotone(), want[9]);
  EXPECT_EQ(A::default_arc_warp(), want[10]);

  // The four curves of a new CurvesFree are separate lists.
  A curves = A::default_curves_free();
  // The pointer refers to the variant held inside curves, so the push_back below changes curves in
  // place and not a copy.
  auto* c = curves.as<A::CurvesFree>();
  // The end points map 0 to 0 and 255 to 255, which leaves values unchanged.
  const std::vector<CurvePoint> identity{{0, 0}, {255, 255}};
  EXPECT_EQ(c->master, identity);
  // If the lists shared storage, the point added to r would also appear in master, g and b.
  c->r.push_back({128, 64});
  EXPECT_EQ(c->master, identity);
  EXPECT_EQ(c->g, identity);
  EXPECT_EQ(c->b, identity);
}

TEST(Adjustment, DisplayNamesInBothLanguages) {
  struct Case {
    Adjustment adjustment;
    const char* fr;
    const char* en;
  };
  using A = Adjustment;
  // Accented letters are spelled as UTF-8 bytes. A literal is cut in two where the letter after an
  // escape is itself a hex digit: in "\xA9" "duction" the d would otherwise be read as part of the
  // escape. The parameters of the adjustments are left at {} because the name depends on the kind,
  // or on the preset for A::Preset.
  const Case cases[] = {
      {A::Levels{}, "Niveaux", "Levels"},
      {A::HueSaturation{}, "Teinte/Saturation", "Hue/Saturation"},
      {A::Curves{}, "Courbes (3 points)", "Curves (3 points)"},
      {A::CurvesFree{}, "Courbes", "Curves"},
      {A::Distortion{}, "Distorsion", "Distortion"},
      {A::ChromaticAberration{}, "Aberration chromatique", "Chromatic aberration"},
      {A::MotionBlur{}, "Flou de mouvement", "Motion blur"},
      {A::Bokeh{}, "Bokeh", "Bokeh"},
      {A::Duotone{}, "Duotone", "Duotone"},
      {A::ArcWarp{}, "Warp : Arc", "Warp: Arc"},
      {A::Exposure{}, "Exposition", "Exposure"},
      {A::Vibrance{}, "Vibrance", "Vibrance"},
      {A::WhiteBalance{}, "Balance des blancs", "White balance"},
      {A::Denoise{},
       "R\xC3\xA9"
       "duction de bruit",
       "Noise reduction"},
      {A::GaussianBlur{}, "Flou gaussien", "Gaussian blur"},
      {A::Pixelate{}, "Pixelisation", "Pixelate"},
      {A::Halftone{}, "Halftone", "Halftone"},
      {A::Wave{}, "Warp : Vague", "Warp: Wave"},
      {A::Sphere{}, "Warp : Sph\xC3\xA8re", "Warp: Sphere"},
      {A::Vortex{}, "Warp : Tourbillon", "Warp: Vortex"},
      {A::RadialBlur{}, "Flou radial", "Radial blur"},
      {A::Vignette{}, "Vignette", "Vignette"},
      {A::ChannelMixerBw{}, "Mixeur de canaux N&B", "Channel mixer B&W"},
      // Presets are named by their preset.
      {A::Preset{AdjustmentPreset::Brighter}, "Plus clair", "Brighter"},
      {A::Preset{AdjustmentPreset::Darker}, "Plus sombre", "Darker"},
      {A::Preset{AdjustmentPreset::Contrast}, "Contraste +", "Contrast +"},
      {A::Preset{AdjustmentPreset::Saturate}, "Saturation +", "Saturation +"},
      {A::Preset{AdjustmentPreset::Desaturate}, "Saturation \xE2\x88\x92",
       "Saturation \xE2\x88\x92"},
      {A::Preset{AdjustmentPreset::Grayscale}, "Noir & blanc", "Black & white"},
      {A::Preset{AdjustmentPreset::Invert}, "N\xC3\xA9gatif", "Invert"},
      {A::Preset{AdjustmentPreset::Sharpen}, "Nettet\xC3\xA9", "Sharpen"},
      {A::Preset{AdjustmentPreset::Blur}, "Flou", "Blur"},
      {A::Preset{AdjustmentPreset::FilmGrain}, "Grain argentique", "Film grain"},
      {A::Preset{AdjustmentPreset::Vintage}, "Vintage", "Vintage"},
      {A::Preset{AdjustmentPreset::Sketch}, "Croquis", "Sketch"},
      {A::Preset{AdjustmentPreset::Comic},
       "Bande dessin\xC3\xA9"
       "e",
       "Comic"},
      {A::Preset{AdjustmentPreset::OilPainting}, "Peinture \xC3\xA0 l'huile", "Oil painting"},
      {A::Preset{AdjustmentPreset::Watercolor}, "Aquarelle", "Watercolor"},
      {A::Preset{AdjustmentPreset::AutoLevels}, "Correction automatique", "Auto correction"},
      {A::Preset{AdjustmentPreset::Canny}, "Contours (Canny)", "Edges (Canny)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.en);
    // The name is looked up in the language current at the time of the call, so each expectation
    // needs its own switch first.
    set_current_language(Language::Fr);
    EXPECT_EQ(adjustment_display_name(c.adjustment), c.fr);
    set_current_language(Language::En);
    EXPECT_EQ(adjustment_display_name(c.adjustment), c.en);
  }
  // The loop ends in English. The next expectation needs French, and French is also what later
  // tests in the same process will find.
  set_current_language(Language::Fr);
  EXPECT_EQ(adjustment_preset_display_name(AdjustmentPreset::OilPainting),
            "Peinture \xC3\xA0 l'huile");
  // The stored name is still the identifier while French is selected, so it does not follow the
  // display language.
  EXPECT_EQ(adjustment_preset_stored_name(AdjustmentPreset::OilPainting), "OilPainting");
}

}  // namespace
}  // namespace morv
