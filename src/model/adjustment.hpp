// What an adjustment layer does to the image below it: 24 kinds with their
// parameters, and the 17 one-shot filters. Plain values; the pixel work lives
// with the tools, the stored form with the format code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace morv {

// Declaration order is the stored index.
enum class AdjustmentPreset : uint8_t {
  // Value 0: the default of Preset, and the entry that an out-of-range 17 wraps to in the name
  // lookups.
  Brighter,
  Darker,
  Contrast,
  Saturate,
  Desaturate,
  Grayscale,
  Invert,
  Sharpen,
  Blur,
  FilmGrain,
  Vintage,
  Sketch,
  Comic,
  OilPainting,
  Watercolor,
  AutoLevels,
  Canny,
};
// Kept by hand: Canny is 16, so the count is 17. It sizes both preset name tables and is the
// modulus of their lookups. Raising it without adding rows still compiles and leaves the new names
// empty.
inline constexpr size_t kAdjustmentPresetCount = 17;

// A curve point (input x, output y).
using CurvePoint = std::pair<uint8_t, uint8_t>;

// The parameters of each kind; Adjustment names them as Adjustment::Levels etc.
namespace adjustment_kind {

// First alternative of the variant, so a default-constructed Adjustment holds this kind with
// Brighter.
struct Preset {
  AdjustmentPreset preset = AdjustmentPreset::Brighter;
  friend bool operator==(const Preset&, const Preset&) = default;
};
struct Levels {
  uint8_t black = 0;
  uint8_t white = 255;
  float gamma = 1.0f;
  friend bool operator==(const Levels&, const Levels&) = default;
};
// Zero is neutral for all three fields, since hue and light are added and sat is a relative
// change.
struct HueSaturation {
  float hue = 0.0f;    // degrees added to the hue
  float sat = 0.0f;    // relative saturation change
  float light = 0.0f;  // added to HSL lightness, 0..1 scale
  friend bool operator==(const HueSaturation&, const HueSaturation&) = default;
};
// The defaults equal their inputs (0 to 0, 128 to 128, 255 to 255), so a fresh value changes
// nothing at these three points.
struct Curves {
  uint8_t shadow = 0;  // outputs at inputs 0, 128, 255
  uint8_t mid = 128;
  uint8_t highlight = 255;
  friend bool operator==(const Curves&, const Curves&) = default;
};
// Unlike Curves, the number of points is free, and each list starts with the two end points mapped
// to themselves. Equality compares the lists point by point, so adding (128, 128) to a default
// list makes it unequal even though that point lies on the same straight line.
struct CurvesFree {
  std::vector<CurvePoint> master{{0, 0}, {255, 255}};
  std::vector<CurvePoint> r{{0, 0}, {255, 255}};
  std::vector<CurvePoint> g{{0, 0}, {255, 255}};
  std::vector<CurvePoint> b{{0, 0}, {255, 255}};
  friend bool operator==(const CurvesFree&, const CurvesFree&) = default;
};
struct Distortion {
  float amount = 0.0f;
  friend bool operator==(const Distortion&, const Distortion&) = default;
};
struct ChromaticAberration {
  float amount = 0.0f;
  friend bool operator==(const ChromaticAberration&, const ChromaticAberration&) = default;
};
struct MotionBlur {
  // Degrees, although the name does not say so; the geometry in document.hpp uses radians unless a
  // name says otherwise.
  float angle = 0.0f;     // degrees
  float distance = 0.0f;  // pixels
  friend bool operator==(const MotionBlur&, const MotionBlur&) = default;
};
struct Bokeh {
  float radius = 0.0f;  // pixels
  float boost = 0.5f;   // 0..1
  friend bool operator==(const Bokeh&, const Bokeh&) = default;
};
// Colours are three bytes without alpha, unlike the four-byte Rgba used by layer styles.
struct Duotone {
  std::array<uint8_t, 3> shadow{20, 30, 80};
  std::array<uint8_t, 3> highlight{255, 220, 180};
  friend bool operator==(const Duotone&, const Duotone&) = default;
};
// Starts at 0.2, whereas Sphere, Vortex and Wave start with a zero amount, angle or amplitude.
struct ArcWarp {
  float amount = 0.2f;
  friend bool operator==(const ArcWarp&, const ArcWarp&) = default;
};
struct Exposure {
  // A stop is a factor of two in light: 1 doubles it, -2 leaves a quarter.
  float ev = 0.0f;  // stops
  friend bool operator==(const Exposure&, const Exposure&) = default;
};
struct Vibrance {
  float amount = 0.0f;
  friend bool operator==(const Vibrance&, const Vibrance&) = default;
};
struct WhiteBalance {
  float temp = 0.0f;
  float tint = 0.0f;
  friend bool operator==(const WhiteBalance&, const WhiteBalance&) = default;
};
struct Denoise {
  float strength = 0.0f;  // 0..1
  friend bool operator==(const Denoise&, const Denoise&) = default;
};
struct GaussianBlur {
  float radius = 0.0f;  // pixels
  friend bool operator==(const GaussianBlur&, const GaussianBlur&) = default;
};
struct Pixelate {
  // Starts at 1 rather than 0, as a one-pixel block covers just a single pixel.
  float block = 1.0f;  // pixels
  friend bool operator==(const Pixelate&, const Pixelate&) = default;
};
struct Halftone {
  float cell = 8.0f;    // pixels
  float angle = 15.0f;  // degrees
  friend bool operator==(const Halftone&, const Halftone&) = default;
};
// With amplitude 0 the wave is flat whatever its length, so the wavelength of 40 matters only once
// the amplitude is raised.
struct Wave {
  float amplitude = 0.0f;    // pixels
  float wavelength = 40.0f;  // pixels
  friend bool operator==(const Wave&, const Wave&) = default;
};
struct Sphere {
  float amount = 0.0f;
  friend bool operator==(const Sphere&, const Sphere&) = default;
};
struct Vortex {
  float angle = 0.0f;  // degrees
  friend bool operator==(const Vortex&, const Vortex&) = default;
};
struct RadialBlur {
  float amount = 0.0f;  // 0..1
  friend bool operator==(const RadialBlur&, const RadialBlur&) = default;
};
struct Vignette {
  float amount = 0.0f;  // 0..1
  friend bool operator==(const Vignette&, const Vignette&) = default;
};
// The defaults are the Rec. 601 luma weights. They add up to 1 (0.299 + 0.587 + 0.114), so a
// weighted sum of equal channels, such as 200, 200, 200, stays at 200.
struct ChannelMixerBw {
  float r = 0.299f;
  float g = 0.587f;
  float b = 0.114f;
  friend bool operator==(const ChannelMixerBw&, const ChannelMixerBw&) = default;
};

}  // namespace adjustment_kind

