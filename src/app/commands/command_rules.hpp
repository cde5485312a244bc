// When a command may change the document: each user command that changes it
// (menus, keys, panel buttons, drops, pastes, imports) has one row saying
// what it changes, and that row alone decides whether a running long job or
// a locked layer refuses it. The menus' greyed state, the command itself and
// the tests read the same decision.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace morv {

class App;
struct Layer;

// What a command changes, and so what refuses it. Every kind but Nothing
// waits while a long job holds the document (the job's result is made from
// the document as it was); only the kinds that change a layer's content in
// place are refused by that layer's lock, and only those that add to it by
// an adjustment layer.
enum class CommandChanges : uint8_t {
  // Reads the document and writes it out (a file, the printer); the
  // document stays as it is, but the job may be changing what it reads.
  WritesOut,
  // The content (elements, pixels, mask, element order) of one layer: the
  // active one, or the one the command names.
  LayerContent,
  // The content of one layer, as LayerContent, by adding elements or
  // painting pixels: an adjustment layer shows neither (only its mask
  // counts), so it refuses them.
  LayerAdditions,
  // The content of each of several layers the command names.
  SeveralLayers,
  // The list of layers or their panel values (opacity, blending, visibility,
  // the lock itself): no layer's content, so a lock does not refuse it.
  LayerList,
  // The whole document at once: replaced, stepped through its history, its
  // animation frames.
  WholeDocument,
  // Image-wide geometry (resize, canvas size, flips, trimming): every layer,
  // locked ones included, follows the image as it always has; only a job
  // refuses it.
  ImageGeometry,
  // What the document keeps beside its layers (guides, named selections):
  // no layer's content, so no lock refuses it.
  DocumentAids,
};

enum class CommandId : uint8_t {
  // History and the document as a whole.
  Undo,
  Redo,
  ReplaceDocument,  // New, Open, a template, a recent file, a dropped project
  AnimationFrames,  // add, remove, reorder frames; their delays
  ResizeImage,
  CanvasSize,
  FlipDocument,
  // Writing the document out.
  ExportPng,
  ExportSvg,
  ExportPdf,
  ExportAnimation,
  ExportSizes,
  Print,
  // Layers.
  AddLayer,  // every command that inserts a new layer: add, fill, adjustment
  DuplicateLayer,
  DeleteLayer,
  MergeDown,
  Flatten,
  DistributeLayers,
  AddLayerMask,
  RemoveLayerMask,
  LayerPanelValues,
  GroupLayers,  // group with the layer below, ungroup
  LayerOrder,   // the layers panel's drag and drop
  MergeInto,    // merge down, as the layer below that takes the content
  ClearLayer,
  AlignLayer,
  // Elements of the active layer.
  Paste,  // the element clipboard, else the system clipboard's picture
  Duplicate,
  Cut,
  Delete,
  MoveSelection,
  Reorder,
  AlignElements,
  ShapeBoolean,
  PasteStyle,
  StylePreset,
  RestyleText,
  ApplyGradient,
  RemoveGradient,
  MergeToImage,
  MoveToNewLayer,
  ArrangeSideBySide,
  CommitPenPath,
  LibraryElement,
  ImportImage,  // the file chosen, then placed as an image element
  PlaceImage,   // a picture imported or dropped, placed on the active layer
  // Pixel work on the selected images.
  Filter,
  ApplyLut,
  Perspective,
  Upscale,
  CropImage,
  RetouchImage,
  // What the document keeps beside its layers.
  Guides,  // added, moved or removed on the rulers
  NamedSelections,  // saved, replaced or deleted
  // A tool's edit on the canvas that moves, erases or restyles elements, or
  // paints a mask.
  CanvasEdit,
  // A tool's edit on the canvas that adds elements (drawing, shapes, text,
  // the Pen) or paints the layer's pixels.
  CanvasDraw,
};

struct CommandRule {
  CommandId id;
  const char* name;  // for tests and traces; the interface names commands itself
  CommandChanges changes;
  // Moves elements of the layer it changes, so that layer's position lock
  // refuses it too.
  bool moves = false;
};

// Every row, in the order of CommandId.
std::span<const CommandRule> command_rules();
const CommandRule& command_rule(CommandId id);

// Why the command may not run now, or nothing when it may: the waiting text
// while a long job holds the document (empty while it waits for the user's
// answer in a window of its own), else the lock text when the row changes a
// layer's content and `layer` is locked, else the adjustment text when the
// row adds to a layer and `layer` is an adjustment or fill layer (neither
// shows elements or pixels of its own), else the position-lock text when
// the row moves elements and `layer`'s position is locked. Sets no status, so
// menus and the canvas can ask before anything is clicked.
std::optional<std::string> command_refusal(const App& app, CommandId id, const Layer* layer);
// The same for the active layer, the one most commands change.
std::optional<std::string> command_refusal(const App& app, CommandId id);

// When the command may not run, says why on the status line as an ordinary
// message (the error flag cleared: the user asked, nothing failed; an empty
// reason leaves the line as it is) and returns true; the command then stops
// before changing anything. No layer (nullptr, or no active layer) refuses
// nothing by a lock: the command's own checks deal with it.
bool refuse_command(App& app, CommandId id);
bool refuse_command_on(App& app, CommandId id, const Layer* layer);

// The row of the current tool's edits on the canvas: CanvasDraw for the
// tools that add elements or paint the layer's pixels, CanvasEdit for the
// others and for the tools that paint the mask being edited (the Pixel
// brush, Pixel eraser, Airbrush, Brush and Eraser).
CommandId canvas_command(const App& app);

// Whether the Brush and the Eraser paint the active layer's mask as the
// Pixel brush and Pixel eraser do: while the mask is being edited, the user
// works on the mask, whatever the layer.
bool brush_paints_mask(const App& app);

}  // namespace morv
