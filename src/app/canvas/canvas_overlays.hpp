// The marks the canvas draws over the document every frame without storing
// them: the selection box with its handles or the transform preview, the pen
// path, the path being edited, the crop and retouch rectangles, the marquee
// and lasso, the guides, the measurement, the brush ring, the rulers and the
// Partial eraser's path. They are built as a plain list of shapes in screen
// points, in drawing order, so that tests read the list without a window;
// app/canvas/overlay_drawing.hpp draws it on the toolkit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/canvas/canvas_view.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// Which step of the overlay order made a shape (the grid is drawn apart,
// right over the document and under the other overlays).
enum class OverlayStep : uint8_t {
  Grid = 0,
  SelectionBox = 1,
  PenPath = 2,
  PathEdit = 3,
  Crop = 4,
  Retouch = 5,
  LassoMarquee = 6,
  Guides = 7,
  Measurement = 8,
  BrushRing = 9,
  Rulers = 10,
  TextEditor = 11,
  EraserPath = 12,
};

enum class TextCorner : uint8_t { TopLeft, BottomLeft };

// One shape in screen points. Colours are premultiplied. A shape is filled
// first (when `fill` is set), then stroked `width` wide in `stroke` (when
// width > 0). Polyline: `points`, closed or open; the fill is convex.
// Segment: a to b. Circle: centre a, `radius`. Rect: min a, max b, corner
// radius `radius`. Text: anchor a is the corner `corner` of the text, in the
// interface's proportional font at `font_size` points, in the `stroke` colour.
struct OverlayShape {
  enum class Kind : uint8_t { Polyline, Segment, Circle, Rect, Text };
  Kind kind = Kind::Segment;
  OverlayStep step = OverlayStep::SelectionBox;
  Vec2 a;
  Vec2 b;
  std::vector<Vec2> points;
  bool closed = false;
  float width = 0.0f;
  Rgba stroke{};
  std::optional<Rgba> fill;
  float radius = 0.0f;
  std::string text;
  float font_size = 0.0f;
  TextCorner corner = TextCorner::TopLeft;
  ScreenRect clip;  // drawn only inside this rectangle
};

using OverlayList = std::vector<OverlayShape>;

// The overlay palette (opaque, so the same straight or premultiplied).
inline constexpr Rgba kSelectionBlue{40, 110, 220, 255};
inline constexpr Rgba kAreaBlue{40, 110, 240, 255};
inline constexpr Rgba kPathOrange{230, 140, 20, 255};
inline constexpr Rgba kHandleGrey{150, 150, 150, 255};
inline constexpr Rgba kCropOrange{255, 170, 0, 255};
inline constexpr Rgba kRetouchRed{230, 60, 60, 255};
inline constexpr Rgba kRetouchMagenta{230, 60, 230, 255};
inline constexpr Rgba kRetouchTeal{60, 200, 200, 255};
inline constexpr Rgba kMeasureGreen{40, 200, 160, 255};
inline constexpr Rgba kOverlayWhite{255, 255, 255, 255};
// The brush ring's two circles, given premultiplied.
inline constexpr Rgba kRingLight{229, 229, 229, 200};
inline constexpr Rgba kRingDark{0, 0, 0, 160};
// The marquee fill and the lasso's closing segment: (40, 110, 240) at alpha
// 28, premultiplied in linear light.
Rgba selection_tint();

// What the overlays read of the frame besides the App.
struct OverlayFrame {
  ViewTransform view;
  ScreenRect canvas_rect;
  ScreenRect document_box;          // the document's screen box, for the pen steps' clip
  std::optional<Vec2> hover_pos;    // the pointer over the canvas
  std::optional<Vec2> pointer_pos;  // the pointer anywhere in the window
  bool dark_theme = false;          // the theme the interface shows this frame
};

// The whole overlay of the frame, in drawing order.
OverlayList build_canvas_overlays(const App& app, const OverlayFrame& frame);

// The steps one by one, each appending to `out`.
void add_selection_box(const App& app, const OverlayFrame& frame, OverlayList& out);
void add_pen_path(const App& app, const OverlayFrame& frame, OverlayList& out);
void add_path_edit(const App& app, const OverlayFrame& frame, OverlayList& out);
void add_crop_outline(const App& app, const OverlayFrame& frame, OverlayList& out);
void add_retouch_rect(const App& app, const OverlayFrame& frame, OverlayList& out);
void add_lasso_or_marquee(const App& app, const OverlayFrame& frame, OverlayList& out);
void add_measurement(const App& app, const OverlayFrame& frame, OverlayList& out);
void add_brush_ring(const App& app, const OverlayFrame& frame, OverlayList& out);
void add_eraser_path(const App& app, const OverlayFrame& frame, OverlayList& out);

// "<distance> px · <angle>°": the distance with no decimals, the angle in
// degrees (clockwise on screen) with one, ties to the even digit.
std::string measurement_text(const PointSpan& measurement);

}  // namespace morv