// Wraps the variant so that a kind converts to an Adjustment implicitly and is read back through
// as. Reordering the alternatives of Kind changes the stored index and breaks the match with
// kKindNames; a new kind belongs at the end.
struct Adjustment {
  using Preset = adjustment_kind::Preset;
  using Levels = adjustment_kind::Levels;
  using HueSaturation = adjustment_kind::HueSaturation;
  using Curves = adjustment_kind::Curves;
  using CurvesFree = adjustment_kind::CurvesFree;
  using Distortion = adjustment_kind::Distortion;
  using ChromaticAberration = adjustment_kind::ChromaticAberration;
  using MotionBlur = adjustment_kind::MotionBlur;
  using Bokeh = adjustment_kind::Bokeh;
  using Duotone = adjustment_kind::Duotone;
  using ArcWarp = adjustment_kind::ArcWarp;
  using Exposure = adjustment_kind::Exposure;
  using Vibrance = adjustment_kind::Vibrance;
  using WhiteBalance = adjustment_kind::WhiteBalance;
  using Denoise = adjustment_kind::Denoise;
  using GaussianBlur = adjustment_kind::GaussianBlur;
  using Pixelate = adjustment_kind::Pixelate;
  using Halftone = adjustment_kind::Halftone;
  using Wave = adjustment_kind::Wave;
  using Sphere = adjustment_kind::Sphere;
  using Vortex = adjustment_kind::Vortex;
  using RadialBlur = adjustment_kind::RadialBlur;
  using Vignette = adjustment_kind::Vignette;
  using ChannelMixerBw = adjustment_kind::ChannelMixerBw;

  // The variant index is the stored index.
  using Kind = std::variant<Preset, Levels, HueSaturation, Curves, CurvesFree, Distortion,
                            ChromaticAberration, MotionBlur, Bokeh, Duotone, ArcWarp, Exposure,
                            Vibrance, WhiteBalance, Denoise, GaussianBlur, Pixelate, Halftone, Wave,
                            Sphere, Vortex, RadialBlur, Vignette, ChannelMixerBw>;
  Kind value;

  // There is no empty state: the default is index 0, Preset. A layer without an adjustment is
  // expressed by the std::optional in Layer.
  Adjustment() = default;
  template <class T>
  requires std::is_constructible_v<Kind, T&&> Adjustment(T&& v) : value(std::forward<T>(v)) {}

  size_t index() const { return value.index(); }
  template <class T>
  const T* as() const {
    // Null when another kind is held. The pointer refers into value, so it must not be used after
    // a different kind has been assigned.
    return std::get_if<T>(&value);
  }
  template <class T>
  T* as() {
    // Allows parameters to be edited in place; the kind itself changes only by assigning a new
    // value.
    return std::get_if<T>(&value);
  }

  // Relies on the implicit constructor. Levels is alternative 1, so this equals
  // default_adjustment_at(1); kinds without such a function are reached through that index.
  static Adjustment default_levels() { return Levels{}; }
  static Adjustment default_hue_saturation() { return HueSaturation{}; }
  static Adjustment default_curves_free() { return CurvesFree{}; }
  static Adjustment default_distortion() { return Distortion{}; }
  static Adjustment default_chromatic_aberration() { return ChromaticAberration{}; }
  static Adjustment default_motion_blur() { return MotionBlur{}; }
  static Adjustment default_bokeh() { return Bokeh{}; }
  static Adjustment default_duotone() { return Duotone{}; }
  static Adjustment default_arc_warp() { return ArcWarp{}; }

  // Compares the kind first, then its fields, so default Curves and default CurvesFree differ.
  // Floats compare exactly, and a NaN parameter makes a value unequal to itself.
  friend bool operator==(const Adjustment&, const Adjustment&) = default;
};

// Follows the variant by itself, so a new kind also enlarges kKindNames, whose missing row would
// compile as an empty name.
inline constexpr size_t kAdjustmentKindCount = std::variant_size_v<Adjustment::Kind>;

// The variant at `index` with the defaults of its table row (Preset: Brighter).
Adjustment default_adjustment_at(size_t index);

// Display names in the current language.
std::string_view adjustment_display_name(const Adjustment& adjustment);
// Depends on the current language, so it is unfit as a key or for saving;
// adjustment_preset_stored_name serves that.
std::string_view adjustment_preset_display_name(AdjustmentPreset preset);
// The stored (English, code) name of a preset, e.g. "OilPainting".
std::string_view adjustment_preset_stored_name(AdjustmentPreset preset);

}  // namespace morv
