// Fill, style and adjustment fingerprints.
#include "render/layer_fingerprint.hpp"

#include <variant>

namespace morv {
namespace {

// The comma fold adds the values from left to right. The hash depends on that order, so swapping
// two arguments changes the fingerprint.
template <class... Ts>
void mix_all(FingerprintMixer& m, const Ts&... values) {
  (m.add(values), ...);
}

// The count goes first so that neighbouring curves cannot run together: two points then one would
// otherwise mix the same values as one point then two.
void mix_curve(FingerprintMixer& m, const std::vector<CurvePoint>& curve) {
  m.add(uint64_t{curve.size()});
  for (const CurvePoint& p : curve) mix_all(m, p.first, p.second);
}

// One overload per kind: std::visit fails to compile when a kind is added
// without one, so no kind can silently drop out of the fingerprint.
namespace params {

using A = Adjustment;
void mix(FingerprintMixer& m, const A::Preset& a) { m.add(a.preset); }
void mix(FingerprintMixer& m, const A::Levels& a) { mix_all(m, a.black, a.white, a.gamma); }
void mix(FingerprintMixer& m, const A::HueSaturation& a) { mix_all(m, a.hue, a.sat, a.light); }
void mix(FingerprintMixer& m, const A::Curves& a) { mix_all(m, a.shadow, a.mid, a.highlight); }
void mix(FingerprintMixer& m, const A::CurvesFree& a) {
  // The order is fixed, so the same curve moved from r to g gives other input to the hash.
  for (const auto* curve : {&a.master, &a.r, &a.g, &a.b}) mix_curve(m, *curve);
}
void mix(FingerprintMixer& m, const A::Distortion& a) { m.add(a.amount); }
void mix(FingerprintMixer& m, const A::ChromaticAberration& a) { m.add(a.amount); }
void mix(FingerprintMixer& m, const A::MotionBlur& a) { mix_all(m, a.angle, a.distance); }
void mix(FingerprintMixer& m, const A::Bokeh& a) { mix_all(m, a.radius, a.boost); }
void mix(FingerprintMixer& m, const A::Duotone& a) {
  for (uint8_t v : a.shadow) m.add(v);
  for (uint8_t v : a.highlight) m.add(v);
}
void mix(FingerprintMixer& m, const A::ArcWarp& a) { m.add(a.amount); }
void mix(FingerprintMixer& m, const A::Exposure& a) { m.add(a.ev); }
void mix(FingerprintMixer& m, const A::Vibrance& a) { m.add(a.amount); }
void mix(FingerprintMixer& m, const A::WhiteBalance& a) { mix_all(m, a.temp, a.tint); }
void mix(FingerprintMixer& m, const A::Denoise& a) { m.add(a.strength); }
void mix(FingerprintMixer& m, const A::GaussianBlur& a) { m.add(a.radius); }
void mix(FingerprintMixer& m, const A::Pixelate& a) { m.add(a.block); }
void mix(FingerprintMixer& m, const A::Halftone& a) { mix_all(m, a.cell, a.angle); }
void mix(FingerprintMixer& m, const A::Wave& a) { mix_all(m, a.amplitude, a.wavelength); }
void mix(FingerprintMixer& m, const A::Sphere& a) { m.add(a.amount); }
void mix(FingerprintMixer& m, const A::Vortex& a) { m.add(a.angle); }
void mix(FingerprintMixer& m, const A::RadialBlur& a) { m.add(a.amount); }
void mix(FingerprintMixer& m, const A::Vignette& a) { m.add(a.amount); }
void mix(FingerprintMixer& m, const A::ChannelMixerBw& a) { mix_all(m, a.r, a.g, a.b); }

}  // namespace params
}  // namespace

void mix_gradient_geometry(FingerprintMixer& m, const Gradient& g) {
  m.add(g.from);
  m.add(g.to);
  // Stops go in without a count. mix_fill adds them last, so nothing it mixes can be mistaken for
  // a further stop; a caller adding more values afterwards has to separate them itself.
  for (const GradientStop& s : g.stops) {
    m.add(s.pos);
    m.add(s.color);
  }
}

void mix_fill(FingerprintMixer& m, const std::optional<LayerFill>& fill) {
  // Leaves the mixer untouched, so a caller that must tell "no fill" apart has to record it, as
  // fill_fingerprint does by returning early.
  if (!fill) return;
  if (const auto* s = std::get_if<LayerFill::Solid>(&fill->value)) {
    // The tags 0, 1 and 2 keep the kinds apart before their values enter.
    m.add(uint64_t{0});
    m.add(s->color);
    return;
  }
  const Gradient* g = nullptr;
  if (const auto* l = std::get_if<LayerFill::Linear>(&fill->value)) {
    m.add(uint64_t{1});
    g = &l->gradient;
  } else {
    m.add(uint64_t{2});
    // Whatever is neither Solid nor Linear is taken as Radial; std::get throws if the variant
    // holds another kind.
    g = &std::get<LayerFill::Radial>(fill->value).gradient;
  }
  m.add(g->kind);
  mix_gradient_geometry(m, *g);
}

// List order counts because apply_layer_styles applies each style to the result of the one before.
// Unlike the std::visit over adjustments, this chain still compiles when a kind has no branch, and
// such a style would add nothing, so a new kind needs its own branch and tag here.
void mix_styles(FingerprintMixer& m, const std::vector<LayerStyle>& styles) {
  for (const LayerStyle& style : styles) {
    if (const auto* s = std::get_if<LayerStyle::DropShadow>(&style.value)) {
      m.add(uint64_t{1});
      m.add(s->color);
      m.add(s->offset);
      m.add(s->blur);
    } else if (const auto* s = std::get_if<LayerStyle::Stroke>(&style.value)) {
      m.add(uint64_t{2});
      m.add(s->color);
      m.add(s->width);
    } else if (const auto* s = std::get_if<LayerStyle::Glow>(&style.value)) {
      m.add(uint64_t{3});
      m.add(s->color);
      m.add(s->blur);
      // Decides whether the glow is drawn over or under the layer, so two glows equal in colour
      // and blur can still look different.
      m.add(s->inner);
    }
  }
}

uint64_t fill_fingerprint(const std::optional<LayerFill>& fill) {
  if (!fill) return 0;
  FingerprintMixer m;
  mix_fill(m, fill);
  // The offset moves a hash of 0 to 1, away from the value that means no fill.
  return 1 + m.h;
}

uint64_t styles_fingerprint(const std::vector<LayerStyle>& styles) {
  FingerprintMixer m;
  m.add(uint64_t{styles.size()});
  mix_styles(m, styles);
  return m.h;
}

uint64_t adjustment_fingerprint(const std::optional<Adjustment>& adjustment) {
  if (!adjustment) return 0;
  FingerprintMixer m;
  // The kind must enter as well: Sphere and Vignette both mix just an amount, so equal amounts
  // would otherwise give equal fingerprints.
  m.add(uint64_t{adjustment->index()});
  std::visit([&m](const auto& kind) { params::mix(m, kind); }, adjustment->value);
  return 1 + m.h;
}

}  // namespace morv
