/*
 * Computes axis-aligned boxes for the active layer's elements and answers questions about the
 * selection. One template walks strokes, texts and images in that order and asks a predicate about
 * each identifier; the two public box functions differ only in that predicate and in the shape of
 * their result. Without an active layer the lists are empty. The status line is written only by
 * the image prompt and the count report.
 */
#include "app/commands/elements/selection_rects.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "base/i18n.hpp"
#include "model/text_geometry.hpp"
#include "base/num.hpp"

namespace morv {
namespace {

// The box rules shared by every selection and snapping rule; none for a
// stroke without points. Comparisons ignore NaN.
std::optional<ElementRect> stroke_box(const Stroke& s) {
  if (s.points.empty()) return std::nullopt;
  // Starts as an empty box on the first point. The loop visits that point again to add its width:
  // a single point at x = 10 with width 4 gives 8 to 12.
  ElementRect r{s.id, s.points[0].pos.x, s.points[0].pos.y, s.points[0].pos.x, s.points[0].pos.y};
  for (const StrokePoint& p : s.points) {
    const float h = p.width * 0.5f;
    r.x0 = nan_min(r.x0, p.pos.x - h);
    r.y0 = nan_min(r.y0, p.pos.y - h);
    r.x1 = nan_max(r.x1, p.pos.x + h);
    r.y1 = nan_max(r.y1, p.pos.y + h);
  }
  return r;
}

ElementRect text_box(const TextItem& t) {
  const TextBox b = text_item_size(t);
  return {t.id, b.x0, b.y0, b.x1, b.y1};
}

ElementRect image_box(const ImageItem& i) {
  // A negative size puts the end before the position, hence the min and max: x = 10 with width -4
  // gives 6 to 10.
  const Vec2 end = i.pos + i.size;
  return {i.id, std::min(i.pos.x, end.x), std::min(i.pos.y, end.y), std::max(i.pos.x, end.x),
          std::max(i.pos.y, end.y)};
}

// Every element of the active layer that has a box and passes `keep`.
template <class Keep>
std::vector<ElementRect> layer_boxes(const App& app, const Keep& keep) {
  std::vector<ElementRect> out;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return out;
  for (const Stroke& s : layer->strokes) {
    if (!keep(s.id)) continue;
    // A stroke without points passes `keep` but has no box, so the result can be shorter than the
    // selection.
    if (auto r = stroke_box(s)) out.push_back(*r);
  }
  for (const TextItem& t : layer->texts) {
    if (keep(t.id)) out.push_back(text_box(t));
  }
  for (const ImageItem& i : layer->images) {
    if (keep(i.id)) out.push_back(image_box(i));
  }
  return out;
}

}  // namespace

std::vector<ElementRect> selected_element_rects(const App& app) {
  if (app.selection.empty()) return {};
  return layer_boxes(app, [&](uint64_t id) { return app.selection.contains(id); });
}

std::vector<ElementBox> collect_element_boxes(const App& app) {
  std::vector<ElementBox> out;
  for (const ElementRect& r : layer_boxes(app, [](uint64_t) { return true; })) {
    out.push_back({{r.x0, r.y0}, {r.x1, r.y1}, r.id});
  }
  return out;
}

std::vector<uint64_t> selected_image_ids_or_prompt(App& app) {
  std::vector<uint64_t> ids;
  if (const Layer* layer = active_layer_or_none(app.document)) {
    for (const ImageItem& item : layer->images) {
      // Walking the layer and not the selection gives list order and drops identifiers of strokes,
      // texts and other layers.
      if (app.selection.contains(item.id)) ids.push_back(item.id);
    }
  }
  if (ids.empty()) {
    app.set_status(
        tr("Sélectionne une image (outil Sélection).", "Select an image (Select tool)."));
  }
  return ids;
}

void report_selection_count(App& app) {
  const size_t n = app.selection.size();
  if (n == 0) {
    app.set_status(tr("Aucun élément sélectionné.", "No element selected."));
  } else if (n == 1) {
    app.set_status(tr("1 élément sélectionné.", "1 element selected."));
  } else {
    app.set_status(std::to_string(n) + " " +
                   std::string(tr("éléments sélectionnés.", "elements selected.")));
  }
}

}  // namespace morv
