/*
 * Paints the active layer's selected strokes, then its texts, then its images through a copy of
 * the view shifted by the pending drag offset, and last the snap lines through the unshifted view.
 * The elements keep their stored positions; only the view differs. Without an active layer, the
 * snap lines are still drawn.
 */
#include "app/canvas/moving_preview.hpp"

#include "app/app.hpp"
#include "app/canvas/canvas_text_atlas.hpp"
#include "app/canvas/canvas_paint.hpp"
#include "app/canvas/image_textures.hpp"
#include "render/canvas_draw.hpp"
#include "render/ribbon.hpp"

namespace morv {
namespace {

constexpr Rgba kSnapLine{255, 0, 200, 255};

}  // namespace

// A drag whose offset is still zero, or has returned to zero, does not count as moving.
bool selection_moving(const App& app) {
  return app.gesture.selection_drag.has_value() && app.gesture.pending_move_offset != Vec2{};
}

void draw_moving_preview(App& app, Painter& content, const ViewTransform& view) {
  const Document& doc = app.document;
  if (const Layer* active = active_layer_or_none(doc)) {
    const Layer& layer = *active;
    ViewTransform moved = view;
    // Shifting the origin alone keeps zoom and rotation: at zoom 2, unrotated, an offset of (10,
    // 0) moves everything 20 points right.
    moved.origin = view.doc_to_screen(app.gesture.pending_move_offset);
    for (const Stroke& s : layer.strokes) {
      if (app.selection.contains(s.id)) paint_stroke(content, s, moved, app.document_background);
    }
    bool any_text = false;
    for (const TextItem& t : layer.texts) any_text = any_text || app.selection.contains(t.id);
    if (any_text) {
      TextAtlasUpload atlas(app);
      for (const TextItem& t : layer.texts) {
        if (app.selection.contains(t.id)) lay_out_text_item(atlas.canvas_text(), t, moved.zoom);
      }
      for (const TextItem& t : layer.texts) {
        if (app.selection.contains(t.id))
          paint_text_item(content, atlas.canvas_text(), t, moved, 1.0f);
      }
    }
    for (const ImageItem& item : layer.images) {
      if (!app.selection.contains(item.id)) continue;
      // An image without a texture yet is not previewed.
      if (const auto texture = image_item_texture(app, item, false)) {
        paint_image_item(content, item, *texture, moved, 1.0f);
      }
    }
  }
  const float w = static_cast<float>(doc.size.width), h = static_cast<float>(doc.size.height);
  for (const SnapLine& line : app.gesture.snap_lines) {
    // On a 200 by 100 page, a vertical line at 40 runs from (40, 0) to (40, 100).
    const bool vertical = line.axis == SnapAxis::Vertical;
    const Vec2 a = vertical ? Vec2{line.position, 0} : Vec2{0, line.position};
    const Vec2 b = vertical ? Vec2{line.position, h} : Vec2{w, line.position};
    paint_segment(content, view.doc_to_screen(a), view.doc_to_screen(b), 1.0f, kSnapLine);
  }
}

}  // namespace morv
