// Raster painting: the stroke state of the pixel tools (the tiles saved for
// undo, the layer and target they belong to), the Pixel brush and eraser
// dabs and segments, the Airbrush, and the commit that turns a stroke into
// one PaintTiles edit holding only the tiles it changed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/canvas/canvas_response.hpp"
#include "app/canvas/canvas_view.hpp"
#include "app/tool.hpp"
#include "history/pixel_edits.hpp"
#include "platform/gui/frame_input.hpp"

namespace morv {

class App;
struct Layer;
struct Document;
class Raster;

// The layer the pixel tools paint: the id of the layer at the active index,
// then the first layer with that id; none in an empty document.
Layer* paint_target_layer(Document& doc);

// The document point of this frame's pointer; the first drag frame stands
// for the press and takes the press's own position.
std::optional<Vec2> paint_doc_point(const CanvasResponse& response, const ViewTransform& view);

// The points of a segment spaced at most `spacing` apart, both ends
// included: max(ceil(d / spacing), 1) + 1 of them.
std::vector<Vec2> segment_points(Vec2 from, Vec2 to, float spacing);

// How a tool that works on the active layer's pixels uses them.
enum class PixelPress : uint8_t {
  // Writes them, or the mask while it is being edited: the Pixel brush,
  // Pixel eraser and Airbrush.
  PaintsLayerOrMask,
  // Writes them whatever is being edited: the Paint bucket.
  PaintsLayer,
  // Works on what they hold: the retouch brushes (Dodge to Sharpen),
  // Smudge, Clone stamp and Healing brush.
  ReadsLayer,
};

// The one press check of every tool that paints the layer's pixels (not its
// mask) where a placed picture would hide them: where pictures of the layer
// lie at `point`, they become its pixels, looking the same, as one
// "Pixelliser" / "Rasterize" step (pixel_press.cpp; elements painted below
// them that would then cover them go into the pixels too), and the stroke
// goes on. True, with the reason in the status, when the stroke must not
// run: the memory budget refuses, or a tool that reads the pixels finds
// none there but a photo of another layer (it would silently do nothing).
// The answer holds for the rest of that press (pixel_press_refused).
bool prepare_pixel_press(App& app, std::optional<Vec2> point, PixelPress press);
// The same for the stroke's later dabs, from `from` to `to`: pictures of
// the stroke's layer that the path enters become its pixels before a dab
// lands under them, and the stroke with them is one step (its commit
// records the whole document from where the stroke began). Refused by the
// budget, the rest of the stroke paints nothing.
void rasterize_pictures_entered(App& app, Vec2 from, Vec2 to);

// Starts a stroke: a stroke still pending is committed first, with its own
// layer, target and kind.
void begin_raster_stroke(App& app, Tool tool, PaintKind kind);

// Records, once per stroke, the tiles a dab of this radius at this point may
// change (the active layer's mask when to_mask, a missing mask having no
// tiles; its pixels otherwise).
void save_tiles_under_dab(App& app, Vec2 point, float radius, bool to_mask);

// One Pixel brush (or eraser) dab; the mask in mask-edit mode (created when
// missing). Revision + 1.
void paint_pixel_dab(App& app, Vec2 point, bool eraser);
// The dabs of a segment, both ends included. Revision + 1.
void paint_pixel_segment(App& app, Vec2 from, Vec2 to, bool eraser);

// Ends the pending stroke on its own layer and target: one PaintTiles edit
// of the tiles whose bytes changed, none when nothing changed. Clears the
// last dab point and the Airbrush's clock. A second call finds nothing.
void commit_raster_stroke(App& app);

// The tool-leave step: a stroke whose tool or layer is no longer the current
// one is committed where it was painted.
void settle_pending_raster_stroke(App& app);

// Per-frame handlers of the canvas routing.
void handle_pixel_brush(App& app, const CanvasResponse& response, const FrameInput& input,
                        const ViewTransform& view, bool eraser);
void handle_airbrush(App& app, const CanvasResponse& response, const FrameInput& input,
                     const ViewTransform& view);

}  // namespace morv
