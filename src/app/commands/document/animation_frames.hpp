// The document's frame animation: the four frame operations (as pure
// functions of the document, and as undoable App commands), frame delays, and
// the frames as the exports take them.
//
// The document's own layers are the working content of the current frame;
// the copy in frames[active_frame] is that content as of the last frame
// operation. Every operation first saves the working layers into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/document.hpp"
#include "render/compositor.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

class App;

inline constexpr uint32_t kNewFrameDelayMs = 100;
inline constexpr uint32_t kMinFrameDelayMs = 20;
inline constexpr uint32_t kMaxFrameDelayMs = 5000;

// Each gives the new document, or none when the request does not apply
// (an index out of range, the frame already current, a move past an end,
// deleting the last frame). When a frame's layers become the document's, a
// frame without layers gets one empty "Calque 1" / "Layer 1", the active
// layer stays when it is still a valid index (else the top layer is made
// active) and next_layer_id is raised past every layer id of those layers.
std::optional<Document> with_frame_added(const Document& document);
std::optional<Document> with_frame_switched(const Document& document, size_t index);
std::optional<Document> with_frame_moved(const Document& document, size_t index, int by);
std::optional<Document> with_frame_deleted(const Document& document, size_t index);

// The operations on the App's document: one snapshot edit each, labelled
// "Ajouter une frame" / "Add frame", "Changer de frame" / "Switch frame",
// "Réordonner les frames" / "Reorder frames", "Supprimer la frame" /
// "Delete frame"; a request that does not apply records nothing. The
// element id counter is raised past every element the document then holds.
// No status message.
void add_animation_frame(App& app);
void switch_animation_frame(App& app, size_t index);
void move_animation_frame(App& app, size_t index, int by);
void delete_animation_frame(App& app, size_t index);

// What the rows of the Animation window asked for in one frame, at most one
// of each kind; carried out after the list is drawn, in the order switch,
// move, delete.
struct FrameRequests {
  std::optional<size_t> switch_to;
  std::optional<std::pair<size_t, int>> move;  // frame, by −1 or +1
  std::optional<size_t> remove;
};
void carry_out_frame_requests(App& app, const FrameRequests& requests);

// Writes frame `index`'s delay, held to 20…5000 ms. The changes of one
// gesture make one "Délai de la frame" / "Frame delay" step, recorded once
// `held_widget` (the toolkit id of the widget held, 0 for none: at once) is
// let go. The same value again changes nothing.
void set_frame_delay(App& app, size_t index, uint32_t delay_ms, uint32_t held_widget = 0);

// A copy of the frames in which the current frame (when active_frame is a
// valid index) holds the document's working layers.
std::vector<AnimationFrame> collect_export_frames(const App& app);

// One flattened frame: straight RGBA8 at the document size, opaque.
struct ExportPicture {
  FlatImage picture;
  uint32_t delay_ms = 0;
};

// What the frames are rendered from, taken on the interface thread: a copy
// of the document (tiles and pixels shared, not copied) whose frames are
// those of collect_export_frames, and the page colour (document_background
// without its alpha).
struct ExportFrames {
  Document document;
  Rgb page;
};
ExportFrames snapshot_export_frames(const App& app);

// Every frame flattened over the page colour, in list order, reporting each
// frame done; none as soon as one frame gives no picture or `progress` is
// cancelled. Needs nothing of the App: a background job passes a cache and
// text services of its own.
std::optional<std::vector<ExportPicture>> render_export_frames(ExportFrames frames,
                                                               CompositorCache& cache,
                                                               TextContext text,
                                                               ProgressSpan progress);

// The same on the interface thread with the App's compositor cache and text
// engine.
std::optional<std::vector<ExportPicture>> render_export_frames(App& app);

}  // namespace morv
