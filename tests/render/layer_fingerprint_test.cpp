// The adjustment fingerprint sees the kind and every parameter.
#include "render/layer_fingerprint.hpp"

#include <gtest/gtest.h>

#include <map>

namespace morv {
namespace {

using A = Adjustment;

// Every kind at its defaults, then one change of each parameter (each curve of
// the free curves, a moved point and an added point): all must differ.
std::vector<std::pair<std::string, Adjustment>> adjustment_variants() {
  std::vector<std::pair<std::string, Adjustment>> out;
  // A new kind gets its default entry through the count, but its parameters are tested only once
  // they are added by hand to the list below.
  for (size_t i = 0; i < kAdjustmentKindCount; ++i) {
    out.emplace_back("default " + std::to_string(i), default_adjustment_at(i));
  }
  // Starts from the default curves, lets the caller alter one point or list in place and wraps the
  // result, so an entry needn't spell out whole curves.
  const auto curves = [](auto change) {
    A::CurvesFree c;
    change(c);
    return A{c};
  };
  // Each value must differ from the parameter's default: an entry equal to it would repeat the
  // fingerprint of that kind's "default" entry and fail the test. Many steps are small, such as
  // 254 for white or 81 in the duotone shadow, so that slight changes have to count too.
  const std::pair<std::string, Adjustment> changed[] = {
      {"preset", A::Preset{AdjustmentPreset::Canny}},
      {"levels black", A::Levels{.black = 1}},
      {"levels white", A::Levels{.white = 254}},
      {"levels gamma", A::Levels{.gamma = 1.5f}},
      {"hue", A::HueSaturation{.hue = 1}},
      {"saturation", A::HueSaturation{.sat = 1}},
      {"lightness", A::HueSaturation{.light = 1}},
      {"curves shadow", A::Curves{.shadow = 1}},
      {"curves mid", A::Curves{.mid = 1}},
      {"curves highlight", A::Curves{.highlight = 1}},
      {"free master point", curves([](A::CurvesFree& c) { c.master[1].second = 200; })},
      {"free red point", curves([](A::CurvesFree& c) { c.r[0].first = 3; })},
      {"free green point", curves([](A::CurvesFree& c) { c.g[0].second = 3; })},
      {"free blue added", curves([](A::CurvesFree& c) {
         // Inserted after the first point, so the curve gets longer as well as different.
         c.b.insert(c.b.begin() + 1, {9, 9});
       })},
      {"distortion", A::Distortion{1}},
      {"aberration", A::ChromaticAberration{1}},
      {"motion angle", A::MotionBlur{.angle = 1}},
      {"motion distance", A::MotionBlur{.distance = 1}},
      {"bokeh radius", A::Bokeh{.radius = 1}},
      {"bokeh boost", A::Bokeh{.boost = 1}},
      {"duotone shadow", A::Duotone{.shadow = {20, 30, 81}}},
      {"duotone highlight", A::Duotone{.highlight = {254, 220, 180}}},
      {"arc warp", A::ArcWarp{0.3f}},
      {"exposure", A::Exposure{1}},
      {"vibrance", A::Vibrance{1}},
      {"white balance temp", A::WhiteBalance{.temp = 1}},
      {"white balance tint", A::WhiteBalance{.tint = 1}},
      {"denoise", A::Denoise{1}},
      {"gaussian", A::GaussianBlur{1}},
      {"pixelate", A::Pixelate{2}},
      {"halftone cell", A::Halftone{.cell = 9}},
      {"halftone angle", A::Halftone{.angle = 16}},
      {"wave amplitude", A::Wave{.amplitude = 1}},
      {"wave length", A::Wave{.wavelength = 41}},
      {"sphere", A::Sphere{1}},
      {"vortex", A::Vortex{1}},
      {"radial blur", A::RadialBlur{1}},
      {"vignette", A::Vignette{1}},
      {"mixer r", A::ChannelMixerBw{.r = 0.3f}},
      {"mixer g", A::ChannelMixerBw{.g = 0.6f}},
      {"mixer b", A::ChannelMixerBw{.b = 0.1f}},
  };
  out.insert(out.end(), std::begin(changed), std::end(changed));
  return out;
}

TEST(AdjustmentFingerprint, EveryKindAndParameterGivesItsOwnValue) {
  // 0 stands for no adjustment, which is why no variant may give it, not even a kind at its
  // defaults.
  EXPECT_EQ(adjustment_fingerprint(std::nullopt), 0u);
  std::map<uint64_t, std::string> seen;
  for (const auto& [name, adjustment] : adjustment_variants()) {
    SCOPED_TRACE(name);
    const uint64_t f = adjustment_fingerprint(adjustment);
    EXPECT_NE(f, 0u);
    // A copy must give the same value: the fingerprint may depend on the contents, not on where an
    // adjustment or its curve points are stored.
    EXPECT_EQ(adjustment_fingerprint(Adjustment(adjustment)), f);
    // `emplace` keeps the earlier entry when the value is taken, so `it` names the variant
    // collided with. Sphere and vortex both carry just a 1, for example, so the kind has to enter
    // the value as well.
    const auto [it, fresh] = seen.emplace(f, name);
    EXPECT_TRUE(fresh) << "same as " << it->second;
  }
}

}  // namespace
}  // namespace morv
