// Sections: sampling · Object mode · Partial mode · routing.
#include "app/gestures/eraser.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/gestures/page_backdrop.hpp"
#include "app/gestures/raster_painting.hpp"
#include "history/element_edits.hpp"
#include "model/text_geometry.hpp"
#include "editing/hit.hpp"
#include "editing/selected_elements.hpp"

namespace morv {
namespace {

// p within the box [x0, x1] × [y0, y1] grown by `grow`, edges included.
bool in_grown_box(Vec2 p, float x0, float y0, float x1, float y1, float grow) {
  // The sides are sorted first, so an image with a negative size still works: x from 10 to 4 grown
  // by 2 accepts 2 to 12.
  return std::fmin(x0, x1) - grow <= p.x && p.x <= std::fmax(x0, x1) + grow &&
         std::fmin(y0, y1) - grow <= p.y && p.y <= std::fmax(y0, y1) + grow;
}

// Collects ids in the gesture without touching the document; the elements are removed together at
// the release. Elements already marked are skipped, so a long drag tests just the remaining ones.
void mark_elements_at(App& app, const Layer& layer, Vec2 p) {
  const float h = app.eraser_size * 0.5f;
  auto& marks = app.gesture.eraser_marks;
  for (const Stroke& s : layer.strokes) {
    if (marks.contains(s.id) || backdrop_left_alone(s, app.document.size, app.selection)) {
      continue;
    }
    if (stroke_hits(s, p, h)) marks.insert(s.id);
  }
  for (const TextItem& t : layer.texts) {
    if (marks.contains(t.id)) continue;
    const TextBox box = text_item_size(t);
    if (in_grown_box(p, box.x0, box.y0, box.x1, box.y1, h)) marks.insert(t.id);
  }
  for (const ImageItem& i : layer.images) {
    if (marks.contains(i.id)) continue;
    const Vec2 end = i.pos + i.size;
    if (in_grown_box(p, i.pos.x, i.pos.y, end.x, end.y, h)) marks.insert(i.id);
  }
}

// --- Partial mode ---

struct Box {
  // The box starts inside out, so the first added point sets both corners. While it is empty its
  // infinite minimum keeps it from meeting any finite box.
  Vec2 min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  Vec2 max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  void add(Vec2 p) {
    min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y)};
    max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y)};
  }
  bool meets(const Box& o, float grow) const {
    return min.x - grow <= o.max.x && o.min.x <= max.x + grow && min.y - grow <= o.max.y &&
           o.min.y <= max.y + grow;
  }
};

// Which points of the stroke some path point erases. Empty when none does.
std::vector<bool> erased_points(const Stroke& stroke, const std::vector<Vec2>& path,
                                const Box& path_box, float reach) {
  Box box;
  float widest = 0.0f;
  for (const StrokePoint& p : stroke.points) {
    box.add(p.pos);
    // The widest point gives one margin that is large enough for every point of the stroke in the
    // quick box test.
    widest = std::fmax(widest, p.width);
  }
  // No point of a stroke whose box stays this far from the path can be
  // reached; the extra point absorbs the rounding of the squared test.
  if (!box.meets(path_box, widest * 0.5f + reach + 1.0f)) return {};
  std::vector<bool> erased(stroke.points.size(), false);
  bool any = false;
  for (size_t k = 0; k < stroke.points.size(); ++k) {
    const StrokePoint& p = stroke.points[k];
    // Each point is reached by its own half width plus the eraser's: width 6 with an eraser of
    // size 20 gives 3 + 10 = 13. Squares are compared to spare a root for each pair.
    const float r = p.width * 0.5f + reach;
    for (Vec2 q : path) {
      const float dx = p.pos.x - q.x, dy = p.pos.y - q.y;
      if (dx * dx + dy * dy <= r * r) {
        erased[k] = true;
        any = true;
        break;
      }
    }
  }
  // An empty vector tells commit_partial_erase to leave the stroke as it is, with its id and its
  // style.
  if (!any) return {};
  return erased;
}

// The runs of at least two kept points, as new plain strokes like `cut`.
void add_kept_runs(const Stroke& cut, const std::vector<bool>& erased, uint64_t& next_id,
                   std::vector<Stroke>& added) {
  std::vector<StrokePoint> run;
  const auto flush = [&] {
    // Of seven points with numbers 2 and 5 erased, the runs are 0 to 1, 3 to 4, and 6 alone. The
    // first two become strokes, and the single point is dropped.
    if (run.size() >= 2) {
      Stroke s;
      // The counter belongs to the caller and runs on across all cut strokes, so no two pieces get
      // the same id.
      s.id = next_id++;
      s.points = std::move(run);
      s.color = cut.color;
      s.base_width = cut.base_width;
      s.tool = cut.tool;
      s.z = cut.z;
      s.fill = false;
      s.smooth = true;
      added.push_back(std::move(s));
    }
    // Also needed after the move above, which leaves the vector in an unspecified state, and to
    // discard a run that was too short.
    run.clear();
  };
  for (size_t k = 0; k < cut.points.size(); ++k) {
    if (erased[k]) {
      flush();
    } else {
      run.push_back(cut.points[k]);
    }
  }
  // The last run has no erased point after it to end it, so it is closed here.
  flush();
}

}  // namespace

