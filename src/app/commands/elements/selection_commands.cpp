// Composition commands and the gradient of the Select tool's selection.
#include "app/commands/elements/selection_commands.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/document_text.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/i18n.hpp"
#include "model/image.hpp"
#include "base/num.hpp"
#include "render/compositor.hpp"
#include "render/unpremultiply.hpp"

namespace morv {
namespace {

struct Bounds {
  float minx = std::numeric_limits<float>::infinity();
  float miny = std::numeric_limits<float>::infinity();
  float maxx = -std::numeric_limits<float>::infinity();
  float maxy = -std::numeric_limits<float>::infinity();
};

// The shape's extent with half of each point's width around it: the outline a
// filled shape paints reaches that far.
Bounds stroke_bounds(const Stroke& stroke) {
  Bounds b;
  for (const StrokePoint& p : stroke.points) {
    const float half = p.width * 0.5f;
    b.minx = std::min(b.minx, p.pos.x - half);
    b.miny = std::min(b.miny, p.pos.y - half);
    b.maxx = std::max(b.maxx, p.pos.x + half);
    b.maxy = std::max(b.maxy, p.pos.y + half);
  }
  return b;
}

Gradient gradient_over(const Bounds& b, GradientKind kind, Rgba color) {
  const float cx = (b.minx + b.maxx) * 0.5f;
  const float cy = (b.miny + b.maxy) * 0.5f;
  Gradient g;
  g.kind = kind;
  g.from = kind == GradientKind::Linear ? Vec2{b.minx, cy} : Vec2{cx, cy};
  g.to = {b.maxx, cy};
  g.stops = {GradientStop{0.0f, color}, GradientStop{1.0f, Rgba{255, 255, 255, color[3]}}};
  return g;
}

// Union of the selected elements' boxes, clipped to the document, in whole
// pixels. The right and bottom edges round outward from the floored origin so
// that a partly covered last column or row is kept.
struct MergeBox {
  uint32_t x0 = 0, y0 = 0, width = 1, height = 1;
};

uint32_t covered_span(float max_edge, uint32_t doc_side, uint32_t origin) {
  const double far =
      std::ceil(nan_min(static_cast<double>(max_edge), static_cast<double>(doc_side)));
  return sat_cast<uint32_t>(nan_max(1.0, far - static_cast<double>(origin)));
}

MergeBox merge_box(const std::vector<ElementRect>& rects, Size2u doc_size) {
  float minx = std::numeric_limits<float>::infinity(), miny = minx;
  float maxx = -std::numeric_limits<float>::infinity(), maxy = maxx;
  for (const ElementRect& r : rects) {
    minx = nan_min(minx, r.x0);
    miny = nan_min(miny, r.y0);
    maxx = nan_max(maxx, r.x1);
    maxy = nan_max(maxy, r.y1);
  }
  MergeBox box;
  box.x0 = sat_cast<uint32_t>(std::floor(nan_max(minx, 0.0f)));
  box.y0 = sat_cast<uint32_t>(std::floor(nan_max(miny, 0.0f)));
  box.width = covered_span(maxx, doc_size.width, box.x0);
  box.height = covered_span(maxy, doc_size.height, box.y0);
  return box;
}

// The largest z among the merged elements, so that the image stays above
// every unselected element that one of them covered.
double top_z(const Layer& layer, const ElementSelection& selection) {
  double z = -std::numeric_limits<double>::infinity();
  for (const Stroke& s : layer.strokes)
    if (selection.contains(s.id)) z = nan_max(z, s.z);
  for (const TextItem& t : layer.texts)
    if (selection.contains(t.id)) z = nan_max(z, t.z);
  for (const ImageItem& i : layer.images)
    if (selection.contains(i.id)) z = nan_max(z, i.z);
  return std::isfinite(z) ? z : 0.0;
}

// What the selected elements of the layer draw on their own: one plain layer
// (the active layer's opacity, blend, mask, fill and styles stay out) on a
// page of the document's size, ready to be composed away from the App.
Document selection_page(Size2u size, const Layer& layer, const ElementSelection& selection) {
  Document temp;
  temp.size = size;
  Layer plain("", 1);
  plain.strokes = collect_selected_items(layer.strokes, selection);
  plain.texts = collect_selected_items(layer.texts, selection);
  plain.images = collect_selected_items(layer.images, selection);
  temp.layers.push_back(std::move(plain));
  temp.next_layer_id = 2;
  return temp;
}

// The page composed over nothing, so uncovered pixels stay clear, in
// straight alpha: unpremultiplied exactly, so that the image composes back
// to these pixels. Text services of its own: it runs off the interface thread.
std::optional<FlatImage> render_selection(const Document& page) {
  JobDocumentText text(page);
  CompositorCache cache;
  const std::optional<CompositeImage> composite =
      compose_document(cache, text.context(), page, std::nullopt, std::nullopt);
  if (!composite || !composite->image) return std::nullopt;
  const PremulImage& image = *composite->image;
  return FlatImage{image.width, image.height, unpremultiply_exact(image)};
}

std::vector<uint8_t> crop_flat(const FlatImage& flat, const MergeBox& box) {
  std::vector<uint8_t> out(size_t{box.width} * box.height * 4, 0);
  for (uint64_t j = 0; j < box.height; ++j) {
    const uint64_t y = uint64_t{box.y0} + j;
    if (y >= flat.height || box.x0 >= flat.width) break;
    const uint64_t count = std::min<uint64_t>(box.width, flat.width - box.x0);
    const auto row = flat.bytes.begin() + static_cast<ptrdiff_t>((y * flat.width + box.x0) * 4);
    std::copy_n(row, count * 4, out.begin() + static_cast<ptrdiff_t>(j * box.width * 4));
  }
  return out;
}

template <class Item>
void remove_selected(std::vector<Item>& items, const ElementSelection& selection) {
  std::erase_if(items, [&](const Item& item) { return selection.contains(item.id); });
}

// Appends the selected items of `from` to `to`, removing them from `from`;
// both keep their order.
template <class Item>
void move_selected(std::vector<Item>& from, std::vector<Item>& to,
                   const ElementSelection& selection) {
  const auto moved = std::stable_partition(
      from.begin(), from.end(), [&](const Item& item) { return !selection.contains(item.id); });
  std::move(moved, from.end(), std::back_inserter(to));
  from.erase(moved, from.end());
}

}  // namespace

void apply_gradient_to_selection(App& app, GradientKind kind) {
  if (!app.selection.empty() && refuse_command(app, CommandId::ApplyGradient)) return;
  size_t count = 0;
  std::optional<RestyleElements> step;
  if (Layer* layer = active_layer_or_none(app.document); layer && !app.selection.empty()) {
    step = restyle_step(*layer, app.selection, RestyleKind::Gradient);
    for (Stroke& stroke : layer->strokes) {
      if (!stroke.fill || stroke.points.empty() || !app.selection.contains(stroke.id)) continue;
      stroke.gradient = gradient_over(stroke_bounds(stroke), kind, app.current_color);
      ++count;
    }
  }
  if (count == 0) {
    app.set_status(tr("Sélectionne au moins une forme pleine (Rempli).",
                      "Select at least one filled shape (Filled)."));
    return;
  }
  record_restyle(app, std::move(*step));
  app.set_status(std::string(tr("Dégradé appliqué à", "Gradient applied to")) + " " +
                 std::to_string(count) + " " + std::string(tr("forme(s).", "shape(s).")));
}

void merge_selection_to_image(App& app) {
  if (app.selection.size() < 2) return;
  if (refuse_command(app, CommandId::MergeToImage)) return;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return;
  const std::vector<ElementRect> rects = selected_element_rects(app);
  if (rects.empty()) return;
  const MergeBox box = merge_box(rects, app.document.size);
  const double z = top_z(*layer, app.selection);
  const std::string name(tr("Fusionner en image", "Merge to image"));
  // The edit names the elements the user had selected when the command ran.
  run_guarding_memory(app, name, [&] {
    start_long_job(
        app,
        {name, out_of_memory_error(name),
         [page = selection_page(app.document.size, *layer, app.selection), box, z,
          selection = app.selection,
          active = app.document.active_layer](ProgressSpan progress) -> JobApply {
           const std::optional<FlatImage> flat = render_selection(page);
           if (progress.stopped() || !flat) return nullptr;
           progress.report(1, 1);
           return [pixels = make_pixels(box.width, box.height, crop_flat(*flat, box)), box, z,
                   selection, active](App& app) {
             if (active >= app.document.layers.size()) return;
             ImageItem image;
             image.id = app.next_element_id++;
             image.pos = {static_cast<float>(box.x0), static_cast<float>(box.y0)};
             image.size = {static_cast<float>(box.width), static_cast<float>(box.height)};
             image.z = z;
             image.pixels = pixels;
             std::vector<Layer> before = app.document.layers;
             std::vector<Layer> after = before;
             Layer& target = after[active];
             remove_selected(target.strokes, selection);
             remove_selected(target.texts, selection);
             remove_selected(target.images, selection);
             target.images.push_back(image);
             app.selection.clear();
             app.selection.insert(image.id);
             app.history.push_edit(app.document, ReplaceLayers{active, active, std::move(before),
                                                               std::move(after)});
             app.set_status(
                 tr("Éléments fusionnés en une image.", "Elements merged into an image."));
           };
         }});
  });
}

void move_selection_to_new_layer(App& app) {
  if (app.selection.size() < 2 || !active_layer_or_none(app.document)) return;
  if (refuse_command(app, CommandId::MoveToNewLayer)) return;
  const uint64_t active = app.document.active_layer;
  std::vector<Layer> before = app.document.layers;
  std::vector<Layer> after = before;
  Layer group(std::string(tr("Groupe", "Group")), app.document.next_layer_id);
  Layer& source = after[active];
  move_selected(source.strokes, group.strokes, app.selection);
  move_selected(source.texts, group.texts, app.selection);
  move_selected(source.images, group.images, app.selection);
  after.insert(after.begin() + static_cast<ptrdiff_t>(active + 1), std::move(group));
  // Raised on the live document, outside the edit: an undo must not hand
  // the same layer id out again.
  app.document.next_layer_id = app.document.next_layer_id + 1;
  app.history.push_edit(app.document,
                        ReplaceLayers{active, active + 1, std::move(before), std::move(after)});
  app.set_status(
      tr("Éléments réunis dans un nouveau calque.", "Elements grouped into a new layer."));
}

}  // namespace morv
