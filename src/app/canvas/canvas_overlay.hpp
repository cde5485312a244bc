// The canvas's pure drawing helpers: the key that decides when the document
// composite is rebuilt, and the pixel selection's darkening overlay, outline
// and marching dashes. No GUI calls: the canvas panel uploads and draws what
// these return.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/types.hpp"

namespace morv {

class App;

// Changes whenever the composite of the document may look different: the
// document generation and the history revision, then per layer bottom to top (visible or not) its id,
// visibility, opacity in thousandths (truncated, saturated), blend mode, clip
// flag and the fingerprints of its adjustment, fill and styles, then the
// document size and the text being edited in place. Fills and styles enter
// because editing them does not move the revision. Wrapping u64 arithmetic.
uint64_t canvas_key(const App& app);

// The darkening over unselected pixels: 4 premultiplied bytes per coverage
// byte, black with alpha ⌊(255 − c) × 120 / 255⌋ (0 for fully selected, 120
// for unselected).
std::vector<uint8_t> selection_overlay_pixels(std::span<const uint8_t> coverage);

// The boundary of the pixels whose coverage is at least 128, as closed loops
// of pixel corners (document coordinates; the first corner is not repeated).
// Outer boundaries run clockwise on the screen (y down), holes the other way.
// Loops start at their topmost-leftmost free corner, in row order, so the
// result depends only on the bytes. Coverage must hold width × height bytes
// (row-major); a shorter span gives no loops. Linear in the pixel count.
std::vector<std::vector<Vec2>> build_selection_outline(std::span<const uint8_t> coverage,
                                                       uint32_t width, uint32_t height);

// Where the dash pattern starts, in screen points: it marches 20 points per
// second and repeats every 12. Computed in 32-bit floats.
float outline_dash_phase(double input_clock_seconds);

// The black dashes over a closed loop of screen points (the first point is not
// repeated; the loop is closed here): 6 points on, 6 off, a dash starting at
// every distance phase + 12k from the first point along the loop, so the
// pattern before distance `phase` is the tail of the previous period. The
// pattern carries across corners; a dash crossing a corner gives one segment
// on each side. Every call starts at the loop's first point.
std::vector<std::array<Vec2, 2>> outline_dashes(std::span<const Vec2> screen_loop, float phase);

}  // namespace morv
