#include "app/commands/document/document_actions.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/app.hpp"
#include "app/canvas/background_composite.hpp"
#include "app/canvas/canvas_document.hpp"
#include "app/canvas/image_textures.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/animation_frames.hpp"
#include "app/commands/document/prepared_snapshot.hpp"
#include "app/commands/layers/layer_merge.hpp"
#include "app/files/background_saves.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/gestures/raster_painting.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "app/tool_actions.hpp"
#include "base/labelled.hpp"
#include "jobs/cancel_point.hpp"
#include "jobs/disposer.hpp"
#include "app/view_actions.hpp"
#include "history/history_record.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "base/num.hpp"
#include "jobs/parallel.hpp"
#include "editing/brush.hpp"
#include "editing/shapes.hpp"

namespace morv {
namespace {

constexpr size_t kMaxRecentColors = 8;

std::string numbered_layer_name(size_t number) {
  return std::string(tr("Calque", "Layer")) + " " + std::to_string(number);
}

std::optional<uint64_t> active_layer_id(const Document& doc) {
  const Layer* layer = active_layer_or_none(doc);
  return layer ? std::optional<uint64_t>(layer->id) : std::nullopt;
}

// Ids 1…n in stack order. A named selection follows the first layer that held
// its id, as lookups by id do; an id no layer held becomes 0, which names none.
void renumber_layers(Document& doc) {
  std::unordered_map<uint64_t, uint64_t> renamed;
  for (size_t i = 0; i < doc.layers.size(); ++i) {
    renamed.try_emplace(doc.layers[i].id, i + 1);
    doc.layers[i].id = i + 1;
  }
  doc.next_layer_id = doc.layers.size() + 1;
  for (auto& named : doc.named_selections) {
    auto it = renamed.find(named.layer);
    named.layer = it == renamed.end() ? 0 : it->second;
  }
  // A frame's stack is composed as the document's is, one layer per thread
  // keyed by id: two of its layers with one id would write one picture. A
  // frame layer keeps the document's new id of the layer it copies, once per
  // frame; any other gets an id no layer has, and new layers start past them.
  uint64_t fresh = doc.next_layer_id;
  for (auto& frame : doc.frames) {
    std::unordered_set<uint64_t> taken;
    for (auto& layer : frame.layers) {
      auto it = renamed.find(layer.id);
      layer.id = it != renamed.end() && taken.insert(it->second).second ? it->second : fresh++;
    }
  }
  doc.next_layer_id = fresh;
}

// Decodes one stored raster text into `target`; text that does not decode is
// kept beside the empty result so that the next save writes it back.
void decode_stored(StoredText& text, IVec2 origin, Raster& target, StoredText& kept,
                   IVec2& kept_origin, InstallReport& report) {
  std::string stored = text.take();
  auto decoded = raster_from_stored_text(stored, origin);
  if (decoded) {
    target = std::move(*decoded);
    kept.clear();
    return;
  }
  target = Raster();
  kept = std::move(stored);
  kept_origin = origin;
  ++report.unreadable_pixels;
}

void decode_layer(Layer& layer, InstallReport& report) {
  for (auto& image : layer.images) {
    if (!ensure_pixels(image) && !image.png.empty()) ++report.unreadable_pixels;
  }
  if (!layer.raster_png.empty()) {
    decode_stored(layer.raster_png, layer.raster_origin, layer.raster, layer.undecoded_raster_png,
                  layer.undecoded_raster_origin, report);
  }
  if (!layer.mask_png.empty()) {
    // The mask is present afterwards even when nothing decoded.
    decode_stored(layer.mask_png, layer.mask_origin, layer.mask.emplace(), layer.undecoded_mask_png,
                  layer.undecoded_mask_origin, report);
  }
}

}  // namespace

std::string InstallReport::message() const {
  return labelled(tr("pixels illisibles conservés tels quels", "unreadable pixels kept as stored"),
                  std::to_string(unreadable_pixels));
}

Document make_blank_document(uint32_t width, uint32_t height) {
  Document doc;
  doc.layers.emplace_back(numbered_layer_name(1), 1);
  doc.active_layer = 0;
  doc.size = {width, height};
  doc.next_layer_id = 2;
  doc.next_z = 1.0;
  doc.format_version = 1;
  doc.active_frame = 0;
  return doc;
}

PreparedDocument prepare_document(Document doc, ProgressSpan progress) {
  // A project file may hold no layer; every command relies on an active one.
  if (doc.layers.empty()) doc.layers.emplace_back(numbered_layer_name(1), 1);
  renumber_layers(doc);
  if (doc.active_layer >= doc.layers.size()) doc.active_layer = 0;
  // The frame operations expect a valid index; a file may hold any number.
  doc.active_frame =
      doc.frames.empty() ? 0 : std::min<uint64_t>(doc.active_frame, doc.frames.size() - 1);
  // The delay field and the exports work in 20…5000 ms: a file's delay is
  // held to that range here, so that showing its row changes nothing.
  for (AnimationFrame& frame : doc.frames) {
    frame.delay_ms = std::clamp(frame.delay_ms, kMinFrameDelayMs, kMaxFrameDelayMs);
  }

  // Every layer's pictures at once; each layer counts its own failures.
  std::vector<Layer*> layers;
  for (auto& layer : doc.layers) layers.push_back(&layer);
  for (auto& frame : doc.frames) {
    for (auto& layer : frame.layers) layers.push_back(&layer);
  }
  std::vector<InstallReport> reports(layers.size());
  std::atomic<size_t> decoded{0};
  auto decode_one = [&](size_t i) {
    if (progress.stopped()) return;
    decode_layer(*layers[i], reports[i]);
    progress.report(decoded.fetch_add(1, std::memory_order_relaxed) + 1, layers.size());
  };
  // A job's cancel reaches the pictures decoded on other threads too.
  parallel_each(layers.size(), for_current_work(decode_one));
  InstallReport report;
  for (const InstallReport& r : reports) report.unreadable_pixels += r.unreadable_pixels;
  return {std::move(doc), report};
}

InstallReport install_document(App& app, Document doc) {
  return install_prepared_document(app, prepare_document(std::move(doc)));
}

InstallReport install_prepared_document(App& app, PreparedDocument prepared) {
  // Every gesture belongs to the document being replaced: path editing would
  // otherwise reshape the new document's stroke of the same id.
  end_gestures(app);
  // A job still writing the document being replaced concerns nobody now.
  forget_background_save(app);
  // The replaced document and its history are freed away from the interface
  // thread once the new one is shown: giving back the pixels of a large
  // photo document takes longer than a frame.
  free_at_rest(app, std::exchange(app.document, std::move(prepared.document)));
  // Revisions start again from 0: pictures keyed by revision must not take
  // the new document for the old one.
  ++app.document_generation;
  drop_document_pictures(app);
  if (prepared.composed) adopt_composed_page(app, std::move(*prepared.composed));
  History fresh;
  fresh.byte_limit = app.history.byte_limit;
  free_at_rest(app, std::exchange(app.history, std::move(fresh)));
  app.last_autosaved_revision = 0;
  // A document just opened, created or imported counts as saved; the restore
  // of a recovery file clears this again.
  app.saved_revision = app.history.revision;
  app.document_path.reset();
  free_at_rest(app, std::exchange(app.stroke_mesh_cache, std::move(prepared.meshes)));
  app.selection.clear();
  app.pixel_selection_mask.reset();
  // Layer ids start again from 1: picks, anchors and a rename of the old
  // document would name other layers.
  app.picked_layers.clear();
  app.layer_list_anchor.reset();
  app.element_list_anchor.reset();
  app.layer_rename = LayerRename{};
  // Shown whole, as Fit shows it: now when the canvas has been laid out, and
  // again by the canvas's next frame, which knows its final size.
  fit_view_to_canvas(app);
  app.view_centred = false;

  // Frame layers are not consulted: their elements are copies of the document's.
  uint64_t largest_id = 0;
  double largest_z = 0.0;
  for (const auto& layer : app.document.layers) {
    for (const auto& [id, z] : layer.element_ids()) {
      largest_id = std::max(largest_id, id);
      largest_z = nan_max(largest_z, z);  // a NaN z is ignored
    }
  }
  app.next_element_id = largest_id + 1;
  app.document.next_z = 1.0 + largest_z;
  return prepared.report;
}

void add_layer(App& app) {
  if (refuse_command(app, CommandId::AddLayer)) return;
  Document& doc = app.document;
  const uint64_t id = doc.next_layer_id++;
  const size_t count = doc.layers.size();
  app.history.push_edit(doc, InsertLayer{count, Layer(numbered_layer_name(count + 1), id)});
}

void add_stroke_element(App& app, Stroke stroke) {
  if (stroke.points.empty()) return;
  const auto layer_id = active_layer_id(app.document);
  if (!layer_id) return;
  stroke.id = app.next_element_id++;
  stroke.z = app.document.next_z;
  app.document.next_z += 1.0;
  push_recent_color(app, {stroke.color[0], stroke.color[1], stroke.color[2]});
  app.history.push_edit(app.document, AddStroke{*layer_id, std::move(stroke)});
}

void add_image_element(App& app, uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
  if (rgba.size() != size_t{width} * height * 4) return;
  add_image_element(app, make_pixels(width, height, std::move(rgba)));
}

void add_image_element(App& app, SharedPixels pixels) {
  // A paste or an import may land while the pointer is still down: what the
  // gesture made is its own step, before the picture's, and the Select tool
  // that follows does not end it afterwards.
  end_gestures(app);
  const auto layer_id = active_layer_id(app.document);
  if (!layer_id || !pixels || pixels->bytes.size() != size_t{pixels->width} * pixels->height * 4)
    return;
  const uint32_t width = pixels->width;
  const uint32_t height = pixels->height;
  const float canvas_w = static_cast<float>(app.document.size.width);
  const float canvas_h = static_cast<float>(app.document.size.height);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float scale =
      std::min({0.8f * canvas_w / std::max(w, 1.0f), 0.8f * canvas_h / std::max(h, 1.0f), 1.0f});
  ImageItem image;
  image.id = app.next_element_id++;
  image.size = {w * scale, h * scale};
  image.pos = {(canvas_w - image.size.x) * 0.5f, (canvas_h - image.size.y) * 0.5f};
  image.rot = 0.0f;
  image.z = app.document.next_z;
  app.document.next_z += 1.0;
  image.pixels = std::move(pixels);
  const uint64_t id = image.id;
  app.history.push_edit(app.document, AddImage{*layer_id, std::move(image)});
  choose_tool(app, Tool::Select);
  app.selection.clear();
  app.selection.insert(id);
}

namespace {

// What follows the replacement of the whole document, whichever way it came.
void after_snapshot_edit(App& app) {
  app.stroke_mesh_cache.clear();
  clear_image_textures(app);
  app.selection.clear();
  fit_view_to_canvas(app);
}

}  // namespace

void commit_snapshot_edit(App& app, Document document, std::string label) {
  // The area's mask covers pixels of the page as it was: on a page of
  // another size it would no longer match what it was drawn over.
  if (document.size != app.document.size) app.pixel_selection_mask.reset();
  Document before = app.document;
  app.history.push_edit(app.document,
                        Snapshot{std::move(before), std::move(document), std::move(label)});
  after_snapshot_edit(app);
}

PreparedSnapshot prepare_snapshot(Document document) {
  PreparedSnapshot prepared{.after = document, .installed = {}};
  prepared.installed = std::move(document);
  return prepared;
}

void commit_prepared_snapshot(App& app, PreparedSnapshot prepared, std::string label) {
  if (prepared.installed.size != app.document.size) app.pixel_selection_mask.reset();
  Document before = std::move(app.document);
  app.document = std::move(prepared.installed);
  record_applied_edit(
      app.history, Snapshot{std::move(before), std::move(prepared.after), std::move(label)});
  after_snapshot_edit(app);
}

void push_recent_color(App& app, Rgb color) {
  auto& colors = app.recent_colors;
  std::erase(colors, color);
  colors.insert(colors.begin(), color);
  if (colors.size() > kMaxRecentColors) colors.resize(kMaxRecentColors);
}

void new_document(App& app, uint32_t width, uint32_t height) {
  const uint32_t w = std::clamp<uint32_t>(width, 1, 16384);
  const uint32_t h = std::clamp<uint32_t>(height, 1, 16384);
  // A blank document decodes nothing, so its install report is always clean.
  (void)install_document(app, make_blank_document(w, h));
  app.set_status(std::string(tr("Nouveau document", "New document")) + " " + std::to_string(w) +
                 "\u00d7" + std::to_string(h) + ".");
}

void new_document_same_size(App& app) {
  (void)install_document(app,
                         make_blank_document(app.document.size.width, app.document.size.height));
  app.set_status(tr("Nouveau document.", "New document."));
}

namespace {

// The layer whose kept, unreadable pixels the merge would drop: the upper
// layer's go with the layer, and the lower layer's stop being written once
// the upper pixels give it tiles of its own.
const Layer* layer_losing_pixels_in_merge(const Layer& upper, const Layer& lower) {
  if (!upper.undecoded_raster_png.empty() || !upper.undecoded_mask_png.empty()) return &upper;
  // An effect merged down recomposes the lower layer's pixels.
  if (!lower.undecoded_raster_png.empty() && (!upper.raster.empty() || is_effect_layer(upper))) {
    return &lower;
  }
  return nullptr;
}

}  // namespace

void merge_layer_down(App& app) {
  const size_t upper_index = app.document.active_layer;
  if (upper_index == 0 || upper_index >= app.document.layers.size()) return;
  // The upper layer goes, the lower one takes its content: both change.
  if (refuse_command_on(app, CommandId::MergeDown, &app.document.layers[upper_index]) ||
      refuse_command_on(app, CommandId::MergeInto, &app.document.layers[upper_index - 1])) {
    return;
  }
  if (const Layer* losing = layer_losing_pixels_in_merge(app.document.layers[upper_index],
                                                         app.document.layers[upper_index - 1])) {
    app.set_error(std::string(tr("Impossible de fusionner : pixels illisibles dans « ",
                                 "Can't merge: unreadable pixels in \u201c")) +
                  losing->name + std::string(tr(" »", "\u201d")));
    return;
  }
  if (is_effect_layer(app.document.layers[upper_index])) {
    merge_effect_layer_down(app, upper_index);
    return;
  }
  if (std::optional<std::string> refusal =
          content_merge_refusal(app.document.layers[upper_index])) {
    app.set_error(*refusal);
    return;
  }
  const std::string_view failure = tr("Impossible de fusionner", "Can't merge");
  // Copying the layers may run out of memory too.
  run_guarding_memory(app, failure, [&] {
    start_long_job(
        app,
        {std::string(tr("Fusionner vers le bas", "Merge down")),
         out_of_memory_error(failure),
         [upper_index, before = app.document.layers](ProgressSpan progress) -> JobApply {
           std::vector<Layer> after = before;
           Layer upper = std::move(after[upper_index]);
           after.erase(after.begin() + static_cast<std::ptrdiff_t>(upper_index));
           Layer& lower = after[upper_index - 1];
           for (auto& s : upper.strokes) lower.strokes.push_back(std::move(s));
           for (auto& t : upper.texts) lower.texts.push_back(std::move(t));
           for (auto& i : upper.images) lower.images.push_back(std::move(i));
           if (!upper.raster.empty()) {
             // Visibility and the position and transparency locks are not
             // consulted; the lower layer keeps its own mask, opacity and settings.
             const float opacity = std::clamp(upper.opacity, 0.0f, 1.0f);
             composite_over(lower.raster, upper.raster, opacity, upper.mask ? &*upper.mask : nullptr,
                            progress);
           }
           if (!progress.report(1, 1)) return nullptr;
           return [upper_index, before, after = std::move(after)](App& app) mutable {
             install_merged_layers(app, upper_index, std::move(before), std::move(after));
           };
         }});
  });
}

void duplicate_layer(App& app) {
  if (refuse_command(app, CommandId::DuplicateLayer)) return;
  Document& doc = app.document;
  if (doc.active_layer >= doc.layers.size()) return;
  Layer copy = doc.layers[doc.active_layer];
  copy.id = doc.next_layer_id++;
  copy.name += " ";
  copy.name += tr("copie", "copy");
  for (auto& s : copy.strokes) s.id = app.next_element_id++;
  for (auto& t : copy.texts) t.id = app.next_element_id++;
  for (auto& i : copy.images) i.id = app.next_element_id++;
  app.selection.clear();
  app.history.push_edit(doc,
                        InsertLayer{static_cast<size_t>(doc.active_layer) + 1, std::move(copy)});
  app.set_status(tr("Calque dupliqué.", "Layer duplicated."));
}

void add_background_rect(App& app, float width, float height, Rgba color) {
  const auto layer_id = active_layer_id(app.document);
  if (!layer_id) return;
  Stroke rect =
      build_shape_stroke(ShapeKind::Rectangle, {0, 0}, {width, height}, color, 0.0f, true, 4);
  rect.id = app.next_element_id++;
  rect.z = app.document.next_z;
  app.document.next_z += 1.0;
  app.history.push_edit(app.document, AddStroke{*layer_id, std::move(rect)});
}

void add_text_at(App& app, float x, float y, std::string text, float size, Rgba color) {
  const auto layer_id = active_layer_id(app.document);
  if (!layer_id) return;
  TextItem item;
  item.id = app.next_element_id++;
  item.z = app.document.next_z;
  app.document.next_z += 1.0;
  item.pos = {x, y};
  item.text = std::move(text);
  item.size = size;
  item.color = color;
  item.bold = true;
  app.history.push_edit(app.document, AddText{*layer_id, std::move(item)});
}

}  // namespace morv
