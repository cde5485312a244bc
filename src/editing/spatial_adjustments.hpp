// The adjustments whose result at a pixel depends on other pixels: warps,
// blurs, pixelation, halftone, chromatic aberration and noise reduction.
// Each reads the straight RGBA8 buffer (rows from the top-left) as it was
// before the call and leaves an image of the same size in its place; a buffer
// shorter than width × height × 4 bytes, or a parameter at which the kind
// does nothing, leaves it unchanged. Reentrant: no shared scratch memory.
//
// Precision fixed here where the formulas leave it open: the Gaussian weights
// and sums are 32-bit floats, taps added from the most negative offset up,
// each pass rounded to bytes. Bokeh's luma, weight w and each product w × C
// are 32-bit floats and its five sums 64-bit: every such product is 0 or a
// multiple of 2^-23 below 2^10, so the sums are exact in any order and the
// disc is summed as row spans of running sums. Motion blur, radial blur,
// pixelation and the box blurs sum integers.
#pragma once

#include <cstdint>
#include <vector>

#include "model/adjustment.hpp"
#include "editing/adjustments.hpp"

namespace morv {

// The largest distance, radius and radius applied; larger stored values
// (up to infinity) act as these, so a recomposition stays bounded. They are
// the ends of the sliders, so every value the interface makes is applied as
// it stands. The stored value itself is never changed.
inline constexpr float kMaxMotionBlurDistance = 60.0f;
inline constexpr float kMaxBokehRadius = 40.0f;
inline constexpr float kMaxGaussianRadius = 40.0f;

void apply_distortion(const Adjustment::Distortion& a, std::vector<uint8_t>& px, uint32_t w,
                      uint32_t h, PictureWindow window = {});
void apply_sphere(const Adjustment::Sphere& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                  PictureWindow window = {});
void apply_vortex(const Adjustment::Vortex& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                  PictureWindow window = {});
void apply_arc_warp(const Adjustment::ArcWarp& a, std::vector<uint8_t>& px, uint32_t w,
                    uint32_t h, PictureWindow window = {});
void apply_wave(const Adjustment::Wave& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                PictureWindow window = {});
void apply_chromatic_aberration(const Adjustment::ChromaticAberration& a,
                                std::vector<uint8_t>& px, uint32_t w, uint32_t h,
                                PictureWindow window = {});
void apply_halftone(const Adjustment::Halftone& a, std::vector<uint8_t>& px, uint32_t w,
                    uint32_t h, PictureWindow window = {});
void apply_pixelate(const Adjustment::Pixelate& a, std::vector<uint8_t>& px, uint32_t w,
                    uint32_t h, PictureWindow window = {});
void apply_radial_blur(const Adjustment::RadialBlur& a, std::vector<uint8_t>& px, uint32_t w,
                       uint32_t h, PictureWindow window = {});
void apply_motion_blur(const Adjustment::MotionBlur& a, std::vector<uint8_t>& px, uint32_t w,
                       uint32_t h, PictureWindow window = {});
void apply_bokeh(const Adjustment::Bokeh& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h);
void apply_gaussian_blur(const Adjustment::GaussianBlur& a, std::vector<uint8_t>& px, uint32_t w,
                         uint32_t h);
void apply_denoise(const Adjustment::Denoise& a, std::vector<uint8_t>& px, uint32_t w, uint32_t h);

// The normalised Gaussian weights for offsets −k..k of a blur radius (at least
// 0.5, at most kMaxGaussianRadius), and k.
struct GaussianKernel {
  std::vector<float> weights;
  int32_t k = 0;
};
GaussianKernel gaussian_kernel(float radius);

// One direction of the separable convolution, edge pixels repeated beyond the
// border; each channel rounded to a byte. An empty kernel gives all zero.
std::vector<uint8_t> convolve_pass(const GaussianKernel& kernel, uint32_t w, uint32_t h,
                                   const std::vector<uint8_t>& src, bool horizontal);

}  // namespace morv
