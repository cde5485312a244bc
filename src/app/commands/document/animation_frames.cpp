/*
 * Edits a document's animation frames, sets their delays and flattens them into pictures for
 * export. The edits work on a copy of the document and return it, or nothing when the request does
 * not apply; the App commands end the gestures, ask for that copy and record it as one snapshot
 * step. The working layers and the stored layers of the current frame may differ between
 * operations, so an edit stores the working layers before it touches the list. Delay changes
 * bypass the snapshots and write to the document in place.
 */
#include "app/commands/document/animation_frames.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/document_text.hpp"
#include "app/gestures/gesture_end.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"

namespace morv {
namespace {

bool has_valid_frame(const Document& doc) {
  return !doc.frames.empty() && doc.active_frame < doc.frames.size();
}

// The working layers become the current frame's stored content.
void save_current_frame(Document& doc) {
  // Without a valid current frame nothing is stored and the working layers stay as they are.
  if (has_valid_frame(doc)) doc.frames[doc.active_frame].layers = doc.layers;
}

// A frame's layers become the working layers. A frame read from a file may
// hold no layer, or ids that installation gave to other layers since: every
// command expects an active layer and fresh ids.
void take_frame_layers(Document& doc, size_t index) {
  doc.layers = doc.frames[index].layers;
  doc.active_frame = index;
  for (const Layer& layer : doc.layers) {
    // With next_layer_id 4 and a layer of id 7 the counter becomes 8; it is never lowered.
    doc.next_layer_id = std::max(doc.next_layer_id, layer.id + 1);
  }
  // Comes after the loop, so that the id given here is already past the known ones, and before the
  // clamp below, where size() - 1 would wrap on an empty list.
  if (doc.layers.empty())
    doc.layers.emplace_back(std::string(tr("Calque 1", "Layer 1")), doc.next_layer_id++);
  if (doc.active_layer >= doc.layers.size()) doc.active_layer = doc.layers.size() - 1;
}

// The callers end the gestures before the new document is made from the
// current one: a gesture belongs to the frame it was made on, and what it
// commits must be in the frame's saved layers.
void commit_frames(App& app, std::optional<Document> changed, std::string_view label) {
  if (!changed || refuse_command(app, CommandId::AnimationFrames)) return;
  uint64_t largest = 0;
  for (const Layer& layer : changed->layers) {
    for (const auto& [id, z] : layer.element_ids()) largest = std::max(largest, id);
  }
  // With a counter at 5 and an incoming element of id 9, the next element gets 10.
  app.next_element_id = std::max(app.next_element_id, largest + 1);
  commit_snapshot_edit(app, std::move(*changed), std::string(label));
}

}  // namespace

std::optional<Document> with_frame_added(const Document& document) {
  Document doc = document;
  if (doc.frames.empty()) {
    // The first addition makes two frames: this one keeps the existing content, and the one pushed
    // below is its copy and becomes current.
    doc.frames.push_back({doc.layers, kNewFrameDelayMs});
  } else {
    save_current_frame(doc);
  }
  doc.frames.push_back({doc.layers, kNewFrameDelayMs});
  // The new frame was copied from the working layers, so they need no reloading.
  doc.active_frame = doc.frames.size() - 1;
  return doc;
}

std::optional<Document> with_frame_switched(const Document& document, size_t index) {
  if (index >= document.frames.size() || index == document.active_frame) return std::nullopt;
  Document doc = document;
  save_current_frame(doc);
  take_frame_layers(doc, index);
  return doc;
}

std::optional<Document> with_frame_moved(const Document& document, size_t index, int by) {
  const size_t count = document.frames.size();
  // Signed arithmetic lets index 0 moved by -1 give -1, which the next check rejects, instead of a
  // huge unsigned index.
  const auto target = static_cast<int64_t>(index) + by;
  if (index >= count || target < 0 || static_cast<uint64_t>(target) >= count) return std::nullopt;
  const auto other = static_cast<size_t>(target);
  Document doc = document;
  save_current_frame(doc);
  std::swap(doc.frames[index], doc.frames[other]);
  // The current frame stays current wherever it lands, so the working layers are left alone. With
  // A, B, C and B current, moving A by +1 gives B, A, C and active_frame goes from 1 to 0.
  if (doc.active_frame == other) {
    doc.active_frame = index;
  } else if (doc.active_frame == index) {
    doc.active_frame = other;
  }
  return doc;
}

std::optional<Document> with_frame_deleted(const Document& document, size_t index) {
  if (document.frames.size() < 2 || index >= document.frames.size()) return std::nullopt;
  Document doc = document;
  // Needed even when another frame is deleted: the current frame's layers are read back from the
  // list below.
  save_current_frame(doc);
  doc.frames.erase(doc.frames.begin() + static_cast<ptrdiff_t>(index));
  const size_t count = doc.frames.size();
  const uint64_t old = doc.active_frame;
  size_t now = count - 1;
  // Of four frames with 2 current, deleting 0 gives 1, the same frame; deleting 2 keeps 2, now the
  // frame that followed. With 3 current the index is past the shortened list, and the last frame,
  // 2, is taken.
  if (old < count) now = index < old ? static_cast<size_t>(old - 1) : static_cast<size_t>(old);
  take_frame_layers(doc, now);
  return doc;
}

void add_animation_frame(App& app) {
  end_gestures(app);
  commit_frames(app, with_frame_added(app.document), tr("Ajouter une frame", "Add frame"));
}

void switch_animation_frame(App& app, size_t index) {
  end_gestures(app);
  commit_frames(app, with_frame_switched(app.document, index),
                tr("Changer de frame", "Switch frame"));
}

void move_animation_frame(App& app, size_t index, int by) {
  end_gestures(app);
  commit_frames(app, with_frame_moved(app.document, index, by),
                tr("Réordonner les frames", "Reorder frames"));
}

void delete_animation_frame(App& app, size_t index) {
  end_gestures(app);
  commit_frames(app, with_frame_deleted(app.document, index),
                tr("Supprimer la frame", "Delete frame"));
}

void carry_out_frame_requests(App& app, const FrameRequests& requests) {
  if (requests.switch_to) switch_animation_frame(app, *requests.switch_to);
  if (requests.move) move_animation_frame(app, requests.move->first, requests.move->second);
  if (requests.remove) delete_animation_frame(app, *requests.remove);
}

void set_frame_delay(App& app, size_t index, uint32_t delay_ms, uint32_t held_widget) {
  // The command rules are asked only when the requested delay differs from the stored one.
  if (index < app.document.frames.size() &&
      (app.document.frames[index].delay_ms == delay_ms ||
       !refuse_command(app, CommandId::AnimationFrames))) {
    const uint32_t clamped = std::clamp(delay_ms, kMinFrameDelayMs, kMaxFrameDelayMs);
    uint32_t& stored = app.document.frames[index].delay_ms;
    // Compared after clamping: asking for 10 when 20 is stored records nothing.
    if (stored != clamped) {
      // Must precede the assignment, since it passes on the old delay.
      note_frame_delay(app, index, stored);
      stored = clamped;
    }
  }
  // Reached even when the index is invalid or the change was refused.
  finish_frame_delay(app, held_widget);
}

std::vector<AnimationFrame> collect_export_frames(const App& app) {
  std::vector<AnimationFrame> frames = app.document.frames;
  // The document is const here, so the unsaved working layers go into the copy.
  if (has_valid_frame(app.document)) frames[app.document.active_frame].layers = app.document.layers;
  return frames;
}

ExportFrames snapshot_export_frames(const App& app) {
  ExportFrames out{app.document, {}};
  out.document.frames = collect_export_frames(app);
  const Rgba page = app.document_background;
  out.page = Rgb{page[0], page[1], page[2]};
  return out;
}

std::optional<std::vector<ExportPicture>> render_export_frames(ExportFrames frames,
                                                               CompositorCache& cache,
                                                               TextContext text,
                                                               ProgressSpan progress) {
  // One copy of the rest of the document; each frame lends it its layers.
  Document flat = std::move(frames.document);
  // The frames are taken out so that the document being flattened carries only one frame's layers
  // at a time. A document without frames yields an empty list, not a failure.
  std::vector<AnimationFrame> list = std::move(flat.frames);
  flat.frames.clear();
  std::vector<ExportPicture> pictures;
  pictures.reserve(list.size());
  for (AnimationFrame& frame : list) {
    // Moving the layers out leaves the frame's delay_ms intact for the picture below.
    flat.layers = std::move(frame.layers);
    std::optional<FlatImage> image = flatten_document_rgba(cache, text, flat, frames.page);
    if (!image) return std::nullopt;
    pictures.push_back({std::move(*image), frame.delay_ms});
    // Reports 1 of n up to n of n; a stop here discards the pictures already made.
    if (!progress.report(pictures.size(), list.size())) return std::nullopt;
  }
  return pictures;
}

std::optional<std::vector<ExportPicture>> render_export_frames(App& app) {
  return render_export_frames(snapshot_export_frames(app), app.compositor_cache,
                              document_text(app), {});
}

}  // namespace morv
