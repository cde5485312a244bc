#include "app/canvas/composite_behind.hpp"

#include "app/app.hpp"
#include "app/canvas/background_composite.hpp"
#include "app/canvas/composite_texture.hpp"
#include "render/ribbon.hpp"
#include "render/stroke_damage.hpp"

namespace morv {
namespace {

// Pixels times layers the frame composes itself: about five milliseconds
// of all cores. Past it the composite is made in the background.
constexpr uint64_t kFrameComposeWork = uint64_t{1} << 20;

uint64_t composed_layers(const Document& document) {
  uint64_t n = 0;
  for (const Layer& layer : document.layers) n += layer.visible && layer.opacity > 0.0f ? 1 : 0;
  return n;
}

uint64_t compose_work(PixelRect area, const Document& document) {
  if (area.empty()) return 0;
  return uint64_t(area.width()) * uint64_t(area.height()) * composed_layers(document);
}

PixelRect page_of(const Document& document) {
  return {0, 0, static_cast<int32_t>(document.size.width),
          static_cast<int32_t>(document.size.height)};
}

std::optional<uint64_t> edited_text(const App& app) { return app.gesture.text_edit.text_id; }

}  // namespace

std::optional<PictureStamp> canvas_picture_stamp(const App& app) {
  // No stroke on a smaller page can cost more than the frame composes.
  if (compose_work(page_of(app.document), app.document) < kFrameComposeWork) return std::nullopt;
  return stamp_picture(app.document, edited_text(app));
}

bool compose_behind(App& app, uint64_t key) {
  const std::optional<PictureStamp>& shown = app.composite_stamps.shown();
  if (!shown || !app.textures || !app.textures->find(kCompositeTexture)) return false;
  const Document& document = app.document;
  const auto laid = strokes_laid_on(*shown, document, edited_text(app));
  if (!laid) return false;
  // What the cache composed since the texture's picture counts too (a
  // stroke undone while its composite was made).
  const PixelRect page = page_of(document);
  PixelRect area = app.compositor_cache.canvas_damage;
  for (const LaidStroke& s : *laid) {
    area = unite(area, stroke_paint_area(document.layers[s.layer].strokes[s.stroke], page));
  }
  if (compose_work(intersect(area, page), document) < kFrameComposeWork) return false;
  if (!start_composite_job(app, key)) return false;
  app.composite_stamps.job_started(stamp_picture(document, edited_text(app)), true);
  return true;
}

void draw_laid_strokes(App& app, Painter& content, const ViewTransform& view) {
  const std::optional<PictureStamp>& shown = app.composite_stamps.shown();
  if (!shown) return;
  const Document& document = app.document;
  const auto laid = strokes_laid_on(*shown, document, edited_text(app));
  if (!laid) return;
  for (const LaidStroke& s : *laid) {
    const Layer& layer = document.layers[s.layer];
    if (!layer.visible || !(layer.opacity > 0.0f)) continue;
    paint_stroke(content, layer.strokes[s.stroke], view, app.document_background);
  }
}

}  // namespace morv