// --- Sampling ---

void erase_at_point(App& app, Vec2 point) {
  // Partial mode stores the path alone; which points it erases is worked out once, at the release.
  if (app.eraser_partial) {
    app.gesture.eraser_path.push_back(point);
    return;
  }
  if (const Layer* layer = active_layer_or_none(app.document)) mark_elements_at(app, *layer, point);
}

// --- Object mode ---

void erase_marked_elements(App& app) {
  if (app.gesture.eraser_marks.empty()) return;
  // Taking the marks out empties the gesture at the same time, so they are gone even if there is
  // no layer to erase from.
  const std::unordered_set<uint64_t> marks = std::exchange(app.gesture.eraser_marks, {});
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  const uint64_t layer_id = layer->id;
  // All three lists are filled before the first edit is pushed. Their indices therefore describe
  // the layer as it stands now, and the layer is not read again once the edits begin to change it.
  RemoveStrokes strokes{layer_id, {}};
  for (size_t i = 0; i < layer->strokes.size(); ++i) {
    if (marks.contains(layer->strokes[i].id)) strokes.removed.push_back({i, layer->strokes[i]});
  }
  RemoveTexts texts{layer_id, {}};
  ElementWalk text_walk;
  while (auto found = next_selected_text(*layer, text_walk, marks)) {
    texts.removed.push_back({found->first, std::move(found->second)});
  }
  RemoveImages images{layer_id, {}};
  ElementWalk image_walk;
  while (auto found = next_selected_image(*layer, image_walk, marks)) {
    images.removed.push_back({found->first, std::move(found->second)});
  }
  // Kinds without a marked element push nothing, so one drag adds between zero and three edits to
  // the history.
  if (!strokes.removed.empty()) app.history.push_edit(app.document, std::move(strokes));
  if (!texts.removed.empty()) app.history.push_edit(app.document, std::move(texts));
  if (!images.removed.empty()) app.history.push_edit(app.document, std::move(images));
}

// --- Partial mode ---

void commit_partial_erase(App& app) {
  const std::vector<Vec2> path = std::exchange(app.gesture.eraser_path, {});
  if (path.empty()) return;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  const float reach = app.eraser_size * 0.5f;
  Box path_box;
  for (Vec2 q : path) path_box.add(q);
  SplitStrokes edit{layer->id, {}, {}};
  // Ids are drawn from a local counter and written back after the loop, before the edit that uses
  // them is pushed.
  uint64_t next_id = app.next_element_id;
  for (size_t i = 0; i < layer->strokes.size(); ++i) {
    const Stroke& stroke = layer->strokes[i];
    if (backdrop_left_alone(stroke, app.document.size, app.selection)) continue;
    const std::vector<bool> erased = erased_points(stroke, path, path_box, reach);
    if (erased.empty()) continue;
    // The whole original is kept with its index. If no run of two points survives, nothing is
    // added for it and the stroke disappears.
    edit.removed.push_back({i, stroke});
    add_kept_runs(stroke, erased, next_id, edit.added);
  }
  app.next_element_id = next_id;
  if (edit.removed.empty()) return;
  // This loop reads edit.removed, so it has to come before the edit is moved into the history.
  for (const Indexed<Stroke>& r : edit.removed) app.stroke_mesh_cache.erase(r.item.id);
  app.history.push_edit(app.document, std::move(edit));
}

// --- Routing ---

void route_eraser_tool(App& app, const CanvasResponse& r, const ViewTransform& view) {
  const std::optional<Vec2> p = paint_doc_point(r, view);
  if (r.drag_started) {
    // Clearing at the press keeps samples of a drag that never reported its release out of this
    // one.
    app.gesture.eraser_marks.clear();
    app.gesture.eraser_path.clear();
  }
  // The press frame is sampled too, so the spot where the drag begins is erased even without
  // further movement.
  if ((r.drag_started || r.dragged) && p) erase_at_point(app, *p);
  if (r.drag_stopped) {
    // The mode at the release decides which commit runs, whatever the mode was while the samples
    // were gathered.
    if (app.eraser_partial) {
      commit_partial_erase(app);
    } else {
      erase_marked_elements(app);
    }
    // Whatever the other mode gathered (the mode changed during the drag)
    // must not stay hidden on the canvas.
    app.gesture.eraser_marks.clear();
    app.gesture.eraser_path.clear();
  }
}

}  // namespace morv
