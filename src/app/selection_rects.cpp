/*
 * Builds the boxes by walking the active layer's strokes, texts and images and testing each id
 * against the selection, so the order comes from the layer and an id without an element there
 * yields nothing.
 */
#include "app/selection_rects.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "model/text_geometry.hpp"
#include "num.hpp"

namespace morv {

std::vector<ElementRect> selected_element_rects(const App& app) {
  std::vector<ElementRect> out;
  const Document& doc = app.document;
  if (doc.active_layer >= doc.layers.size() || app.selection.empty()) return out;
  const Layer& layer = doc.layers[doc.active_layer];
  for (const Stroke& s : layer.strokes) {
    if (!app.selection.contains(s.id) || s.points.empty()) continue;
    // Starts from the first point, which exists because empty strokes were skipped. A lone point
    // at x 10 with width 4 gives 8 to 12.
    ElementRect r{s.id, s.points[0].pos.x, s.points[0].pos.y, s.points[0].pos.x, s.points[0].pos.y};
    for (const StrokePoint& p : s.points) {
      const float h = p.width * 0.5f;
      r.x0 = nan_min(r.x0, p.pos.x - h);
      r.y0 = nan_min(r.y0, p.pos.y - h);
      r.x1 = nan_max(r.x1, p.pos.x + h);
      r.y1 = nan_max(r.y1, p.pos.y + h);
    }
    out.push_back(r);
  }
  for (const TextItem& t : layer.texts) {
    if (!app.selection.contains(t.id)) continue;
    const TextBox b = text_item_size(t);
    out.push_back({t.id, b.x0, b.y0, b.x1, b.y1});
  }
  for (const ImageItem& i : layer.images) {
    if (!app.selection.contains(i.id)) continue;
    const Vec2 end = i.pos + i.size;
    // A negative size puts the end before pos: x 50 with width -20 gives 30 to 50.
    out.push_back({i.id, std::min(i.pos.x, end.x), std::min(i.pos.y, end.y),
                   std::max(i.pos.x, end.x), std::max(i.pos.y, end.y)});
  }
  return out;
}

}  // namespace morv
