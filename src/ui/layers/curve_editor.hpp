// The free-curve editor: a 200 × 150 point plot (narrower when the panel is) in the layers panel where a
// click adds a point, a drag moves one and a right-click removes one, with
// the curve drawn live. The point being dragged is kept per channel in the
// toolkit's state storage of the panel, never in the App.
//
// Traced as "curve_editor" (the plot) and its help label by its text.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ui_text.hpp"
#include "model/adjustment.hpp"

namespace morv {

class App;

inline constexpr float kCurveEditorWidth = 200.0f;
inline constexpr float kCurveEditorHeight = 150.0f;
inline constexpr UiText kCurveEditorHelp{
    "Clic : ajouter · glisser : déplacer · clic droit : retirer",
    "Click: add · drag: move · right-click: remove"};

// Draws the editor for `points`, the list of `channel` (0 master, 1 red, 2
// green, 3 blue), and changes the list in place.
void curve_editor(App& app, std::vector<CurvePoint>& points, uint8_t channel);

}  // namespace morv
