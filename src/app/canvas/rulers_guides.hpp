// The placing aids of the canvas: the grid over the page, the rulers along
// the top and left edges with their ticks in document pixels, and the guides
// stored in the document, pulled out of a ruler, moved and removed with the
// pointer. Drawing appends overlay shapes; the guide step is a plain
// function of the frame's pointer signals.
#pragma once

#include "app/canvas/canvas_overlays.hpp"
#include "app/canvas/canvas_response.hpp"

namespace morv {

class OverlayEmit;

// Thickness of the ruler bands, screen points.
inline constexpr float kRulerBand = 18.0f;
// A Select press this close to a guide grabs it, screen points.
inline constexpr float kGuideGrabTolerance = 4.0f;

inline constexpr Rgba kGridLine{0, 0, 0, 28};
inline constexpr Rgba kRulerLine{120, 120, 120, 255};
inline constexpr Rgba kRulerBandLight{244, 244, 244, 255};
inline constexpr Rgba kRulerBandDark{38, 38, 38, 255};
inline constexpr Rgba kRulerLabelLight{90, 90, 90, 255};
inline constexpr Rgba kRulerLabelDark{170, 170, 170, 255};
inline constexpr Rgba kDraggedGuide{0, 170, 230, 255};
// A stored guide: (0, 170, 230) at alpha 170, premultiplied in linear light.
Rgba stored_guide_color();

// Document pixels between two ruler ticks at this zoom: 1, 2 or 5 times a
// power of ten, so that ticks lie at least 80 screen points apart; at least 1.
float ruler_tick_step(float zoom);

// The grid lines over the page (show_grid and a positive step, at every
// rotation), clipped to the canvas and the document's screen box.
void add_grid(const App& app, const OverlayFrame& frame, OverlayList& out);
// The stored guides, then the one being dragged (when there is one).
void add_guides(const App& app, const OverlayFrame& frame, OverlayList& out);
// The bands, ticks, labels, corner square and borders (show_rulers and an
// unrotated view).
void add_rulers(const App& app, const OverlayFrame& frame, OverlayList& out);

// One guide across the document: x = position (vertical) from the top edge
// to the bottom one, or y = position from the left edge to the right one.
void guide_line_on_screen(const ViewTransform& view, float doc_width, float doc_height,
                          OverlayEmit& emit, bool vertical, float position, float width,
                          Rgba color);

// The guide handling of one canvas frame, outside Space-pan frames: a drag
// starting on a ruler band pulls out a new guide, a Select drag starting
// near a guide grabs it, and a guide drag in progress follows the pointer
// and ends at the release (added, moved or removed). Runs only with the
// rulers shown and the view unrotated; true when the frame belongs to a
// guide drag, and the tool then does not see it.
bool run_guide_step(App& app, const CanvasResponse& response, const ViewTransform& view);

}  // namespace morv
