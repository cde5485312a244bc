#include "app/canvas/direct_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/app.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/canvas/canvas_text_atlas.hpp"
#include "app/canvas/image_textures.hpp"
#include "app/canvas/moving_preview.hpp"
#include "base/num.hpp"
#include "io/memory_budget.hpp"
#include "platform/gui/repaint.hpp"
#include "render/canvas_draw.hpp"
#include "render/ribbon.hpp"

namespace morv {
namespace {

uint8_t scale_byte(uint8_t b, float a) {
  return static_cast<uint8_t>(std::min(255.0f, std::floor(static_cast<float>(b) * a + 0.5f)));
}

// The elements of the active layer drawn elsewhere this frame: those the
// Eraser marked, and the selection while a drag holds it away.
std::unordered_set<uint64_t> hidden_ids(const App& app) {
  std::unordered_set<uint64_t> hidden(app.gesture.eraser_marks.begin(),
                                      app.gesture.eraser_marks.end());
  if (selection_moving(app)) {
    for (uint64_t id : app.selection) hidden.insert(id);
  }
  return hidden;
}

class CanvasChoices final : public DirectDrawChoices {
 public:
  CanvasChoices(App& app, const std::unordered_set<uint64_t>& hidden)
      : app_(app), hidden_(hidden) {}

  std::optional<Rgba> stroke_color(const Layer& layer, const Stroke& stroke,
                                   float opacity) override {
    if (hidden_on(layer, stroke.id)) return std::nullopt;
    // An eraser stroke paints the page colour over what lies below.
    Rgba c = stroke.tool == StrokeTool::Eraser ? app_.document_background
                                               : premultiply_in_linear_light(stroke.color);
    for (uint8_t& b : c) b = scale_byte(b, opacity);
    return c;
  }
  std::optional<TextureHandle> image_texture(const Layer& layer, const ImageItem& item) override {
    if (hidden_on(layer, item.id)) return std::nullopt;
    return image_item_texture(app_, item, true);
  }
  bool draws_text(const Layer& layer, const TextItem& item) override {
    // The in-place editor shows the edited text itself.
    return !hidden_on(layer, item.id) && app_.gesture.text_edit.text_id != item.id;
  }

 private:
  bool hidden_on(const Layer& layer, uint64_t id) const {
    return active_layer_or_none(app_.document) == &layer && hidden_.contains(id);
  }
  App& app_;
  const std::unordered_set<uint64_t>& hidden_;
};

// The screen pixels the canvas covers.
PixelRect canvas_pixels(const App& app) {
  const ScreenRect r = app.canvas_rect;
  return {floor_to<int32_t>(r.min.x), floor_to<int32_t>(r.min.y), ceil_to<int32_t>(r.max.x),
          ceil_to<int32_t>(r.max.y)};
}

// The stroke textures begun for this frame's canvas, or none when the
// strokes go another way this frame.
StrokeTextureCache* stroke_textures_for_frame(App& app, const ViewTransform& view) {
  if (!app.stroke_textures) return nullptr;
  const PixelRect canvas = canvas_pixels(app);
  if (canvas.empty()) {
    app.stroke_textures->clear();
    return nullptr;
  }
  app.stroke_textures->begin_frame(canvas, view, app.view_zooming,
                                   app.canvas_frames_since_input < kFramesAfterInput);
  return app.stroke_textures.get();
}

}  // namespace

// Past the memory budget the document goes through the compositor instead,
// whose memory follows the canvas's pixels, not the strokes' points or the
// texts' characters.
bool draws_directly(App& app) {
  if (!is_plain_document(app.document)) return false;
  if (app.direct_draw_failed_key == canvas_key(app)) return false;
  const uint64_t bytes = direct_stroke_bytes(app.document, app.stroke_mesh_cache,
                                             app.stroke_chunks != nullptr) +
                         direct_text_bytes(app.document);
  if (MemoryBudget::process().allows(bytes)) return true;
  app.stroke_mesh_cache.clear();
  return false;
}

void prepare_stroke_textures(App& app) {
  if (app.stroke_textures) app.stroke_textures->prepare(canvas_pixels(app));
}

void draw_document_directly(App& app, Painter& content, const ViewTransform& view) {
  const std::unordered_set<uint64_t> hidden = hidden_ids(app);
  CanvasChoices choices(app, hidden);
  TextAtlasUpload atlas(app);
  StrokeTextureCache* textures = stroke_textures_for_frame(app, view);
  paint_document_directly(content, app.document, view, app.stroke_mesh_cache, atlas.canvas_text(),
                          choices, app.stroke_chunks.get(), textures);
  if (textures == nullptr) return;
  textures->end_frame();
  // The next part of a texture drawn in parts comes with the next frame.
  if (textures->drawing()) request_repaint();
}

}  // namespace morv
