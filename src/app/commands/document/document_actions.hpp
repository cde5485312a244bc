// Making a document current and adding layers and elements with fresh
// identifiers. Identifier and z counters advance outside the history: undoing
// an addition never gives its identifier or z value back. None of these
// writes the status line; their callers report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/document.hpp"
#include "render/stroke_mesh.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

class App;
struct CompositorCache;

// What install_document could not decode: pixel texts of layer rasters and
// masks, and image items, kept as stored so that the next save writes them back.
struct InstallReport {
  uint32_t unreadable_pixels = 0;

  bool clean() const { return unreadable_pixels == 0; }
  // "pixels illisibles conservés tels quels : N" / "unreadable pixels kept as
  // stored : N", for the caller's status line with the error flag.
  std::string message() const;
};

// The one-layer document a new document starts as: layer "Calque 1" /
// "Layer 1" (current language) with id 1, next_layer_id 2, next_z 1.0.
Document make_blank_document(uint32_t width, uint32_t height);

// Makes a new, opened, imported or restored document current: a document
// without layers first gets one; layers renumbered 1…n (named selections
// follow their layer; an id no layer held becomes 0), and each frame's
// layers so that no frame holds one id twice; the active layer and frame
// held to their lists; stored pixels decoded; every gesture ended
// (end_gestures, on the old document); history, selections and the pictures
// of the old document dropped, the document generation renewed; the view at
// zoom 1, centred; the element id and z counters set past the document's
// largest; the document counts as saved (no unsaved changes). A stored
// picture that runs out of memory while decoding is kept as stored like an
// unreadable one; the pixels are decoded before anything of the app changes.
[[nodiscard]] InstallReport install_document(App& app, Document document);

// The part of install_document that touches no App: the layer list and
// indices held, layers renumbered, stored pixels decoded (reporting layers
// done; a cancelled one stops early and is thrown away). Opening and the
// imports run it in the background and hand the result to
// install_prepared_document on the interface thread, with the canvas's
// composite of the document when the job made it too (compose_page_in_job),
// or the meshes of its strokes when the canvas draws it element by element
// (opened_stroke_meshes).
struct PreparedDocument {
  Document document;
  InstallReport report;
  std::shared_ptr<CompositorCache> composed;
  StrokeMeshCache meshes;
};
PreparedDocument prepare_document(Document document, ProgressSpan progress = {});
[[nodiscard]] InstallReport install_prepared_document(App& app, PreparedDocument prepared);

// A new empty layer "Calque N" / "Layer N" at the top of the stack, made active.
void add_layer(App& app);

// Gives the stroke the next id and z and records it on the active layer; its
// colour goes to the front of the recent colours. A stroke without points is
// dropped.
void add_stroke_element(App& app, Stroke stroke);

// Places straight RGBA8 pixels (exactly width × height × 4 bytes, else nothing
// happens) as an image element centred on the canvas, shrunk to fit 80 % of
// it, never enlarged; selects it alone and switches to the Select tool.
void add_image_element(App& app, uint32_t width, uint32_t height, std::vector<uint8_t> rgba);
// The same with pixels already shared (a decoded picture), which are not copied.
void add_image_element(App& app, SharedPixels pixels);

// Records the replacement of the whole document as one Snapshot edit, empties
// the stroke mesh and image texture caches, clears the element selection and
// fits the view. Writes no status.
void commit_snapshot_edit(App& app, Document document, std::string label);

// Moves the colour to the front, dropping its other occurrences; at most 8.
void push_recent_color(App& app, Rgb color);

// Replaces the document by a one-layer document of this size (each side held
// to 1…16384) through install_document; not undoable. Reports the size.
void new_document(App& app, uint32_t width, uint32_t height);
// The same at the current document's size.
void new_document_same_size(App& app);

// Merges the active layer into the one below (elements appended with their
// ids and z; pixels composited with the upper layer's opacity and mask) as one
// undoable edit. The bottom layer active: nothing happens. Pixels kept as
// stored because they could not be decoded are never dropped: a merge that
// would lose them is refused ("Impossible de fusionner : pixels illisibles
// dans « name »", error flag) and changes nothing. An adjustment or fill
// layer merges its effect into the pixels of the layer below, or is refused
// when the page would look different (app/commands/layers/layer_merge.hpp);
// content is never merged into an adjustment or fill layer (the command
// rules refuse it).
void merge_layer_down(App& app);

// Inserts a copy of the active layer just above it, with a new layer id,
// fresh element ids and the name followed by " copie" / " copy".
void duplicate_layer(App& app);

// Starter content of the templates, each one undoable edit on the active
// layer, without status: a filled rectangle from (0, 0) and a bold text.
void add_background_rect(App& app, float width, float height, Rgba color);
void add_text_at(App& app, float x, float y, std::string text, float size, Rgba color);

}  // namespace morv
