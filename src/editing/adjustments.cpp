/*
 * Applies one adjustment in place to a buffer of four-byte pixels. apply_adjustment picks the
 * function by the type held in the variant: colour changes and the vignette are worked out here,
 * while presets, distortions and blurs go to other modules. Where a channel's result depends on
 * that channel alone, a 256-entry table is filled once and then looked up per pixel; the rest
 * compute from the whole pixel or its position. The functions here leave the fourth byte as it
 * was.
 */
#include "editing/adjustments.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include "base/num.hpp"
#include "editing/color_math.hpp"
#include "editing/filters.hpp"
#include "editing/spatial_adjustments.hpp"

namespace morv {
namespace {

using Lut = std::array<uint8_t, 256>;

// Calls fn(p) for each whole pixel of the buffer, p pointing at its R byte.
template <class Fn>
void for_each_pixel(std::vector<uint8_t>& pixels, Fn fn) {
  const size_t count = pixels.size() / 4;
  uint8_t* p = pixels.data();
  for (size_t i = 0; i < count; ++i, p += 4) fn(p);
}

void apply_luts(std::vector<uint8_t>& pixels, const Lut& r, const Lut& g, const Lut& b) {
  for_each_pixel(pixels, [&](uint8_t* p) {
    p[0] = r[p[0]];
    p[1] = g[p[1]];
    p[2] = b[p[2]];
  });
}

void apply_lut(std::vector<uint8_t>& pixels, const Lut& lut) { apply_luts(pixels, lut, lut, lut); }

// Every colour variant below depends on one channel only where it builds a
// table; the table holds exactly what the per-pixel formula gives.
void levels(const Adjustment::Levels& a, std::vector<uint8_t>& pixels) {
  const int black = a.black;
  // A white point at or below black counts as black + 1, which keeps the divisor at 1 or more for
  // black under 255. Black 100 with white 50 gives d = 1, a hard step: 100 maps to 0 and 101 to
  // 255.
  const float d = static_cast<float>(std::max<int>(a.white, std::min(black + 1, 255)) - black);
  // A NaN gamma acts as the lowest one, like a gamma of 0 or below.
  const float p = 1.0f / nan_max(a.gamma, 0.01f);
  Lut lut;
  for (int c = 0; c < 256; ++c) {
    // With black 255, d is 0 and v is -inf or NaN; the NaN survives clamp and
    // pow and is stored as 0 by round_byte.
    const float v = std::clamp(static_cast<float>(c - black) / d, 0.0f, 1.0f);
    // With black 0, white 255 and gamma 2, input 64 gives v = 0.251, its square root 0.501, and so
    // 128.
    lut[c] = round_byte(std::pow(v, p) * 255.0f);
  }
  apply_lut(pixels, lut);
}

void hue_saturation(const Adjustment::HueSaturation& a, std::vector<uint8_t>& pixels) {
  const float shift = a.hue / 360.0f;
  // Scales saturation: -1 removes it, 0 keeps it, 1 doubles it before the clamp.
  const float sat = a.sat + 1.0f;
  const auto turn = [&](uint32_t rgb) {
    const Hsl hsl = pixel_hsl(static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                              static_cast<uint8_t>(rgb >> 16));
    // fmod(x, 1) with the sign of x: x − trunc(x) is exact in floats and
    // gives the same value (NaN for infinities), without the slow fmod.
    const float turned = hsl.h + shift;
    float h = turned - std::trunc(turned);
    // Brings a backward turn into range: hue 0.1 shifted by -90 degrees gives -0.15, which becomes
    // 0.85.
    if (h < 0.0f) h += 1.0f;
    const float s = std::clamp(hsl.s * sat, 0.0f, 1.0f);
    const float l = std::clamp(hsl.l + a.light, 0.0f, 1.0f);
    return hsl_to_rgb(h, s, l);
  };
  // R goes into the low byte, the layout that turn and put unpack. The top eight bits stay 0, so
  // the memo's colour + 1 cannot wrap to 0.
  const auto colour_of = [](const uint8_t* px) {
    return uint32_t{px[0]} | uint32_t{px[1]} << 8 | uint32_t{px[2]} << 16;
  };
  const auto put = [](uint8_t* px, uint32_t rgb) {
    px[0] = static_cast<uint8_t>(rgb);
    px[1] = static_cast<uint8_t>(rgb >> 8);
    px[2] = static_cast<uint8_t>(rgb >> 16);
  };
  // The result depends on the colour alone, and pictures repeat colours: a
  // direct-mapped memo of recent colours skips most of the HSL round trips.
  // Small buffers are not worth clearing one.
  constexpr size_t kMemoBits = 14;
  if (pixels.size() / 4 < (size_t{1} << kMemoBits)) {
    for_each_pixel(pixels, [&](uint8_t* px) { put(px, turn(colour_of(px))); });
    return;
  }
  // Without the + 1, black would match an empty slot and take its zeroed result without ever being
  // computed.
  std::vector<uint32_t> memo_key(size_t{1} << kMemoBits, 0);  // colour + 1; 0 is empty
  std::vector<uint32_t> memo_rgb(size_t{1} << kMemoBits);
  for_each_pixel(pixels, [&](uint8_t* px) {
    const uint32_t rgb = colour_of(px);
    // The product wraps at 32 bits and its top 14 bits pick the slot, so the index stays within 0
    // to 16383. Colour 1, for example, lands in slot 10125.
    const size_t slot = (rgb * 2654435761u) >> (32 - kMemoBits);
    // Colours sharing a slot evict each other; the key check makes that cost a recomputation,
    // never a wrong colour.
    if (memo_key[slot] != rgb + 1) {
      memo_key[slot] = rgb + 1;
      memo_rgb[slot] = turn(rgb);
    }
    put(px, memo_rgb[slot]);
  });
}

void curves(const Adjustment::Curves& a, std::vector<uint8_t>& pixels) {
  const float shadow = a.shadow, mid = a.mid, highlight = a.highlight;
  Lut lut;
  for (int i = 0; i < 256; ++i) {
    const float v = static_cast<float>(i);
    // Two straight segments that meet at mid for input 128; the second divides by 127 because 255
    // - 128 = 127, so 255 reaches highlight exactly. With shadow 0, mid 160 and highlight 255,
    // input 64 gives 80 and input 192 gives 208.
    lut[i] = i <= 128 ? round_byte(shadow + (mid - shadow) * v / 128.0f)
                      : round_byte(mid + (highlight - mid) * (v - 128.0f) / 127.0f);
  }
  apply_lut(pixels, lut);
}

// The master curve first, then the channel's own, folded into one table per
// channel.
void curves_free(const Adjustment::CurvesFree& a, std::vector<uint8_t>& pixels) {
  const Lut master = build_curve_lut(a.master);
  const Lut cr = build_curve_lut(a.r), cg = build_curve_lut(a.g), cb = build_curve_lut(a.b);
  Lut r, g, b;
  for (int i = 0; i < 256; ++i) {
    // The master's output is the index, so swapping the two lookups would change the result: if
    // master maps 100 to 120 and red maps 120 to 90, red 100 ends as 90.
    r[i] = cr[master[i]];
    g[i] = cg[master[i]];
    b[i] = cb[master[i]];
  }
  apply_luts(pixels, r, g, b);
}

void duotone(const Adjustment::Duotone& a, std::vector<uint8_t>& pixels) {
  for_each_pixel(pixels, [&](uint8_t* p) {
    // Taken before the loop overwrites the channels it is computed from. At t = 0.25, shadow 20
    // and highlight 220 give 70.
    const float t = luma(p[0], p[1], p[2]) / 255.0f;
    for (int c = 0; c < 3; ++c) {
      const float s = a.shadow[c], h = a.highlight[c];
      p[c] = round_byte(s + (h - s) * t);
    }
  });
}

void exposure(const Adjustment::Exposure& a, std::vector<uint8_t>& pixels) {
  // Returning early matters because the table truncates: an ev just below 0 would turn 200 into
  // 199.
  if (std::fabs(a.ev) < 1e-4f) return;
  const float f = std::pow(2.0f, a.ev);
  Lut lut;
  // One stop up doubles: 100 becomes 200, while 128 would be 256 and is held at 255.
  for (int c = 0; c < 256; ++c) lut[c] = trunc_byte(static_cast<float>(c) * f);
  apply_lut(pixels, lut);
}

void vibrance(const Adjustment::Vibrance& a, std::vector<uint8_t>& pixels) {
  if (std::fabs(a.amount) < 1e-4f) return;
  for_each_pixel(pixels, [&](uint8_t* p) {
    const float s = pixel_hsl(p[0], p[1], p[2]).s;
    // Muted pixels move most: with amount 0.5, saturation 0.2 gives a factor of 1.4 and full
    // saturation gives 1. A negative amount pulls the channels towards the luma instead.
    const float k = 1.0f + (1.0f - s) * a.amount;
    const float l = luma(p[0], p[1], p[2]);
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte((static_cast<float>(p[c]) - l) * k + l);
  });
}

void white_balance(const Adjustment::WhiteBalance& a, std::vector<uint8_t>& pixels) {
  if (std::fabs(a.temp) < 1e-4f && std::fabs(a.tint) < 1e-4f) return;
  Lut r, g, b;
  for (int c = 0; c < 256; ++c) {
    const float v = static_cast<float>(c);
    // A temp of 0.5 adds 20 to red and takes 20 from blue; a tint of 0.5 adds 20 to green and
    // takes 10 from both others.
    r[c] = trunc_byte(v + 40.0f * a.temp - 20.0f * a.tint);
    g[c] = trunc_byte(v + 40.0f * a.tint);
    b[c] = trunc_byte(v - 40.0f * a.temp - 20.0f * a.tint);
  }
  apply_luts(pixels, r, g, b);
}

void vignette(const Adjustment::Vignette& a, std::vector<uint8_t>& pixels, uint32_t width,
              uint32_t height, PictureWindow window) {
  // The width test also protects the modulo and division by width below.
  if (a.amount <= 1e-4f || width == 0) return;
  const float amount = std::min(a.amount, 1.0f);
  // A window size of 0 means the buffer's own size stands in. Otherwise the centre is that of the
  // window's picture, and x0 and y0 shift each pixel into its coordinates, so pieces processed
  // separately share one falloff.
  const float cx = static_cast<float>(window.width ? window.width : width) * 0.5f;
  const float cy = static_cast<float>(window.height ? window.height : height) * 0.5f;
  // Distance from centre to corner, at least 1 so that the division below is defined.
  const float reach = std::max(std::sqrt(cx * cx + cy * cy), 1.0f);
  const size_t count = pixels.size() / 4;
  for (size_t i = 0; i < count; ++i) {
    const float dx = static_cast<float>(int64_t(i % width) + window.x0) + 0.5f - cx;
    const float dy = static_cast<float>(int64_t(i / width) + window.y0) + 0.5f - cy;
    const float d = std::sqrt(dx * dx + dy * dy) / reach;
    // Darkening grows with the square of the distance: for amount 0.8 the factor is 0.8 halfway to
    // the corner and 0.2 at it. The cap holds for pixels farther out.
    const float f = 1.0f - std::min(d * d * amount, amount);
    uint8_t* p = pixels.data() + i * 4;
    for (int c = 0; c < 3; ++c) p[c] = trunc_byte(static_cast<float>(p[c]) * f);
  }
}

void channel_mixer_bw(const Adjustment::ChannelMixerBw& a, std::vector<uint8_t>& pixels) {
  for_each_pixel(pixels, [&](uint8_t* p) {
    const float r = p[0], g = p[1], b = p[2];
    // The weights need not add up to 1; a sum above 255 is clipped and a negative one gives 0.
    const uint8_t grey = trunc_byte(r * a.r + g * a.g + b * a.b);
    p[0] = p[1] = p[2] = grey;
  });
}

}  // namespace

void apply_adjustment(const Adjustment& adjustment, std::vector<uint8_t>& px, uint32_t w,
                      uint32_t h, PictureWindow win) {
  using A = Adjustment;
  // The chain is resolved at compile time for each type in the variant, so a new kind without a
  // branch stops the build at the static_assert. Kinds called without `win` work on the buffer
  // with no knowledge of its place in a larger picture.
  std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, A::Preset>) apply_adjustment_preset(a.preset, px, w, h);
        else if constexpr (std::is_same_v<T, A::Levels>) levels(a, px);
        else if constexpr (std::is_same_v<T, A::HueSaturation>) hue_saturation(a, px);
        else if constexpr (std::is_same_v<T, A::Curves>) curves(a, px);
        else if constexpr (std::is_same_v<T, A::CurvesFree>) curves_free(a, px);
        else if constexpr (std::is_same_v<T, A::Distortion>) apply_distortion(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::ChromaticAberration>)
          apply_chromatic_aberration(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::MotionBlur>) apply_motion_blur(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::Bokeh>) apply_bokeh(a, px, w, h);
        else if constexpr (std::is_same_v<T, A::Duotone>) duotone(a, px);
        else if constexpr (std::is_same_v<T, A::ArcWarp>) apply_arc_warp(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::Exposure>) exposure(a, px);
        else if constexpr (std::is_same_v<T, A::Vibrance>) vibrance(a, px);
        else if constexpr (std::is_same_v<T, A::WhiteBalance>) white_balance(a, px);
        else if constexpr (std::is_same_v<T, A::Denoise>) apply_denoise(a, px, w, h);
        else if constexpr (std::is_same_v<T, A::GaussianBlur>) apply_gaussian_blur(a, px, w, h);
        else if constexpr (std::is_same_v<T, A::Pixelate>) apply_pixelate(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::Halftone>) apply_halftone(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::Wave>) apply_wave(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::Sphere>) apply_sphere(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::Vortex>) apply_vortex(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::RadialBlur>) apply_radial_blur(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::Vignette>) vignette(a, px, w, h, win);
        else if constexpr (std::is_same_v<T, A::ChannelMixerBw>) channel_mixer_bw(a, px);
        else static_assert(sizeof(T) == 0, "every adjustment kind is dispatched");
      },
      adjustment.value);
}

}  // namespace morv
