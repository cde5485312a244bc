// The decisions behind the colour controls: the hexadecimal colour text, the
// brush kinds, the user's palette and the dominant colours of an image.
// Colours here are straight (not premultiplied) RGBA8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/image.hpp"
#include "model/types.hpp"

namespace morv {

class App;

// Two hexadecimal digits at `pos` as one byte; none when either is not a
// digit or the text ends first.
std::optional<uint8_t> parse_hex_pair(std::string_view text, size_t pos);

// The colour a typed text names: trimmed, every leading "#" dropped, then 8
// digits (RRGGBBAA), 6 (RRGGBB, opaque) or 3 (RGB, each digit × 17, opaque).
// None for anything else.
std::optional<Rgba> parse_hex_color(std::string_view text);

// "#RRGGBB" in upper case when opaque, else "#RRGGBBAA".
std::string canonical_hex_text(Rgba color);

// Red, green and blue from `rgb`; the alpha stays.
void set_rgb(Rgba& color, Rgb rgb);

struct BrushKind {
  const char* fr;
  const char* en;
  float pressure_strength;
  uint8_t alpha;
};
inline constexpr std::array<BrushKind, 4> kBrushKinds{{
    {"Pinceau", "Brush", 0.8f, 255},
    {"Marqueur", "Marker", 0.1f, 150},
    {"Calligraphie", "Calligraphy", 1.0f, 255},
    {"Aérographe", "Airbrush", 0.25f, 90},
}};
// Sets the pressure strength and the alpha of the current colour.
void apply_brush_kind(App& app, const BrushKind& kind);

// Appends the colour unless an entry has exactly it, then saves the palette
// (a failed write goes to the status line). Returns whether it was appended.
bool add_palette_color(App& app, Rgb rgb);
// Removes the entry when the index is still inside the list, and saves.
void remove_palette_color(App& app, size_t index);

// At most 8 dominant colours of straight RGBA pixels, most frequent first:
// opaque-enough pixels (alpha above 0) fall into 5-bit cells per channel; a
// cell's colour is the mean of its pixels, rounded down; a cell closer than
// 24 to a colour already kept is passed over. Equal counts keep cell order,
// so the result is repeatable. A buffer whose byte count does not match its
// size has no pixels.
std::vector<Rgb> dominant_colors(const PixelBuffer& pixels);

// The extraction command: the one selected image of the active layer gives
// its dominant colours to the palette; the status says how many were added.
void extract_palette_colors(App& app);

}  // namespace morv
