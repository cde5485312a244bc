// The status bar along the bottom of the window: the current tool and its
// size, the active layer's stroke count, the layer and document size, four
// zoom buttons, and in the rest of the row the status line or, while there is
// no message, the keyboard hint.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/tool.hpp"
#include "app/ui_text.hpp"
#include "ui/icon_glyphs.hpp"

namespace morv {

class App;

// The bottom panel's content, once per frame.
void show_footer(App& app);

// The three labels of the bar, as show_footer reads them from the App.
struct StatusBarTexts {
  std::string tool;     // "Pinceau · 6 px"
  std::string strokes;  // "Traits : 3"
  std::string layer;    // "Calque 2 · 1280×800"
};
StatusBarTexts status_bar_texts(const App& app);

// The row: labels, separators, the zoom buttons, then the hint area.
void show_status_bar(App& app, const StatusBarTexts& texts);

// While a long command runs (past a moment), its name, its progress and a
// Cancel button; otherwise the status message in its colour, right-aligned
// in `available_width`; with no message the keyboard hint when more than 6 points per byte of it fit,
// else the hint glyph with the hint as its hover text.
void show_shortcut_hint(App& app, float available_width);

// What sets a warning apart at the end of a status message.
inline constexpr std::string_view kWarningDash = " — ";
// The status message as it fits in `max_width`: whole, or cut at its end
// with "…"; a warning after its last dash is kept whole while the text
// before it has room for more than the "…".
std::string fit_status_message(std::string_view message, float max_width,
                               const std::function<float(std::string_view)>& width_of);

// Where the size shown beside the tool comes from.
enum class StatusSize : uint8_t { Brush, Eraser, Text };
struct StatusToolLabel {
  UiText label;
  StatusSize size;
};
// Indexed by the Tool value.
inline constexpr std::array<StatusToolLabel, kToolCount> kStatusToolLabels{{
    {{"↖ Sélection", "↖ Select"}, StatusSize::Brush},                    // Select
    {{"Pinceau", "Brush"}, StatusSize::Brush},                           // Brush
    {{"Crayon", "Pencil"}, StatusSize::Brush},                           // Pencil
    {{"Gomme", "Eraser"}, StatusSize::Eraser},                           // Eraser
    {{"Pinceau pixel", "Pixel brush"}, StatusSize::Brush},               // Pixel brush
    {{"Aérographe", "Airbrush"}, StatusSize::Brush},                     // Airbrush
    {{"Gomme pixel", "Pixel eraser"}, StatusSize::Eraser},               // Pixel eraser
    {{"Tampon de clonage", "Clone stamp"}, StatusSize::Brush},           // Clone stamp
    {{"Correcteur", "Healing brush"}, StatusSize::Brush},                // Healing brush
    {{"Ligne", "Line"}, StatusSize::Brush},                              // Line
    {{"Flèche", "Arrow"}, StatusSize::Brush},                            // Arrow
    {{"▭ Rectangle", "▭ Rectangle"}, StatusSize::Brush},                 // Rectangle
    {{"⬭ Ellipse", "⬭ Ellipse"}, StatusSize::Brush},                     // Ellipse
    {{"⬡ Polygone", "⬡ Polygon"}, StatusSize::Brush},                    // Polygon
    {{"★ Étoile", "★ Star"}, StatusSize::Brush},                         // Star
    {{"Texte", "Text"}, StatusSize::Text},                               // Text
    {{"Plume", "Pen"}, StatusSize::Brush},                               // Pen
    {{"Pot", "Bucket"}, StatusSize::Brush},                              // Paint bucket
    {{"Pipette", "Eyedropper"}, StatusSize::Brush},                      // Eyedropper
    {{"Main", "Hand"}, StatusSize::Brush},                               // Hand
    {{"Détourage", "Cutout"}, StatusSize::Brush},                        // Cutout
    {{"Densité -", "Dodge"}, StatusSize::Brush},                         // Dodge
    {{"Densité +", "Burn"}, StatusSize::Brush},                          // Burn
    {{"Éponge (saturer)", "Sponge (saturate)"}, StatusSize::Brush},      // Sponge (saturate)
    {{"Éponge (désaturer)", "Sponge (desaturate)"}, StatusSize::Brush},  // Sponge (desaturate)
    {{"Flou localisé", "Local blur"}, StatusSize::Brush},                // Local blur
    {{"Netteté localisée", "Local sharpen"}, StatusSize::Brush},         // Local sharpen
    {{"Estompe", "Smudge"}, StatusSize::Brush},                          // Smudge
    {{"Règle", "Measure"}, StatusSize::Brush},                           // Measure
    {{"Miroir", "Symmetry"}, StatusSize::Brush},                         // Symmetry
    {{"Dégradé", "Gradient"}, StatusSize::Brush},                        // Gradient
}};

inline constexpr UiText kStatusStrokes{"Traits", "Strokes"};
inline constexpr UiText kStatusLayer{"Calque", "Layer"};
inline constexpr UiText kStatusZoomOutHover{"Zoom arrière", "Zoom out"};
inline constexpr UiText kStatusZoomInHover{"Zoom avant", "Zoom in"};
inline constexpr UiText kStatusFitHover{"Ajuster à la fenêtre", "Fit to window"};
inline constexpr const char* kFitGlyph = icon_glyph::kFit;
inline constexpr const char* kHintGlyph = icon_glyph::kHint;
inline constexpr UiText kShortcutHint{
    "V/B/E/L/R/O/T/I/H · Suppr efface · ⌘D duplique · Espace=pan · ⌘±/0 zoom · ⌘Z · ⌘N/O/S/E",
    "V/B/E/L/R/O/T/I/H · Del erases · ⌘D duplicate · Space=pan · ⌘±/0 zoom · ⌘Z · ⌘N/O/S/E"};

// Colours of the status message.
inline constexpr std::array<uint8_t, 3> kStatusErrorColour{200, 60, 55};
inline constexpr std::array<uint8_t, 3> kStatusOkColour{40, 130, 60};

}  // namespace morv
