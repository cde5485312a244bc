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
// place are refused by that layer's lock.
enum class CommandChanges : uint8_t {
  // Reads the document and writes it out (a file, the printer); the
  // document stays as it is, but the job may be changing what it reads.
  WritesOut,
  // The content (elements, pixels, mask, element order) of one layer: the
  // active one, or the one the command names.
  LayerContent,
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
  // A tool's edit on the canvas (drawing, erasing, moving, filling).
  CanvasEdit,
};

struct CommandRule {
  CommandId id;
  const char* name;  // for tests and traces; the interface names commands itself
  CommandChanges changes;
};

// Every row, in the order of CommandId.
std::span<const CommandRule> command_rules();
const CommandRule& command_rule(CommandId id);

// Why the command may not run now, or nothing when it may: the waiting text
// while a long job holds the document (empty while it waits for the user's
// answer in a window of its own), else the lock text when the row changes a
// layer's content and `layer` is locked. Sets no status, so menus and the
// canvas can ask before anything is clicked.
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

}  // namespace morv
